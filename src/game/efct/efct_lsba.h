// The two enemy-specific magic-control variants: type 58 owns the orb and
// leaf particle effects of the attribute-cycling monster, type 59 the ball of
// a two-variant monster. Their particle hooks give the parts the texture of
// the current attribute.
#pragma once

#include "src/game/efct/efct_bita_epu.h"
#include "src/game/efct/efct_lsba_epu.h"
#include "src/game/efct/efct_magic_control.h"

struct EfctInitData;
struct EfctParticleRenderWork;

// own_record in the magic control switches on these two ids to reach the stored
// EfctMagicControlInitData behind a variant's own record, so a changed or added id needs its case
// there as well.
constexpr int EFCT_LSBA = 58;
constexpr int EFCT_BITA = 59;
enum { EFCT_BITA_BITA = 0, EFCT_BITA_BITB = 1, EFCT_BITA_TYPE_NUM = 2 };
enum {
    LSBA_BLASTER_CHARGE_LEVEL0 = 0,
    LSBA_BLASTER_CHARGE_LEVEL5 = 5,
    // Sizes blastChargeEffectInitData, so it must stay one past the highest level: levels 0 to 5
    // need 6 entries.
    LSBA_BLASTER_CHARGE_LEVEL_MAX = 6,
};
enum {
    BITA_ATR_NORMAL = 0,
    BITA_ATR_FIRE,
    BITA_ATR_THUNDER,
    BITA_ATR_WATER,
    BITA_ATR_WIND,
    BITA_ATR_EARTH,
    // Comes to 6, one past BITA_ATR_EARTH, because the values count up from 0; a new attribute
    // goes in before it.
    BITA_ATR_MAX,
};

struct EfctLSBA {
    // Must stay the first member: EfctMagicControlOf turns the EfctHeader pointer of a variant
    // straight into an EfctMagicControl pointer, which holds only while both start at the same
    // address.
    EfctMagicControl magicControl;
    EfctLSBAInitData* initData;
    EfctHeader* ballEffect;
    EfctHeader* colorChangeBallEffect;
    EfctHeader* colorChangeBallEffect2;
    EfctHeader* leafEffect;
    EfctHeader* blastChargeEffect;
    EfctHeader* colorChangeBlastChargeEffect;
    EfctHeader* blastChargeEffect2;
    EfctInitData* blastChargeEffectInitData[LSBA_BLASTER_CHARGE_LEVEL_MAX];
    u8 chargeLevel;
};

struct BitaWork {
    u32 tex0;
    float blend;
    s16 now;
    s16 next;
    float dw, dh;
    float changeSpeed;
};

struct EfctBitaCharaRender {
    SubCharacter* scp;
    BitaWork bitaWork;
};

struct EfctBITA {
    // First for the same reason as in EfctLSBA, since the shared character and reaction code
    // reaches this record through its header alone.
    EfctMagicControl magicControl;
    EfctBITAInitData* initData;
    EfctBitaCharaRender bitaCharaRender;
    EfctHeader* ballEffect;
    EfctHeader* colorChangeBallEffect;
    void* preRenderList;
    void* postRenderList;
};

int EfctLSBAAttachECW();
int EfctLSBAEEditParamAttachECW();
EfctHeader* EfctLSBACreate(void* initData);
int EfctLSBAUpdate(EfctHeader* header, float realTime);
int EfctLSBARender(EfctHeader* header);
int EfctLSBAPreDestroy(EfctHeader* header, int atOnce);
int EfctLSBADestroy(EfctHeader* efct);
int EfctLSBAStart(EfctHeader* efct);
int EfctLSBAStop(EfctHeader* efct);
int EfctLSBARestart(EfctHeader* efct);
void* EfctLSBAUnserialize(void* initData, int allocFlg);

int EfctBITAAttachECW();
int EfctBITAEEditParamAttachECW();
EfctHeader* EfctBITACreate(void* initData);
int EfctBITAUpdate(EfctHeader* header, float realTime);
int EfctBITARender(EfctHeader* header);
int EfctBITAPreDestroy(EfctHeader* header, int atOnce);
int EfctBITADestroy(EfctHeader* efct);
int EfctBITAStart(EfctHeader* efct);
int EfctBITAStop(EfctHeader* efct);
int EfctBITARestart(EfctHeader* efct);
void* EfctBITAUnserialize(void* initData, int allocFlg);

// Particle hooks on a particle-parts effect.
void EfctLSBABallChangeSet(EfctHeader* part);
void EfctLSBALeafChangeSet(EfctHeader* part);
// Takes the type 59 effect besides the part, where the two type 58 setters above get the part
// alone.
void EfctBITABallChangeSet(EfctBITA* efct, EfctHeader* part);
void EfctLSBABallPreRender(EfctParticleRenderWork* work);
void EfctLSBABallPostRender(EfctParticleRenderWork* work);
void EfctLSBALeafPreRender(EfctParticleRenderWork* work);
void EfctLSBALeafPostRender(EfctParticleRenderWork* work);
void EfctBITABallPreRender(EfctParticleRenderWork* work);
void EfctBITABallPostRender(EfctParticleRenderWork* work);
