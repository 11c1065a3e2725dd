// Weapon trails (type 4, "swim"): one instance holds the trails of every
// registered character, up to 24 characters of one to six trails, one per
// weapon. A trail runs its own small script (start and end of an attack)
// and draws as a ribbon along the blade, as an arrow flying to a target, as
// a two-point recorder of the blade tip, or as an effect carried on the tip.
// Clients reach it only through the control-work services (efct_control).
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/zu_vector.h"

struct EfctOstraleWork;
struct EfctOstraleInitData;
struct SubCharacter;

enum : int {
    EFCT_SWORD_IMAGE_TYPE_OSTRALE = 0,
    EFCT_SWORD_IMAGE_TYPE_ARROW = 1,
    EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW = 2,
    EFCT_SWORD_IMAGE_TYPE_NO_EFFECT = 3,
    EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS = 4,
};

// Scripts of a trail's timing table.
enum EfctSwordImageTimingMode {
    EFCT_SWORD_IMAGE_TIMING_ATTACK = 0,
    EFCT_SWORD_IMAGE_TIMING_ATTACK_END = 1,
    EFCT_SWORD_IMAGE_TIMING_COUNTER = 2,
    EFCT_SWORD_IMAGE_TIMING_COUNTER_END = 3,
    EFCT_SWORD_IMAGE_TIMING_NUMS = 4,
};

constexpr int EFCT_SWORD_IMAGE_CHARA_MAX = 24;
constexpr int EFCT_SWORD_IMAGE_ARMS_MAX = 6;
constexpr int EFCT_ARROW_TYPE_NUMS = 5;

// Bits of a trail's script flags.
enum : u32 {
    EFCT_SWORD_IMAGE_FLG_DRAW = 0x20000,
    EFCT_SWORD_IMAGE_FLG_FOLLOW = 0x40000,
};

// One trail's description, compiled into the program.
struct EfctSwordImageData {
    u8 swordType;
    u8 swordImageType;       // EFCT_SWORD_IMAGE_TYPE_*
    u8 nullType;
    s16 peakNullID;          // null at the blade tip
    s16 rootNullID;          // null at the blade root
    const zuFVec* peakDiff;  // tip offset in the tip null's space
    const zuFVec* rootDiff;
    void* swordImageData;    // ribbon, arrow or effect-trail data by kind
    EfctTag* const* timingTable;   // EFCT_SWORD_IMAGE_TIMING_NUMS scripts; null: none
};

// The trails of one weapon set.
struct EfctSwordImageLevelData {
    u8 level;
    u8 swordImageDataNums;
    EfctSwordImageData* const* swordImageTable;
    u32 reserve0, reserve1;
};

struct EfctArrowWorkInitData {
    EfctOstraleInitData* ostraleInitData;
    float dGrad;     // spin, degrees per second
    int arrowType;   // 0 to 4: bow and arrow effect data
};

struct EfctArrowWork {
    EfctOstraleWork* ostrale;
    EfctArrowWorkInitData* initData;
    EfctHeader* bowEfct;     // either may be null
    EfctHeader* arrowEfct;
    zuFVec pos, diff, vel, acc;
    float rad;               // spin angle, [0, 2π)
    EfctInitData* arrowInitData;   // the arrow effect's data, attached by this work; null none
};

// Kind 3: the newest tip point and the one before.
struct EfctDummySwordImage {
    zuFVec pos[2];
};

struct EfctEfectPartsSwordImageData {
    int darID;        // effect data carried; below 1 none
    int autoAttach;   // bind the character to a magic-control effect
    int attachSrc;    // nonzero as source, else as target
    int autoStart;
};

struct EfctSwordImageEfct {
    EfctHeader* efct;
    int flg;          // bit 0: a magic-control effect bound to the character
    EfctEfectPartsSwordImageData* siEfctInitData;
    zuFVec posTable[2];
};

struct EfctSwordImage {
    EfctHeaderCore headerCore;   // the trail's script machine
    void* imageWork;             // by kind: ribbon, arrow, recorder or effect trail
    u16 charaID;
    u8 armsNo;
    s8 counter;
    u8 attackType;               // EfctSwordImageAType
    SubCharacter* subChara;
    EfctSwordImageData* initData;
};

struct EfctSwordImageChara {
    u8 swordImageNums;   // 0: free slot
    u8 no;               // trail of the next arrow
    EfctSwordImage* swordImage[EFCT_SWORD_IMAGE_ARMS_MAX];
};

struct EfctSwordImageWork {
    EfctHeader header;
    int nums;
    EfctSwordImageChara swordImageChara[EFCT_SWORD_IMAGE_CHARA_MAX];
};

