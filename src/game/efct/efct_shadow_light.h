// The shadow-light effect type (17, "sl00"): the shadow-casting light of
// chosen source and target characters of its magic control, from its own
// keyed direction or position, or along its parent parallel light.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/zu_vector.h"

struct gKeyControl;
struct EfctShadowLightInitData;

constexpr int EFCT_TYPE_SHADOW_LIGHT = 17;
// Bit of EfctShadowLightInitData::flg: follow the parent light from creation.
constexpr u16 EFCT_SHADOW_LIGHT_INIT_FOLLOW = 0x02;
// Bit of EfctShadowLightWork::flg.
constexpr u8 EFCT_SHADOW_LIGHT_FOLLOW = 0x1;

struct EfctShadowLightWork {
    EfctHeader header;
    u8 flg;
    u8 kind;   // 255 until the first render
    u8 stat;
    u8 pad;
    EfctShadowLightInitData* initData;
    gKeyControl* colorKeyWork;
    gKeyControl* dirKeyWork;
    gKeyControl* densityKeyWork;
    gKeyControl* heightKeyWork;
    int no;
    zuFVec pos, dir;
    short color[4];
    float density, height, density_bak;
    zuIVec color_bak;
    u8 sourceMaxNums, targetMaxNums, sourceNums, targetNums;
    u32 sourceCharaFlg, targetCharaFlg;
};

// Sets or clears bit charaNo of the light's mask of source (side 0) or
// target (side 1) characters; clearing gives the character its default
// shadow light back. 0 for a work of another type, none of a magic control,
// or a number not below the side's count; 1 otherwise (another side changes
// nothing).
int EfctShadowLightSetChara(EfctHeader* header, int side, int charaNo);
int EfctShadowLightResetChara(EfctHeader* header, int side, int charaNo);
// Sets or clears the follow-the-parent-light bit.
void EfctShadowLightSetFollow(EfctHeader* header, bool on);

EfctHeader* EfctShadowLightCreate(void* initData);
int EfctShadowLightUpdate(EfctHeader* header, float realTime);
int EfctShadowLightRender(EfctHeader* header);
int EfctShadowLightDestroy(EfctHeader* header);
int EfctShadowLightStart(EfctHeader* header);
int EfctShadowLightStop(EfctHeader* header);
int EfctShadowLightRestart(EfctHeader* header);
void* EfctShadowLightUnserialize(void* initData, int allocFlg);
int EfctShadowLightAttachECW();
int EfctShadowLightEEditParamAttachECW();

int EfctInstShadowLightAttachChara(EfctHeader* header);
int EfctInstShadowLightDetachChara(EfctHeader* header);
int EfctInstShadowLightAttachLight(EfctHeader* header);
int EfctInstShadowLightDetachLight(EfctHeader* header);
