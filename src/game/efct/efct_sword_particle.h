// The weapon-particle control (type 19, "swptcl"): the element particles of
// weapons (fire, wind, earth, thunder, water) with one renderer each. The
// control made last is the current one.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_p_render.h"

struct EfctSwordParticleControlInitData;

enum {
    EFCT_SWORD_PARTICLE_FIRE = 0,
    EFCT_SWORD_PARTICLE_WIND = 1,
    EFCT_SWORD_PARTICLE_EARTH = 2,
    EFCT_SWORD_PARTICLE_THUNDER = 3,
    EFCT_SWORD_PARTICLE_WATER = 4,
    EFCT_SWORD_PARTICLE_RENDER_NUMS = 6,   // the last is unused
};

struct EfctSwordParticleControl {
    EfctHeader header;
    EfctSwordParticleControlInitData* initData;
    EfctParticleRenderWork pRender[EFCT_SWORD_PARTICLE_RENDER_NUMS];
};

void EfctSwordParticleAttachECW();
EfctHeader* EfctSwordParticleControlCreate(void* initData);
int EfctSwordParticleControlUpdate(EfctHeader* header, float realTime);
int EfctSwordParticleControlDestroy(EfctHeader* header);
int EfctSwordParticleControlStart(EfctHeader* header);
int EfctSwordParticleControlStop(EfctHeader* header);
int EfctSwordParticleControlRestart(EfctHeader* header);
// The stored record made usable: its particle, emitter and renderer records
// (each checked inside the binary; overlapping records refuse the whole),
// the velocity or the built-in one; version 2 afterwards.
void* EfctSwordParticleControlUnserialize(void* initData, int allocFlg);
// The current control; null when none.
EfctSwordParticleControl* EfctSwordParticleGetControl();
