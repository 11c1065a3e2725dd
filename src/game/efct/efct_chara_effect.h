// Character effects: type 50 ("chef"), one holder instance per control work
// with twelve slots, each binding a mode (afterimages, shining, warps, ...)
// to one scene character for a while. A slot is keyed over time by up to
// four key controllers and drawn through the character's render hooks.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_vector.h"

struct gKeyControl;

constexpr int EFCT_CHARA_EFFECT_TYPE = 50;
constexpr int EFCT_CHARA_EFFECT_NUMS = 12;
constexpr int EFCT_CHARA_EFFECT_POS_NUMS = 8;

// Slot flags.
enum : u16 {
    EFCT_CHARA_EFFECT_BUSY = 0x1,
    EFCT_CHARA_EFFECT_POST_DRAW = 0x2,     // the hook draws after the character
    EFCT_CHARA_EFFECT_ENDING = 0x4,        // cleared once timer passes lastTime
    EFCT_CHARA_EFFECT_WARP_ADD = 0x8,      // warp copies drawn additively
    EFCT_CHARA_EFFECT_WARP_HIDE = 0x10,    // warp end hides a character left at alpha 0
    EFCT_CHARA_EFFECT_FADE_KEEP = 0x20,    // fade leaves the display switch alone
};

// Slot modes.
enum : u8 {
    EFCT_CHARA_EFFECT_MODE_FREE = 0,
    EFCT_CHARA_EFFECT_MODE_OPTION_BLUR = 2,
    EFCT_CHARA_EFFECT_MODE_OPTION_BLUR2 = 3,
    EFCT_CHARA_EFFECT_MODE_SHINING = 4,
    EFCT_CHARA_EFFECT_MODE_WARP = 5,
    EFCT_CHARA_EFFECT_MODE_WARP_BLUR = 6,
    EFCT_CHARA_EFFECT_MODE_NUMS = 14,
};

struct EfctCharaEffect {
    zuFVec pos[EFCT_CHARA_EFFECT_POS_NUMS];   // per-mode positions
    zuIVec color;                             // copies' colour, 128 = 1.0
    float charaAlpha;
    float scaleX, scaleY;
    u16 flg;
    u8 mode;
    u8 blurMaxNums;
    u8 blurNums;
    u8 topIndex;                              // newest entry of the position ring
    u8 lastIndex, topAlpha, bottomAlpha;
    u16 count;
    u8 blendType;                             // 0 normal, 1 add, 2 subtract, 3 (Cs - Cd) As
    u8 index;
    u8 step;
    u8 cPad;
    float dt, updateDT;                       // recording interval of the ring
    float timer;
    float lastTime;
    SubCharacter* scp;                        // the slot's identity
    void* renderList;                         // render hook handle, null when none
    EfctHeader* efct;                         // an effect tree the mode keeps
    void* work;
    void (*workDestroy)(void* work);          // null: EfctControlWorkFree
    gKeyControl* colorKeyControl;             // 6 keys of r, g, b, a (1.0 full)
    gKeyControl* scaleKeyControl;             // 6 keys of x, y
    gKeyControl* charaAlphaKeyControl;        // 6 keys of alpha
    gKeyControl* posKeyControl;               // 6 keys of x, y, z
};

struct EfctCharaEffectWork {
    EfctHeader header;
    EfctCharaEffect charaEffect[EFCT_CHARA_EFFECT_NUMS];
};

void EfctCharaEffectAttachECW();

// The holder: created started, its script ended at once; lives until destroyed.
EfctHeader* EfctCharaEffectWorkCreate();
void EfctCharaEffectWorkDestroy(EfctHeader* efct);
// Clears every busy slot; nothing for null.
void EfctCharaEffectWorkReset(EfctCharaEffectWork* work);

// Slot services.
EfctCharaEffect* EfctCharaEffectWorkGetCharaEffect(EfctCharaEffectWork* work, int no);
int EfctCharaEffectCheckFree(const EfctCharaEffect* slot);
EfctCharaEffect* EfctCharaEffectWorkGetFreeCharaEffect(EfctCharaEffectWork* work);
EfctCharaEffect* EfctCharaEffectWorkSearchCharaEffectByScp(EfctCharaEffectWork* work, const SubCharacter* scp);
// The busy slot of scp, or the lowest free one (*isNew 1), or null when all
// twelve are busy.
EfctCharaEffect* EfctCharaEffectWorkClaim(EfctCharaEffectWork* work, SubCharacter* scp, int* isNew);
// Binds the slot to scp in `mode` with the key controllers asked for (non-zero
// arguments); the mode's previous tree and work are released.
void EfctCharaEffectInit(EfctCharaEffect* slot, SubCharacter* scp, int mode, int colorKey, int scaleKey,
                         int charaAlphaKey, int posKey);
