#include "tools/lib/efct_screen_builder.h"

#include "src/game/efct/efct_filter.h"
#include "tools/lib/efct_builder.h"

namespace mk {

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

Bytes BuildFlareFilterRecord(const FlareFilterDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctFlareFilterInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.radiusKey), Keys(d.rateKey), Keys(d.colorKey), Keys(d.alphaKey),
                              Keys(d.fluctKey), Keys(d.posKey)},
                             how);
}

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

FilterPartsDesc SystemGlareDesc() {
    FilterPartsDesc d;
    d.head.kind = EFCT_FILTER_KIND_GLARE;
    d.head.drawCount = 4;
    d.head.glareMode = 2;
    // Glow from what is brighter than mid grey, spread three times.
    d.colorKey = {{1, 0.0f, 64, 64, 64, 64}, {1, 1.0f, 96, 96, 96, 96}};
    d.valueKey = {{1, 0.0f, 1.0f}, {1, 1.0f, 3.0f}};
    return d;
}

Bytes BuildSystemGlareBinary() {
    EfctBinaryBuilder b;
    EfctNode n;
    n.id = EFCT_TYPE_FILTER_PARTS;
    n.name = "system_glare";
    n.scripts = {EfctInst(0)};
    n.typeData = {BuildFilterPartsRecord(SystemGlareDesc())};
    b.Add(n);
    return b.Build();
}

Bytes BuildSystemGlareHeader() {
    EfctDataHeaderDesc d;
    d.efctDarID = EFCT_SYSTEM_GLARE_BINARY_ENTRY;
    return BuildEfctDataHeader(d);
}

}  // namespace mk
