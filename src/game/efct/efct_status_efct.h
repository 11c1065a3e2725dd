// The status-mark type (type 9): the effect system's own container of marks
// over characters. Nothing hands it characters, so an instance holds no
// marks; its status kinds name the marks of the status services.
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctParticleWork;
struct EfctStatusEfct;

enum EfctStatusEffectType {
    EFCT_STATUS_ALL = -1,
    EFCT_STATUS_AT_DOWN = 0,
    EFCT_STATUS_START = 0,
    EFCT_STATUS_HEAD_EFFECT_START = 0,
    EFCT_STATUS_AT_UP = 1,
    EFCT_STATUS_DENGEROUS = 2,
    EFCT_STATUS_CONFUSE = 3,
    EFCT_STATUS_DEF_DOWN = 4,
    EFCT_STATUS_DEF_UP = 5,
    EFCT_STATUS_MATT_DOWN = 6,
    EFCT_STATUS_MATT_UP = 7,
    EFCT_STATUS_MDEF_DOWN = 8,
    EFCT_STATUS_MDEF_UP = 9,
    EFCT_STATUS_SILENCE = 10,
    EFCT_STATUS_SLEEP = 11,
    EFCT_STATUS_STUN = 12,
    EFCT_STATUS_HEAD_EFFECT_END = 12,
    EFCT_STATUS_ANGER = 13,
    EFCT_STATUS_AWAKE = 14,
    EFCT_STATUS_MAGIC_NO_EFFECT = 15,
    EFCT_STATUS_AUTO_RECOVER = 16,
    EFCT_STATUS_DRAIN = 17,
    EFCT_STATUS_TELEPORT = 18,
    EFCT_STATUS_BALLOON = 19,
    EFCT_STATUS_LAST = 19,
    EFCT_STATUS_BALLOON_UPRISE = 20,
};

constexpr int EFCT_STATUS_EFCT_CHARA_MAX = 16;

struct EfctStatusEfctWork {
    EfctHeader header;
    int nums;                           // marks held
    EfctParticleWork* particleWork;     // the status sprites shared by all marks
    EfctStatusEfct* statusEfct[EFCT_STATUS_EFCT_CHARA_MAX];
};

void EfctStatusEfctAttachECW();
EfctHeader* EfctStatusEfctWorkCreate(void* initData);
int EfctStatusEfctWorkUpdate(EfctHeader* header, float realTime);
int EfctStatusEfctWorkRender(EfctHeader* header);
int EfctStatusEfctWorkDestroy(EfctHeader* header);
int EfctStatusEfctWorkStart(EfctHeader* header);
int EfctStatusEfctWorkStop(EfctHeader* header);
int EfctStatusEfctWorkRestart(EfctHeader* header);
// Hide or show again every mark of mark record no; 0 for a number outside
// 0 to 15 (or no record), 1 otherwise.
int EfctStatusEfctWorkDispStopStatusEfct(EfctStatusEfctWork* work, int no);
int EfctStatusEfctWorkDispOnStatusEfct(EfctStatusEfctWork* work, int no);
