/*
 * Builds the stored bytes of the screen, light and ambient effect records, and of a small data
 * file for the system glare. Most builders are one call: the fixed head goes in raw, the key
 * arrays and name follow in slot order, and the runtime's slot description decides where they land
 * and which head fields receive their offsets and counts. The opening and slash records need extra
 * steps for their broken forms. The sample functions fill descriptions for these builders, and
 * BuildOneNodeBinary wraps a finished record into an effect binary, which is how the system glare
 * binary is made.
 */
#include "tools/lib/efct_screen_builder.h"

#include <cstddef>
#include <cstring>

#include "src/game/efct/efct_filter.h"
#include "tools/lib/efct_builder.h"

namespace mk {

// Slots are matched by position, not by name. The two colour arrays have the same key type, so
// exchanging them would compile and store each under the other's field.
Bytes BuildFilterPartsRecord(const FilterPartsDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctFilterPartsInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.colorAlphaKey), Keys(d.valueKey), Keys(d.posKey)}, how);
}

Bytes BuildAmbientRecord(const AmbientDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctAmbientInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.mapLightKey), Keys(d.mapAmbientKey)}, how);
}

Bytes BuildAmbientCharaRecord(const AmbientCharaDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctAmbientCharaInitDataUnserializeRecord, Raw(d.head), {Keys(d.colorKey)}, how);
}

// Radius, rate, alpha and fluctuation keys share one type, and the colour array sits between rate
// and alpha. The compiler can't catch a wrong order here, so check it against the slot description
// when changing it.
Bytes BuildFlareFilterRecord(const FlareFilterDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctFlareFilterInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.radiusKey), Keys(d.rateKey), Keys(d.colorKey), Keys(d.alphaKey),
                              Keys(d.fluctKey), Keys(d.posKey)},
                             how);
}

// The first and last arrays are both light colour keys: the light's own colour leads and the
// circle's colour closes the list.
Bytes BuildLightRecord(const LightDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctLightInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.dirKey), Keys(d.falloffKey), Keys(d.spreadKey),
                              Keys(d.fluctWidthKey), Keys(d.circleColorKey)},
                             how);
}

Bytes BuildShadowLightRecord(const ShadowLightDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctShadowLightInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.dirKey), Keys(d.densityKey), Keys(d.heightKey)}, how);
}

Bytes BuildOpeningRecord(const EfctOpeningInitData& d, size_t keep) {
    Bytes b = BuildStoredRecord(EfctOpeningInitDataUnserializeRecord, Raw(d), {});
    // The test lets keep only shorten the record. With keep at 100 the 112-byte record loses its
    // last 12 bytes; a keep above the size changes nothing, where a bare resize would pad the
    // record with extra bytes.
    if (keep < b.size()) b.resize(keep);
    return b;
}

EfctOpeningInitData SampleOpeningTextData() {
    EfctOpeningInitData d{};
    d.flg = 0x3;
    d.id0 = 1;
    d.id1 = 2;
    // Half of the 640 width set below, which centres both lines; their heights, 180 and 240, lie
    // 60 apart.
    d.offset_x0 = d.offset_x1 = 320;
    d.offset_y0 = 180;
    d.offset_y1 = 240;
    d.w = 640;
    d.h = 448;
    d.disp_int_time = 0.1f;
    d.upper_time = 0.3f;
    d.on_time = 1.0f;
    d.under_time = 0.4f;
    d.upper_scale = 1.0f;
    d.under_scale = 0.5f;
    d.wave_disp_time = 0.5f;
    d.wave_stop_time = 1.0f;
    d.layout0 = d.layout1 = 2;
    d.font0 = 0;
    d.font1 = 1;
    return d;
}

EfctOpeningInitData SampleOpeningPictureData() {
    EfctOpeningInitData d{};
    // The picture uses bit 2 alone, while the text sample sets bits 0 and 1. The text fields, such
    // as ids, layouts and fonts, stay zero here.
    d.flg = 0x4;
    d.x = 192;
    d.y = 160;
    d.disp_int_time = 0.3f;
    d.upper_time = 0.5f;
    d.on_time = 1.5f;
    d.wave_stop_time = 1.0f;
    return d;
}

Bytes BuildSlashRecord(const SlashDesc& d, RecordBreak how) {
    // The slash has no key array: its break of that kind sends the name's
    // offset 1 MiB past the record, beyond any binary.
    if (how == RecordBreak::ArrayPastEnd) {
        // The record is built whole, without how, so that the offset is its only fault. Since the
        // offset is overwritten afterwards, the break also works when texName is empty.
        Bytes b = BuildStoredRecord(EfctSlashInitDataUnserializeRecord, Raw(d.head), {NameOrNone(d.texName)});
        const uint32_t past = 0x100000;
        // Writes exactly four bytes, the width of a stored offset, so the neighbouring fields keep
        // their values.
        std::memcpy(b.data() + offsetof(EfctSlashInitData, texName), &past, sizeof past);
        return b;
    }
    return BuildStoredRecord(EfctSlashInitDataUnserializeRecord, Raw(d.head), {NameOrNone(d.texName)}, how);
}

// Scale, fall-off, limit and stray limit are all float keys, so only their position in the list
// tells them apart.
Bytes BuildLensFlareRecord(const LensFlareDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctFlareInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.scaleKey), Keys(d.fallOffKey), Keys(d.limitKey),
                              Keys(d.limitStrayKey), NameOrNone(d.texDataName)},
                             how);
}

Bytes BuildShipWaveRecord(const ShipWaveDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctShipWaveInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.tmpColorKey), NameOrNone(d.texName)}, how);
}

