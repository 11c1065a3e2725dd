/*
 * Builds the stored type records of character-bound effects and one sample binary that holds them
 * all. A record either starts as a zeroed fixed part to which sub-records are appended, their
 * offsets written back into its fields, or is handed with its key arrays to BuildStoredRecord.
 * Offsets count from the record's own start, so a finished record can be placed anywhere. The
 * sample translates one requested break into the kind each record builder understands, then hangs
 * the five records under a magic-control root.
 */
#include "tools/lib/efct_chara_builder.h"

#include "src/game/efct/efct_add_efct_epu.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_sword_particle_epu.h"
#include "tools/lib/efct_builder.h"

namespace mk {

namespace {

// Written as a whole offset from the record's start (1048576), not added to the offset already
// there.
constexpr uint32_t PAST_END = 1u << 20;

// A fixed record followed by the records its offsets name.
struct Named {
    Bytes b;
    // The zero fill matters: the offset field of a sub-record that is never put stays 0.
    explicit Named(size_t fixed) : b(fixed, 0) {}
    // Appends the record (16-aligned) and writes its offset at `field`.
    uint32_t Put(size_t field, const Bytes& rec) {
        AlignTo(b, 16);
        // Taken after the alignment, so the offset names the record and not the padding: with 20
        // bytes in the buffer it is 32.
        const auto at = static_cast<uint32_t>(b.size());
        SetU32(b, field, at);
        AppendRaw(b, rec.data(), rec.size());
        return at;
    }
    // Lets a further field share a record already put; nothing is appended.
    void Point(size_t field, uint32_t at) { SetU32(b, field, at); }
    // The first named record's offset past the end, or the second's inside the first.
    void Break(size_t first, size_t second, EfctNamedRecordBreak how) {
        // Must run after the last Put or Point on these fields, which would overwrite the broken
        // offset. For Overlap, a first record at 32 makes the second field 36.
        if (how == EfctNamedRecordBreak::OffsetPastEnd) SetU32(b, first, PAST_END);
        if (how == EfctNamedRecordBreak::Overlap) SetU32(b, second, GetU32(first) + 4);
    }
    uint32_t GetU32(size_t at) const {
        // Low byte first. The top byte is cast before its shift because a value of 128 or more
        // would not fit a signed int.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
};

Bytes sample_particle_work() {
    return BuildParticleWorkRecord(BuildParticleData(ParticleSampleDesc()), BuildEmitterRecord(SquareEmitterDesc()));
}

Bytes sample_render() {
    SpriteRenderDesc d;
    d.colors = {{1, 0.0f, 255, 160, 64, 128}};
    d.animName = "spark";
    return BuildSpriteRenderRecord(d);
}

// Breaks of the other family map to None, so a named-record break leaves the key records intact,
// and the reverse in named_break.
RecordBreak keys_break(EfctCharaBoundBreak how) {
    if (how == EfctCharaBoundBreak::KeysPastEnd) return RecordBreak::ArrayPastEnd;
    if (how == EfctCharaBoundBreak::KeysCountZero) return RecordBreak::CountZero;
    return RecordBreak::None;
}

EfctNamedRecordBreak named_break(EfctCharaBoundBreak how) {
    if (how == EfctCharaBoundBreak::OffsetPastEnd) return EfctNamedRecordBreak::OffsetPastEnd;
    if (how == EfctCharaBoundBreak::Overlap) return EfctNamedRecordBreak::Overlap;
    return EfctNamedRecordBreak::None;
}

}  // namespace

Bytes EfctAuraRecord(bool anger, bool awake, EfctNamedRecordBreak how) {
    Named r(sizeof(EfctAuraInitData));
    r.b[0] = 1;
    if (anger) r.Put(offsetof(EfctAuraInitData, angerAura), sample_particle_work());
    if (awake) r.Put(offsetof(EfctAuraInitData, awakeAura), sample_particle_work());
    // Overlap relies on the anger aura being present, since it adds 4 to that field's stored
    // offset.
    r.Break(offsetof(EfctAuraInitData, angerAura), offsetof(EfctAuraInitData, awakeAura), how);
    return r.b;
}

Bytes EfctAddEfctRecord() {
    Named r(sizeof(EfctAddEfctInitData));
    r.b[0] = 1;
    const uint32_t at = r.Put(offsetof(EfctAddEfctInitData, fireDamage), sample_particle_work());
    // The bound is inclusive and the step is one 4-byte offset field, so the fields from
    // thunderDamage through poisonDamage all name the single record put for fireDamage.
    for (size_t f = offsetof(EfctAddEfctInitData, thunderDamage); f <= offsetof(EfctAddEfctInitData, poisonDamage);
         f += 4)
        r.Point(f, at);
    return r.b;
}

Bytes EfctSwordParticleRecord(const EfctSwordParticleDesc& d, EfctNamedRecordBreak how) {
    using R = EfctSwordParticleControlInitData;
    Named r(sizeof(R));
    r.b[offsetof(R, version)] = d.version;
    const size_t particles[] = {offsetof(R, firePData), offsetof(R, earthPData), offsetof(R, windPData),
                                offsetof(R, waterPData), offsetof(R, thunderPData)};
    // Each field gets its own copy. These go first because the shared poison case below reads back
    // the offset stored for firePData.
    for (size_t f : particles) r.Put(f, BuildParticleData(ParticleSampleDesc()));
    if (d.sharedPoison)
        r.Point(offsetof(R, poisonPData), r.GetU32(offsetof(R, firePData)));
    else
        r.Put(offsetof(R, poisonPData), BuildParticleData(ParticleSampleDesc()));
    r.Put(offsetof(R, emitterInitData), BuildEmitterRecord(SquareEmitterDesc()));
    if (d.vel) r.Put(offsetof(R, vel), Raw(d.velocity));
    const size_t renders[] = {offsetof(R, firePRender), offsetof(R, earthPRender), offsetof(R, windPRender),
                              offsetof(R, waterPRender), offsetof(R, thunderPRender)};
    for (size_t f : renders) r.Put(f, sample_render());
    r.Break(offsetof(R, firePData), offsetof(R, earthPData), how);
    return r.b;
}

Bytes EfctAlphaCharaRecord(const EfctAlphaCharaDesc& d, RecordBreak how) {
    // Layout of the keys and the break itself are left to BuildStoredRecord; the key list must
    // follow the order of the fixer record.
    return BuildStoredRecord(EfctAlphaCharaInitDataUnserializeRecord, Raw(d.head), {Keys(d.alphaKey)}, how);
}

Bytes EfctAddShadowRecord(const EfctAddShadowDesc& d, RecordBreak how) {
    // Slots in the record's fixer order: colour, direction, height, length, umbra.
    return BuildStoredRecord(EfctAddShadowInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colorKey), Keys(d.dirKey), Keys(d.heightKey), Keys(d.lengthKey),
                              Keys(d.umbraChangeKey)},
                             how);
}

