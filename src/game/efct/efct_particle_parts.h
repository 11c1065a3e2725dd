// The particle-parts effect type (ids 2 and 20 to 23, "pp00" to "pp04"): an
// effect instance that drives one particle work, with the script
// instructions that stop, wait for, fade and bind its emission.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_script.h"

struct SubCharacter;

enum : int {
    EFCT_PARTICLE_PARTS = 2,
    EFCT_PARTICLE_PARTS1 = 20,
    EFCT_PARTICLE_PARTS2 = 21,
    EFCT_PARTICLE_PARTS3 = 22,
    EFCT_PARTICLE_PARTS4 = 23,
};

struct EfctParticleParts {
    EfctHeader header;
    EfctParticleWork* particleWork;
};

// The particle work of a particle-parts instance (null while it has none).
inline EfctParticleWork* EfctParticlePartsWork(EfctHeader* header) {
    return reinterpret_cast<EfctParticleParts*>(header)->particleWork;
}

int EfctParticlePartsAttachECW();
int EfctParticlePartsEEDitParamAttachECW();

EfctHeader* EfctParticlePartsCreate(void* initData);
int EfctParticlePartsUpdate(EfctHeader* header, float realTime);
int EfctParticlePartsRender(EfctHeader* header);
int EfctParticlePartsDestroy(EfctHeader* header);
int EfctParticlePartsStart(EfctHeader* header);
int EfctParticlePartsStop(EfctHeader* header);
int EfctParticlePartsRestart(EfctHeader* header);
void* EfctParticlePartsUnserialize(void* initData, int allocFlg);
int EfctParticlePartsWarp(EfctHeader* header);

// Services for other effect code.
void EfctParticlePartsSetSubChara(EfctHeader* header, int charaID, SubCharacter* subChara);
int EfctParticlePartsEmitting(EfctHeader* header, float realTime, float totalTime, float* birthTime);
int EfctParticlePartsSetFakeTex(EfctHeader* header, int objNo, int fakeTexNo);
int EfctParticlePartsResetFakeTex(EfctHeader* header, int objNo);
void EfctParticlePartsSetFakeCtrl2DObj(EfctHeader* header, void* ctrl2dObj);
void EfctParticlePartsSetPreRenderFunc(EfctHeader* header, EfctPPreRenderFunc func, void* data);
void EfctParticlePartsSetPostRenderFunc(EfctHeader* header, EfctPPostRenderFunc func, void* data);
void EfctParticlePartsSetTargetParent(EfctHeader* header, EfctFrame* parent);
EfctFrame* EfctParticlePartsGetTargetFrame(EfctHeader* header);
// The alpha rate of the whole emission, at once or over time seconds.
void EfctParticlePartsSetFadeAlpha(EfctHeader* header, float fadeAlpha);
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader* header, float fadeAlpha, float time);

// The type's script instructions, 0x8000 + their index in the table.
int EfctPPInstStopEmitting(EfctHeader* header);
int EfctPPInstWaitDead(EfctHeader* header);
int EfctPPInstWaitFlag(EfctHeader* header);
int EfctPPInstStopPTimer(EfctHeader* header);
int EfctPPInstMoveSetEmitterToCamera(EfctHeader* header);
int EfctPPInstSetBoneEmitterChara(EfctHeader* header);
int EfctPPInstWaitHitGrpund(EfctHeader* header);
int EfctPPInstFadeOut(EfctHeader* header);
int EfctPPInstSetNullEmitterChara(EfctHeader* header);
int EfctPPInstAttachTargetCharaNull(EfctHeader* header);
int EfctPPInstSetTargetPos(EfctHeader* header);

constexpr int EFCT_PARTICLE_PARTS_INST_NUMS = 11;
extern const EfctFunc efctParticlePartsFuncTable[EFCT_PARTICLE_PARTS_INST_NUMS];
