// Stored records of the character-bound effect types and the weapon-particle
// control: the aura (32 bytes) and add-effect (48) records with the particle
// works they name, the alpha character (32) and added shadow (56) with their
// keys, the weapon-particle control (64) with its particle, emitter,
// velocity and renderer records; and a sample binary of all five under a
// magic control. Offsets count from each record's start.
#pragma once
#include <vector>

#include "src/game/efct/efct_add_shadow_epu.h"
#include "src/game/efct/efct_alpha_chara.h"
#include "src/game/efct/efct_alpha_chara_epu.h"
#include "tools/lib/particle_builder.h"

namespace mk {

// Ways to break the records that name other records.
enum class EfctNamedRecordBreak {
    None,
    OffsetPastEnd,   // the first named record's offset points 1 MiB on
    Overlap,         // the second named record starts inside the first
};

// Particle works of the aura: anger and awake (either may be left out).
Bytes EfctAuraRecord(bool anger, bool awake, EfctNamedRecordBreak how = EfctNamedRecordBreak::None);
// The add effect's record: six particle works named (unserializing clears
// the first five; the sixth is never read).
Bytes EfctAddEfctRecord();

struct EfctSwordParticleDesc {
    uint8_t version = 2;      // the renderers are read from version 2 on
    bool vel = true;          // a velocity of its own
    zuFVec velocity = {0.0f, -60.0f, 0.0f, 1.0f};
    bool sharedPoison = true; // the poison entry names the fire record again
};
Bytes EfctSwordParticleRecord(const EfctSwordParticleDesc& d, EfctNamedRecordBreak how = EfctNamedRecordBreak::None);

struct EfctAlphaCharaDesc {
    EfctAlphaCharaInitData head{};
    std::vector<EfctFloatKey> alphaKey;
};
Bytes EfctAlphaCharaRecord(const EfctAlphaCharaDesc& d, RecordBreak how = RecordBreak::None);

struct EfctAddShadowDesc {
    EfctAddShadowInitData head{};
    std::vector<EfctRGBAKey> colorKey;
    std::vector<EfctAddShadowDirKey> dirKey;
    std::vector<EfctFloatKey> heightKey, lengthKey, umbraChangeKey;
};
Bytes EfctAddShadowRecord(const EfctAddShadowDesc& d, RecordBreak how = RecordBreak::None);

// A magic control (type 8) over a weapon-particle control (19), an aura
// (41), an add effect (18), an alpha character (44) and an added shadow
// (46), each with a sample record; broken, every record of the kind broken.
enum class EfctCharaBoundBreak { None, OffsetPastEnd, Overlap, KeysPastEnd, KeysCountZero };
Bytes EfctCharaBoundSampleBinary(EfctCharaBoundBreak how = EfctCharaBoundBreak::None);

}  // namespace mk
