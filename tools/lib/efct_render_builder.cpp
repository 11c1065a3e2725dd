/*
 * Turns plain descriptions of three particle renderers into the byte records the runtime reads,
 * and frees the heap copies made from them. A builder copies the fixed fields into a zeroed record
 * and hands it, with its keys and name, to BuildStoredRecord together with the runtime's own slot
 * description; the free functions use the same descriptions. The trail and lightning records also
 * hold a second record, which PutNested appends behind the outer one and names by offset. The
 * sample descriptions feed these builders, and the last three functions wrap the results as
 * complete particle works that differ only in their renderer.
 */
#include "tools/lib/efct_render_builder.h"

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_ostrale2_epu.h"
#include "src/game/efct/efct_p_r_ostrale_epu.h"
#include "src/game/efct/efct_p_r_spark2_epu.h"
#include "src/game/efct/efct_p_render.h"
#include "zu/sys/zu_memory.h"

namespace mk {

namespace {

// Appends a nested record on a 4-byte boundary and points the offset field
// at it; past the end of everything when broken.
void PutNested(Bytes& out, size_t field, const Bytes& nested, bool pastEnd) {
    // Padding comes first because the offset is taken from the size: an outer record of 50 bytes
    // grows to 52, and 52 is both the stored offset and the place where the nested bytes begin.
    // Offsets inside the nested record count from its own start, so its bytes go in unchanged.
    AlignTo(out, 4);
    SetU32(out, field, static_cast<uint32_t>(out.size() + (pastEnd ? 4 : 0)));
    AppendRaw(out, nested.data(), nested.size());
    AlignTo(out, 4);
}

}  // namespace

// The braced list is matched to the slot description by position, so its order has to follow the
// runtime's slots. Top and bottom arrays share a key type, and swapping them would still compile.
Bytes BuildSpark2InitData(const Spark2Desc& d, RecordBreak how) {
    EfctSpark2InitData r{};
    r.flg = d.flg;
    r.blendMode = d.blendMode;
    r.testMode = d.testMode;
    return BuildStoredRecord(EfctSpark2InitDataUnserializeRecord, Raw(r),
                             {Keys(d.topH), Keys(d.bottomH), Keys(d.topWide), Keys(d.bottomWide), Keys(d.colors),
                              Keys(d.anims), NameOrNone(d.texName)},
                             how);
}

// Here the name fills the first slot, ahead of the colour arrays, unlike the blade and lightning
// records where it comes last.
Bytes BuildOstrale2InitData(const Ostrale2Desc& d, RecordBreak how) {
    EfctOstrale2InitData r{};
    r.flg = d.flg;
    r.pointNums = d.pointNums;
    r.maxInterNums = d.maxInterNums;
    r.interType = d.interType;
    r.objNo = d.objNo;
    r.blendMode = d.blendMode;
    r.testMode = d.testMode;
    r.minLength = d.minLength;
    r.maxLength = d.maxLength;
    return BuildStoredRecord(EfctOstrale2InitDataUnserializeRecord, Raw(r),
                             {NameOrNone(d.texName), Keys(d.topColors), Keys(d.bottomColors)},
                             how);
}

// The outer record has one offset and no arrays, so its raw bytes serve as the start of the
// output. ArrayPastEnd is used up at this level and the ribbon is then built whole; another break
// is passed down to the ribbon. Without a ribbon the offset keeps its zero and how has no effect.
Bytes BuildPOstraleInitData(const POstraleDesc& d, RecordBreak how) {
    EfctPOstraleInitData r{};
    r.h = d.h;
    Bytes out = Raw(r);
    if (d.hasRibbon)
        PutNested(out, offsetof(EfctPOstraleInitData, ostraleData),
                  BuildOstrale2InitData(d.ribbon, how == RecordBreak::ArrayPastEnd ? RecordBreak::None : how),
                  how == RecordBreak::ArrayPastEnd);
    return out;
}

// With no offsets to fill in, the struct's memory is already the stored form.
Bytes BuildThunderInitData(const EfctThunderInitData& d) { return Raw(d); }

Bytes BuildPThunderInitData(const PThunderDesc& d, RecordBreak how) {
    EfctPThunderInitData r{};
    r.flg = d.flg;
    r.thunderType = d.thunderType;
    r.length = d.length;
    r.blendMode = d.blendMode;
    r.testMode = d.testMode;
    r.normType = d.normType;
    // Keys and name are laid out first, since the generator record has to come after them.
    // ArrayPastEnd is held back here so that the colour array stays whole and only the generator's
    // offset is broken below.
    Bytes out = BuildStoredRecord(EfctPThunderInitDataUnserializeRecord, Raw(r),
                                  {Keys(d.colors), NameOrNone(d.texName)},
                                  how == RecordBreak::ArrayPastEnd ? RecordBreak::None : how);
    // A cut name runs to the end: nothing may follow it.
    if (d.hasThunder && how != RecordBreak::NameUnterminated)
        PutNested(out, offsetof(EfctPThunderInitData, thunderData), BuildThunderInitData(d.thunder),
                  how == RecordBreak::ArrayPastEnd);
    return out;
}

void FreeSpark2InitDataCopy(void* copy) { FreeStoredRecordCopy(EfctSpark2InitDataUnserializeRecord, copy); }

void FreePOstraleInitDataCopy(void* copy) {
    if (!copy) return;
    // The ribbon goes first because its pointer is read out of the outer copy, which must still be
    // alive at that point.
    FreeStoredRecordCopy(EfctOstrale2InitDataUnserializeRecord,
                         static_cast<EfctPOstraleInitData*>(copy)->ostraleData.get());
    zuFree(copy);
}

void FreePThunderInitDataCopy(void* copy) {
    if (!copy) return;
    // The generator record owns no arrays or names, so one plain free is enough. It has to precede
    // the next call, which releases the record holding the pointer.
    zuFree(static_cast<EfctPThunderInitData*>(copy)->thunderData.get());
    FreeStoredRecordCopy(EfctPThunderInitDataUnserializeRecord, copy);
}

Spark2Desc Spark2SampleDesc() {
    Spark2Desc d;
    // Bits 1 and 3: untextured and turned toward the camera. This fits the empty texName, which
    // the sample leaves at its default.
    d.flg = 0x2 | 0x8;
    d.topH = {{0, 0, 0.0f, -4.0f, -2.0f}};
    // The bottom end moves from 8 to 20 while the single top key holds at -4, so the blade
    // lengthens on one side only.
    d.bottomH = {{0, 0, 0.0f, 8.0f, 4.0f}, {0, 0, 1.0f, 20.0f, 12.0f}};
    d.topWide = {{0, 0, 0.0f, 1.0f}};
    d.bottomWide = {{0, 0, 0.0f, 4.0f}};
    d.colors = {{1, 0.0f, 255, 255, 255, 0x80}, {0, 1.0f, 255, 64, 32, 0x40}};
    d.anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    d.blendMode = 1;
    return d;
}

POstraleDesc POstraleSampleDesc() {
    POstraleDesc d;
    d.h = 4.0f;
    d.ribbon.pointNums = 6;
    d.ribbon.topColors = {{0, 0.0f, 255, 255, 255, 0x80}};
    d.ribbon.bottomColors = {{0, 0.0f, 32, 64, 255, 0x40}};
    d.ribbon.blendMode = 1;
    return d;
}

EfctThunderInitData ThunderSampleData() {
    EfctThunderInitData t{};
    t.level = 2;
    t.branchRate = 30;
    t.pow = 4.0f;
    t.max_hani = 0.1f;
    t.hani = 0.05f;
    t.nodeMinNums = 8;
    t.nodeMaxNums = 12;
    t.branchMinRate = 0.1f;
    t.branchMaxRate = 0.3f;
    t.branchMinRad = 20;
    t.branchMaxRad = 60;
    t.branchLengthMinRate = 0.3f;
    t.branchLengthMaxRate = 0.6f;
    return t;
}

PThunderDesc PThunderSampleDesc() {
    PThunderDesc d;
    d.thunderType = 1;
    d.colors = {{0, 0.0f, 160, 200, 255, 0x80}};
    // Stored in units of 50, so 2.0 gives a bolt of 100 units.
    d.length = 2.0f;
    d.thunder = ThunderSampleData();
    d.blendMode = 1;
    return d;
}

namespace {

// Particles rising from a 20 x 20 square at 40 units a second, a few a
// second, each living a second.
Bytes SampleParticles(const Bytes& render) {
    // The particle data and emitter are the same for all three callers, so their outputs differ
    // only in the render record passed in.
    ParticleDesc p = ParticleSampleDesc(8.0f, 16);
    p.vel = {{0, 0.0f, 40.0f, 0.0f, 20.0f}};
    return BuildParticleWorkRecord(BuildParticleData(p), BuildEmitterRecord(SquareEmitterDesc(20.0f, 20.0f)), render);
}

}  // namespace

Bytes TrailParticlesRecord() {
    return SampleParticles(BuildRenderRecord(EFCT_P_OSTRALE, BuildPOstraleInitData(POstraleSampleDesc())));
}

Bytes LightningParticlesRecord() {
    return SampleParticles(BuildRenderRecord(EFCT_P_THUNDER, BuildPThunderInitData(PThunderSampleDesc())));
}

Bytes BladeParticlesRecord() {
    return SampleParticles(BuildRenderRecord(EFCT_P_SPARK2, BuildSpark2InitData(Spark2SampleDesc())));
}

}  // namespace mk