// The arrows' scripts by EfctSwordImageTimingMode.
extern EfctTag* const efctArrowTimingTable[EFCT_SWORD_IMAGE_TIMING_NUMS];

// The work's description (type 4, one script that switches it on).
EfctInitData* EfctSwordImageGetInitData();

void EfctSwordImageAttachECW();
EfctHeader* EfctSwordImageWorkCreate(void* initData);
int EfctSwordImageWorkUpdate(EfctHeader* header, float realTime);
int EfctSwordImageWorkRender(EfctHeader* header);
int EfctSwordImageWorkDestroy(EfctHeader* header);
int EfctSwordImageWorkStart(EfctHeader* header);
int EfctSwordImageWorkStop(EfctHeader* header);
int EfctSwordImageWorkRestart(EfctHeader* header);

// Slots: everything ignores a null work and slots of 24 or more.
// The character's slot, or -1 (no character id, 24 slots taken, no trail data).
int EfctSwordImageWorkAddCharaSwordImage(EfctSwordImageWork* work, SubCharacter* subChara);
void EfctSwordImageWorkDeleteSwordImage(EfctSwordImageWork* work, int no);
void EfctSwordImageWorkStartSwordImage(EfctSwordImageWork* work, int no, int attackType);
void EfctSwordImageWorkStartArrow(EfctSwordImageWork* work, int no, const zuFVec* targetPos, int attackType,
                                  float time);
void EfctSwordImageWorkFadeOutSwordImage(EfctSwordImageWork* work, int no);
EfctSwordImage* EfctSwordImageWorkGetSwordImage(EfctSwordImageWork* work, int no, int armsNo);

void EfctSwordImageCharaStartSwordImage(EfctSwordImageChara* chara, int attackType);
void EfctSwordImageCharaFadeOutSwordImage(EfctSwordImageChara* chara);
void EfctSwordImageCharaStartArrow(EfctSwordImageChara* chara, const zuFVec* targetPos, float time, int attackType);

// One trail of a character's weapon armsNo; null without data.
EfctSwordImage* SlgEfctSwordImageCreate(SubCharacter* subChara, int armsNo);
void EfctSwordImageDestroy(EfctSwordImage* si);

// The two current points of the trail's blade into dests[0] and dests[1];
// nothing without a trail.
void EfctSwordImageGetBladePos(EfctSwordImage* work, zuFVec dests[2]);
// The blade tip (root) in the world; 0 with out untouched when the
// character lacks the null.
int EfctSwordImageGetPeakPos(zuFVec* out, const EfctSwordImageData* data, SubCharacter* subChara);
int EfctSwordImageGetRootPos(zuFVec* out, const EfctSwordImageData* data, SubCharacter* subChara);

// Arrows.
EfctArrowWork* EfctArrowWorkCreate(EfctArrowWorkInitData* initData);
void EfctArrowWorkDestroy(EfctArrowWork* work);
void EfctArrowWorkSetUpArrow(EfctArrowWork* work, const EfctSwordImage* si, const zuFVec* targetPos, float time);
void EfctArrowWorkSetUpHomingArrow(EfctArrowWork* work, const EfctSwordImage* si, const zuFVec* targetPos,
                                   float time);
void EfctArrowWorkSetUpMoveParam(EfctArrowWork* work, const zuFVec* start, const zuFVec* target, const zuFVec* acc,
                                 float time);
void EfctArrowWorkUpdate(EfctArrowWork* work, float realTime);
void EfctArrowWorkDispSwitch(EfctArrowWork* work, int mode);
void EfctArrowWorkFadeOut(EfctArrowWork* work, float time);
void EfctArrowWorkGetPos(EfctArrowWork* work, zuFVec dests[2]);
// The five bow descriptions by arrow type, attached with the work.
void EfctArrowSetInitData();
void EfctArrowDeleteInitData();
EfctInitData* EfctArrowGetBowInitData(int arrowType);

// Kinds 3 and 4.
void EfctDummySwordImageGetPos(EfctDummySwordImage* work, zuFVec* dest, int no);
EfctSwordImageEfct* EfctEffectSwordImageCreate(const EfctSwordImageData* data, SubCharacter* subChara);
void EfctEffectSwordImageDestroy(EfctSwordImageEfct* work);
void EfctEffectSwordImageGetPos(EfctSwordImageEfct* work, zuFVec* dest, int no);

// Trail script instructions, ids 0x8000 + n.
int EfctSwordImageFadeInInst(EfctHeader* thisEfct);
int EfctSwordImageFadeOutInst(EfctHeader* thisEfct);
int EfctSwordImageInstWaitNormalAttackStartTiming(EfctHeader* thisEfct);
int EfctSwordImageInstWaitNormalAttackEndTiming(EfctHeader* thisEfct);