Bytes EfctCharaBoundSampleBinary(EfctCharaBoundBreak how) {
    EfctBinaryBuilder b;
    EfctMagicControlDesc mc;
    mc.sourceNums = 2;
    mc.targetNums = 3;
    EfctNode root = EfctMagicControlNode(8, "chara_bound", mc);
    // Indices in order of Add: the root is 0 and the table below supplies 1 to 5, so a row added
    // there needs an index here too.
    root.children = {1, 2, 3, 4, 5};
    b.Add(root);

    EfctAlphaCharaDesc alpha;
    alpha.head.target = 1;
    alpha.alphaKey = {{1, 0.0f, 1.0f}, {1, 0.5f, 0.3f}};
    EfctAddShadowDesc shadow;
    shadow.head.flg = EFCT_ADD_SHADOW_UMBRA;
    shadow.head.target = 1;
    shadow.colorKey = {{1, 0.0f, 0, 0, 0, 96}};
    shadow.dirKey = {{1, 0.0f, 0.3f, 1.0f, 0.2f}};
    shadow.heightKey = {{1, 0.0f, 40.0f}};
    shadow.lengthKey = {{1, 0.0f, 60.0f}};
    shadow.umbraChangeKey = {{1, 0.0f, 0.5f}};
    const EfctNamedRecordBreak named = named_break(how);
    const RecordBreak keys = keys_break(how);
    // One break can hit two records at once: named reaches the first two rows, keys the last two,
    // and the row with id 18 stays good.
    const struct {
        uint16_t id;
        const char* name;
        Bytes record;
    } children[] = {
        {19, "swptcl", EfctSwordParticleRecord({}, named)},
        {41, "aura", EfctAuraRecord(true, true, named)},
        {18, "adefc", EfctAddEfctRecord()},
        {44, "alpha", EfctAlphaCharaRecord(alpha, keys)},
        {46, "shadow", EfctAddShadowRecord(shadow, keys)},
    };
    for (const auto& c : children) {
        EfctNode n;
        n.id = c.id;
        n.name = c.name;
        n.scripts = {EfctWaitScript(1.0f)};
        n.typeData = {c.record};
        b.Add(n);
    }
    // Built without an EfctBreak, so the node tree stays well formed and a requested break sits
    // only inside the type data.
    return b.Build();
}

}  // namespace mk