Bytes BuildTexFilterRecord(const TexFilterDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctTexFilterInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.posKey), Keys(d.scaleKey), Keys(d.rotKey), Keys(d.animKey),
                              NameOrNone(d.texDataName)},
                             how);
}

SlashDesc SampleSlashDesc() {
    SlashDesc d;
    // A reference into d, so the assignments below fill the description that is returned. The
    // texture name stays empty.
    EfctSlashInitData& h = d.head;
    h.flg = 1;
    h.slashTime = 0.4f;
    h.slashAlphaTime = 0.3f;
    h.s2dLagTime = 0.3f;
    h.divideTime = 0.5f;
    h.burstTime = 1.0f;
    h.r = 255;
    h.g = 200;
    h.b = 160;
    h.a = 128;
    h.divideDist = 24.0f;
    h.divideX = 12.0f;
    h.vScale = 0.02f;
    h.flexV = 0.02f;
    h.fadeInStartTime = 1.2f;
    h.fadeTime = 0.6f;
    h.gravity = 4.0f;
    h.flexGravity = 2.0f;
    h.wind = 2.0f;
    h.flexWind = 1.0f;
    h.speed = 1.5f;
    return d;
}

LensFlareDesc SampleLensFlareDesc() {
    LensFlareDesc d;
    // Both colour and alpha change over the key span: red holds at 128 while green falls to 112,
    // and blue and alpha to 96.
    d.colorKey = {{1, 0.0f, 128, 128, 128, 128}, {1, 1.0f, 128, 112, 96, 96}};
    d.scaleKey = {{0, 0.0f, 1.0f}};
    d.fallOffKey = {{0, 0.0f, 300.0f}};
    d.limitKey = {{0, 0.0f, 256.0f}};
    d.limitStrayKey = {{0, 0.0f, 128.0f}};
    return d;
}

ShipWaveDesc SampleShipWaveDesc() {
    ShipWaveDesc d;
    EfctShipWaveInitData& h = d.head;
    h.flg = 0x3;
    h.length = 60.0f;
    h.width = 24.0f;
    h.lifeTime = 1.5f;
    h.widenRatio = 4.0f;
    h.maxNum = 10;
    h.cleateTime = 0.2f;
    h.flexibleTime = 0.1f;
    h.lengthRatio = 6.0f;
    h.noMakeLength = 20.0f;
    h.offsetHeight = -1.0f;
    // The last key's time equals lifeTime, 1.5, and its alpha is 0, so a wave is fully faded when
    // its life ends. Change the two numbers together.
    d.colorKey = {{1, 0.0f, 255, 255, 255, 255}, {1, 1.5f, 255, 255, 255, 0}};
    return d;
}

TexFilterDesc SampleTexFilterDesc() {
    TexFilterDesc d;
    // NO_TEX goes with the empty texDataName and animKey: the filter draws the key colour alone.
    d.head.flg = EFCT_TEX_FILTER_MIRROR | EFCT_TEX_FILTER_DRAW | EFCT_TEX_FILTER_ROTATE | EFCT_TEX_FILTER_NO_TEX;
    d.head.blendMode = 1;
    // The colour is the same in both keys; only alpha moves, from 0 to 96 by 0.5, so the filter
    // has faded in halfway through the move, scaling and turn, whose last keys are at 1.0.
    d.colorKey = {{1, 0.0f, 255, 128, 64, 0}, {1, 0.5f, 255, 128, 64, 96}};
    d.posKey = {{0, 0, 0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 1.0f, 40.0f, -20.0f, 0.0f}};
    d.scaleKey = {{0, 0, 0.0f, 1.0f, 1.0f}, {0, 0, 1.0f, 2.0f, 1.5f}};
    d.rotKey = {{1, 0.0f, 0.0f}, {1, 1.0f, 90.0f}};
    return d;
}

// The record is taken as it is, so one built with a break carries that break into the binary. The
// node gets one script and one type record.
Bytes BuildOneNodeBinary(uint16_t id, const std::string& name, const Bytes& record) {
    EfctBinaryBuilder b;
    EfctNode n;
    n.id = id;
    n.name = name;
    n.scripts = {EfctInst(0)};
    n.typeData = {record};
    b.Add(n);
    return b.Build();
}

FilterPartsDesc SystemGlareDesc() {
    FilterPartsDesc d;
    d.head.kind = EFCT_FILTER_KIND_GLARE;
    d.head.drawCount = 4;
    d.head.glareMode = 2;
    // Glow from what is brighter than mid grey, spread three times.
    d.colorKey = {{1, 0.0f, 64, 64, 64, 64}, {1, 1.0f, 96, 96, 96, 96}};
    // The value keys use the same times as the colour keys, so key 1 means the same moment in both
    // arrays. Keep them paired, since colour and spread are taken from that key together.
    d.valueKey = {{1, 0.0f, 1.0f}, {1, 1.0f, 3.0f}};
    return d;
}

Bytes BuildSystemGlareBinary() {
    return BuildOneNodeBinary(EFCT_TYPE_FILTER_PARTS, "system_glare", BuildFilterPartsRecord(SystemGlareDesc()));
}

Bytes BuildSystemGlareHeader() {
    EfctDataHeaderDesc d;
    // The header finds its binary by this entry number, so the bytes from BuildSystemGlareBinary
    // have to be stored under the same entry, 42886, while the header itself belongs in 42885.
    d.efctDarID = EFCT_SYSTEM_GLARE_BINARY_ENTRY;
    return BuildEfctDataHeader(d);
}

}  // namespace mk
