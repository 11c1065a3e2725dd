// Effect lights (types 16, 31 to 34: "lp00" to "lp04"): one dynamic map light
// each, parallel, point or spot, from keyed colour, direction, falloff and
// spread, with a flicker, a glowing disc and optionally the global shadow
// light.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/zu_vector.h"

struct gKeyControl;
struct EfctLightInitData;

constexpr int EFCT_TYPE_LIGHT = 16;
constexpr int EFCT_LIGHT_TYPE_NUMS = 5;
// The ids the lights are registered under, "lp00" to "lp04" in order.
extern const int efctLightTypeID[EFCT_LIGHT_TYPE_NUMS];

// Bits of EfctLightInitData::flg.
enum : u16 {
    EFCT_LIGHT_INIT_FLUCT = 0x02,
    EFCT_LIGHT_INIT_CHARA_ONLY = 0x04,
    EFCT_LIGHT_INIT_SHADOW = 0x08,
    EFCT_LIGHT_INIT_CIRCLE = 0x10,
    EFCT_LIGHT_INIT_COLOR_REPEAT = 0x20,
};
enum { EFCT_LIGHT_KIND_PARALLEL = 1, EFCT_LIGHT_KIND_POINT = 2, EFCT_LIGHT_KIND_SPOT = 3 };
// Bits of EfctLightWork::flg.
constexpr u32 EFCT_LIGHT_FLG_MOVE_TO_CAMERA = 0x1;
constexpr u32 EFCT_LIGHT_FLG_TRANSPARENCY_FORCE = 0x2;
constexpr u32 EFCT_LIGHT_FLG_SHADOW = 0x4;   // drives the shadow light until stopped
constexpr int EFCT_LIGHT_CIRCLE_POINT_MAX = 60;

struct EfctLightWork {
    EfctHeader header;
    u32 flg;
    EfctLightInitData* initData;
    int kind;   // the kind the map light was made for, -1 none
    int stat;
    gKeyControl* colorKeyWork;
    gKeyControl* dirKeyWork;
    gKeyControl* falloffKeyWork;
    gKeyControl* spreadKeyWork;
    gKeyControl* fluctWidthKeyWork;
    gKeyControl* circleColorKeyWork;
    int no;     // map light, -1 none
    zuFVec pos, color, dir;   // a spot's dir holds its target point
    float f_start, f_end, cone_angle, spread_angle, fluct, fluct_timer, moveToCameraRate;
    float transparency_start, transparency_end;
};

inline EfctLightWork* EfctLightPartsWork(EfctHeader* header) { return reinterpret_cast<EfctLightWork*>(header); }
// Whether header is a light of one of the given ids (all five without).
int EfctLightCheckID(const EfctHeader* header, bool withLp04 = true);

EfctHeader* EfctLightCreate(void* initData);
int EfctLightUpdate(EfctHeader* header, float realTime);
int EfctLightRender(EfctHeader* header);
int EfctLightDestroy(EfctHeader* header);
int EfctLightStart(EfctHeader* header);
int EfctLightStop(EfctHeader* header);
int EfctLightRestart(EfctHeader* header);
void* EfctLightUnserialize(void* initData, int allocFlg);
int EfctLightAttachECW();
int EfctLightEEditParamAttachECW();

void EfctLightUpdateParam(EfctLightWork* w, float t, int apply);
void EfctLightGetColor(EfctLightWork* w, float t, zuFVec* color);
float EfctLightGetFluctuation(EfctLightWork* w, float t);
float EfctLightGetCircleFadeAlpha(EfctLightWork* w);
void EfctLightShadowLightSet(EfctLightWork* w, int type, zuFVec* v);
void EfctLightShadowLightReset(EfctLightWork* w);

int EfctInstShadowLightAttachThisLight(EfctHeader* header);
int EfctInstShadowLightDetachThisLight(EfctHeader* header);
int EfctInstLightCircleMoveToCameraPos(EfctHeader* header);