void EfctCharaEffectClear(EfctCharaEffect* slot);
void EfctCharaEffectDestroyWork(EfctCharaEffect* slot);
void EfctCharaEffectSetWork(EfctCharaEffect* slot, void* work, void (*workDestroy)(void*));

void EfctCharaEffectSetColorKey(EfctCharaEffect* slot, int keyNo, const zuFVec* color, int inTan, int outTan,
                                float time);
void EfctCharaEffectSetScaleKey(EfctCharaEffect* slot, int keyNo, float x, float y, int inTan, int outTan,
                                float time);
void EfctCharaEffectSetCharaAlphaKey(EfctCharaEffect* slot, int keyNo, float charaAlpha, int inTan, int outTan,
                                     float time);
void EfctCharaEffectSetPosKey(EfctCharaEffect* slot, int keyNo, const zuFVec* pos, int inTan, int outTan, float time);
void EfctCharaEffectSetColorKeyNums(EfctCharaEffect* slot, int n);
void EfctCharaEffectSetScaleKeyNums(EfctCharaEffect* slot, int n);
void EfctCharaEffectSetCharaAlphaKeyNums(EfctCharaEffect* slot, int n);
void EfctCharaEffectSetPosKeyNums(EfctCharaEffect* slot, int n);
void EfctCharaEffectGetColorKey(EfctCharaEffect* slot, zuFVec* out, float time);
void EfctCharaEffectGetScaleKey(EfctCharaEffect* slot, float* out, float time);
void EfctCharaEffectGetCharaAlphaKey(EfctCharaEffect* slot, float* out, float time);
void EfctCharaEffectGetPosKey(EfctCharaEffect* slot, zuFVec* out, float time);
// The colour keys at time as `color`: each element times 128, at most 255.
void EfctCharaEffectUpdateColor(EfctCharaEffect* slot, float time);

void EfctCharaEffectSetPreDraw(EfctCharaEffect* slot);
void EfctCharaEffectSetPostDraw(EfctCharaEffect* slot);
void EfctCharaEffectClearPreDraw(EfctCharaEffect* slot);
void EfctCharaEffectClearPostDraw(EfctCharaEffect* slot);

int EfctCharaEffectUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectRender(EfctCharaEffect* slot);

// Entry points; each does nothing without a holder or for a null character.
// Shining (type 0 to 3), the two afterimage blurs (blend 0 normal, 1
// additive, 2 subtractive, 3 (Cs - Cd) As), the warps out and back, and the
// protect leap from startPos to endPos, over time seconds.
void EfctCharaEffectStartShining(SubCharacter* scp, int shiningType, float time);
void EfctCharaEffectEndShining(SubCharacter* scp, float time);
void EfctCharaEffectStartBlur1(SubCharacter* scp, int blendType, float time);
void EfctCharaEffectEndBlur1(SubCharacter* scp, float time);
void EfctCharaEffectStartBlur2(SubCharacter* scp, int blendType, float time);
void EfctCharaEffectEndBlur2(SubCharacter* scp, float time);
void EfctCharaEffectStartProtect(SubCharacter* scp, const zuFVec* startPos, const zuFVec* endPos, float time);
void EfctCharaEffectStartWarp1(SubCharacter* scp, const zuFVec* startPos, float time);
void EfctCharaEffectStartWarp2(SubCharacter* scp, const zuFVec* startPos, float time);
void EfctCharaEffectStartWarp3(SubCharacter* scp, const zuFVec* startPos, float time);
void EfctCharaEffectReturnWarp1(SubCharacter* scp, const zuFVec* startPos, float time);
void EfctCharaEffectReturnWarp2(SubCharacter* scp, const zuFVec* startPos, float time);
// Clears the slot bound to scp, if any.
void EfctCharaEffectCharaAttachCharaEnd(SubCharacter* scp);
// Sets (mode non-zero) or clears the bits flg of the slot bound to scp.
void EfctCharaEffectSetCharaEffectFlg(SubCharacter* scp, int flg, int mode);

// The warp's effect data, attached and detached around a battle.
void EfctCharaEffectWarpPrepare();
void EfctCharaEffectWarpClear();
// The victim drawn from startPos into endPos, or thrown from startPos to
// endPos, over time seconds at the given scale.
void EfctCharaEffectCharaSwallow(SubCharacter* scp, float scale, const zuFVec* startPos, const zuFVec* endPos,
                                 float time);
void EfctCharaEffectCharaSpit(SubCharacter* scp, float scale, const zuFVec* startPos, const zuFVec* endPos,
                              float time);
