// The effect-driven ambient light and map-light change states of a map, and
// the ambient (38) and character-ambient (39) effect types.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct gKeyControl;

enum : u16 {
    EFCT_AMBIENT_CHANGED = 0x1,     // the saved colour is valid
    EFCT_AMBIENT_CHANGING = 0x2,    // a timed change toward a colour runs
    EFCT_AMBIENT_RETURNING = 0x4,   // a timed return to the saved colour runs
};

struct LocalAmbientWork {
    u16 flag;
    s16 index;            // the effect's ambient map light, -1 none
    float time, timer;
    zuFVec ambient;       // colour of the running change
    zuFVec ambient_bak;   // the ambient before the first change
    gKeyControl* ambientKey;
};

enum : u16 {
    EFCT_MAP_LIGHT_CHANGED = 0x1,
    EFCT_MAP_LIGHT_TIMED = 0x2,
    EFCT_MAP_LIGHT_RETURNING = 0x4,
};
constexpr int EFCT_MAP_LIGHT_CAPTURE_MAX = 16;

struct LocalMapLightWork {
    u16 flag;
    s16 nums;                 // captured lights
    float time, timer;
    float percent;            // current rate, 1.0 = the captured colours
    EfctFloatKey key[2];      // ramp of the rate
    struct {
        int index;
        zuFVec orgColor;
    } Light[EFCT_MAP_LIGHT_CAPTURE_MAX];
    const zuFVec* minLight;   // lower bound of every scaled colour (minLightValue), or null
    zuFVec minLightValue;     // callers hand over locals: the bound is kept here
};

// Linear blend of the ramps' float keys.
constexpr s32 ANIM_KEY_INTERLINEAR_F = 1;

void EfctAmbientInit();
void EfctAmbientDestroy();
void EfctMapLightInit();
void EfctMapLightDestroy();
// Advance the ambient light and map-light changes by step seconds.
void EfctAmbientUpdate(float step);
void EfctMapLightUpdate(float step);
// Return the ambient colour, and the map lights, to what they were before the
// change over time seconds (0 at once).
void EfctAmbientChangeReset(float time);
void EfctMapLightChangeReset(float time);
// The scene's ambient colour toward ambient over time seconds (0 at once).
void EfctAmbientChangeSet(const zuFVec* ambient, float time);
// The map's own parallel lights to rate times their colours over time
// seconds, never below the colour set by EfctMapLightChangeSetMinLight.
void EfctMapLightChangeSet(float rate, float time);
void EfctMapLightChangeSetMinLight(const zuFVec* minLight);

// The ambient colour now: the effect's ambient light, or the scene's.
zuFVec EfctAmbientGetNowAmbient();
gKeyControl* EfctAmbientChangeKeyCreate(const zuFVec* from, const zuFVec* to, float time);
void EfctMapLightChangeKeyCreate(EfctFloatKey key[2], float from, float to, float time);
void efctMapLightChangeSetValue();
// Handles and colours of the map's own parallel lights, at most max of them,
// in handle order; the count.
int EfctMapLightCaptureOwnParallel(int* handles, zuFVec* colors, int max);
const LocalAmbientWork* EfctAmbientGetWork();
const LocalMapLightWork* EfctMapLightGetWork();

// The effect types.
constexpr int EFCT_TYPE_AMBIENT = 38;
constexpr int EFCT_TYPE_AMBIENT_CHARA = 39;
int EfctAmbientAttachECW();
int EfctAmbientEEditParamAttachECW();
int EfctAmbientCharaAttachECW();
int EfctAmbientCharaEEditParamAttachECW();

struct EfctAmbientInitData;
struct EfctAmbientCharaInitData;

// Bits of EfctAmbientInitData::flg.
enum : u16 {
    EFCT_AMBIENT_FIRST_KEY_MAP = 0x1,    // the first colour key takes the map's ambient at start
    EFCT_AMBIENT_LAST_KEY_MAP = 0x2,     // the last colour key takes it
    EFCT_AMBIENT_MAP_LIGHT = 0x4,        // scale the map's own parallel lights
    EFCT_AMBIENT_MAP_AMBIENT = 0x8,      // scale the map's own ambient light instead of adding one
};

struct EfctAmbientWork {
    EfctHeader header;
    int flg;
    EfctAmbientInitData* initData;
    int kind;
    int stat;
    gKeyControl* colorKeyWork;   // 4 elements
    int no;                      // the type's ambient map light, -1 none
    int mapLightBe;              // the map's parallel lights are captured
    int mapLightNums;
    int mapLightIndex[EFCT_MAP_LIGHT_CAPTURE_MAX];
    zuFVec mapLightColor[EFCT_MAP_LIGHT_CAPTURE_MAX];
    zuFVec baseAmbient;
    int baseAmbientIndex;
    int baseAmbientBe;           // the map's ambient light is captured
};

constexpr int EFCT_AMBIENT_CHARA_SIDE_NUMS = 2;
// Characters a side's mask can name.
constexpr int EFCT_AMBIENT_CHARA_MAX = 16;

struct EfctAmbientCharaWork {
    EfctHeader header;
    int flg;
    EfctAmbientCharaInitData* initData;
    int kind;
    int stat;
    u32 charaFlag[EFCT_AMBIENT_CHARA_SIDE_NUMS];   // [0] sources, [1] targets; bit i = character i
    gKeyControl* colorKeyWork;
};

EfctHeader* EfctPartsAmbientCreate(void* initData);
int EfctPartsAmbientUpdate(EfctHeader* header, float realTime);
int EfctPartsAmbientDestroy(EfctHeader* header);
int EfctPartsAmbientStart(EfctHeader* header);
int EfctPartsAmbientStop(EfctHeader* header);
void* EfctPartsAmbientUnserialize(void* initData, int allocFlg);

EfctHeader* EfctAmbientCharaCreate(void* initData);
int EfctAmbientCharaUpdate(EfctHeader* header, float realTime);
int EfctAmbientCharaDestroy(EfctHeader* header);
int EfctAmbientCharaStart(EfctHeader* header);
int EfctAmbientCharaStop(EfctHeader* header);
void* EfctAmbientCharaUnserialize(void* initData, int allocFlg);
int EfctInstAmbientCharaSet(EfctHeader* header);
