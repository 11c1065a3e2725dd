// Auras (type 41) and add effects (type 18): effects put on scene characters
// by the magic-control instructions through the control-work services. Each
// work registers itself with the control work when created.
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctAuraInitData;
struct EfctAddEfctInitData;
struct EfctParticleWork;
struct SubCharacter;

constexpr int EFCT_AURA_MAX = 16;
constexpr int EFCT_ADD_EFCT_MAX = 16;
constexpr int EFCT_ADD_EFCT_TYPE_NUMS = 5;

enum { EFCT_AURA_ANGER = 0, EFCT_AURA_AWAKE = 1 };

struct EfctAuraCharaWork {
    EfctParticleWork* particleWork;   // null: free slot
    void* charaRenderWork;            // the character's pre-draw hook
    SubCharacter* scp;
    u8 auraType;
};

struct EfctAuraWork {
    EfctHeader header;
    EfctAuraInitData* initData;
    EfctAuraCharaWork auraCharaWork[EFCT_AURA_MAX];
};

// Steps of an add effect.
enum { EFCT_ADD_EFCT_RUN = 0, EFCT_ADD_EFCT_WAIT_END = 10, EFCT_ADD_EFCT_REMOVE = 11 };

struct EfctAddEfctCharaWork {
    float timer;
    EfctHeader* efct;                 // null: free slot
    SubCharacter* scp;
    u8 addEfctType;
    u8 step;
    u8 mode;                          // 0 timed, nonzero held until deleted
};

struct EfctAddEfctWork {
    EfctHeader header;
    EfctAddEfctInitData* initData;
    EfctAddEfctCharaWork addEfctCharaWork[EFCT_ADD_EFCT_MAX];
};

// Fire, wind, earth, thunder and water damage descriptions; nothing loads
// them, so added effects show nothing.
extern EfctInitData* addEfctInitDataTable[EFCT_ADD_EFCT_TYPE_NUMS];
extern const int addEfctInitDataDarIDTable[EFCT_ADD_EFCT_TYPE_NUMS];

void EfctAuraAttachECW();
EfctHeader* EfctAuraWorkCreate(void* initData);
int EfctAuraWorkUpdate(EfctHeader* header, float realTime);
int EfctAuraWorkRender(EfctHeader* header);
int EfctAuraWorkDestroy(EfctHeader* header);
int EfctAuraWorkStart(EfctHeader* header);
int EfctAuraWorkStop(EfctHeader* header);
int EfctAuraWorkRestart(EfctHeader* header);
void* EfctAuraInitDataUnserialize(void* initData, int allocFlg);
// The aura's number, or -1 (no work, a type other than 0 or 1, no particle
// data for the type, or 16 auras live).
int EfctAuraWorkAura(EfctAuraWork* work, int charaID, SubCharacter* scp, int auraType);
int EfctAuraWorkAddCharEfct(EfctAuraWork* work, SubCharacter* scp, int auraType);
EfctParticleWork* EfctAuraWorkAngerAuraCreate(EfctAuraWork* work);
EfctParticleWork* EfctAuraWorkAwakeAuraCreate(EfctAuraWork* work);
void EfctAuraWorkStartEfct(EfctAuraWork* work, int no);
void EfctAuraWorkDelEfct(EfctAuraWork* work, int no);
void EfctAuraWorkDelEfctBySubCharacter(EfctAuraWork* work, SubCharacter* scp);
int EfctAuraCharaWorkRender(EfctHeader* slot);

void EfctAddEfctAttachECW();
EfctHeader* EfctAddEfctWorkCreate(void* initData);
int EfctAddEfctWorkUpdate(EfctHeader* header, float realTime);
int EfctAddEfctWorkDestroy(EfctHeader* header);
int EfctAddEfctWorkStart(EfctHeader* header);
int EfctAddEfctWorkStop(EfctHeader* header);
int EfctAddEfctWorkRestart(EfctHeader* header);
void* EfctAddEfctInitDataUnserialize(void* initData, int allocFlg);
// The slot, or -1 (no work, a type of 5 or more, or 16 slots in use).
int EfctAddEfctWorkAddEfct(EfctAddEfctWork* work, int charaID, SubCharacter* scp, const zuFVec* pos, int addEfctType);
int EfctAddEfctWorkAddCharEfct(EfctAddEfctWork* work, SubCharacter* scp, const zuFVec* pos, int addEfctType);
void EfctAddEfctWorkStartEfct(EfctAddEfctWork* work, int no, int mode);
void EfctAddEfctWorkDelEfctBySubCharacter(EfctAddEfctWork* work, SubCharacter* scp);
