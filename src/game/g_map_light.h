// Map lights: every light of the current map in 128 numbered slots, copied
// into the engine's 16 light entries once a frame (and again before
// characters and before each group of map geometry). Lights come from the
// map's light files, bound in place, and from effects at run time, whose
// records live in a pool of 16. A handle is the slot index.
#pragma once
#include "src/sys/s_model.h"
#include "zu/zu_vector.h"

enum {
    MAP_LIGHT_TYPE_SCENE_AMBIENT = 0,
    MAP_LIGHT_TYPE_DIRECTION = 1,
    MAP_LIGHT_TYPE_POINT = 2,
    MAP_LIGHT_TYPE_SPOT = 3,
    MAP_LIGHT_TYPE_POINTDIRECTION = 4,   // reserved: never created nor applied
};

enum {
    MAP_LIGHT_CALLBACKFUNC_NORMAL = 0,
    MAP_LIGHT_CALLBACKFUNC_DIRECTIONAL_ONLY = 1,
};

constexpr int LIGHT_MAX_NUM = 128;
constexpr int REGISTER_LIGHT_BLOCK_MAX = 16;
constexpr int DYNAMIC_LIGHT_MAX_NUM = 16;

// The light file (little-endian, used in place).
struct LightHeader {
    s32 numLightType;   // blocks that follow
    s32 sizeTotal;      // whole file, header included
    s32 pad1, pad2;
};
static_assert(sizeof(LightHeader) == 16);

struct LightBlockHeader {
    s32 typeLight;      // MAP_LIGHT_TYPE_*
    s32 numLight;       // records, at least 1
    s32 sizeBlock;      // block with this header; records are (sizeBlock - 16) / numLight apart
    s32 pad;
};
static_assert(sizeof(LightBlockHeader) == 16);

struct Light_SceneAmbient {
    zuFVec vecRGB;
};
struct Light_Direction {
    zuFVec vecDirection;   // where the light travels
    zuFVec vecRGB;
    zuFVec pad;
};
struct Light_Point {
    zuFVec vecPosition;
    zuFVec vecRGB;
    float fStartDistance, fEndDistance;
    s32 pad1, pad2;
};
struct Light_Spot {
    zuFVec vecPosition;
    zuFVec vecInterest;    // the point the spot aims at
    zuFVec vecRGB;
    float fStartDistance, fEndDistance;
    float fConeAngle;      // degrees, full angle of the lit cone
    float fSpreadAngle;    // degrees added over which the light fades out
    zuFVec pad;
};
static_assert(sizeof(Light_SceneAmbient) == 16);
static_assert(sizeof(Light_Direction) == 48);
static_assert(sizeof(Light_Point) == 48);
static_assert(sizeof(Light_Spot) == 80);

// One light slot.
struct MapLightEntry {
    void* pLightData;   // the record (in a bound file or the dynamic pool); null = free
    float mul_intensity;
    u32 local_work_index : 8;   // dynamic record, 255 none
    u32 type : 8;
    u32 auto_allocate : 1;      // dynamic light
    u32 enable : 1;
    u32 chara_only : 1;
    u32 is_shadowing : 1;
};

struct LightManagerWork {
    int numLight;
    int numRegisteredBlock;
    int bUpdate;
    LightHeader* ptblRegisteredBlock[REGISTER_LIGHT_BLOCK_MAX];
    int idDirectionalForReflection;
    float fActLightPercent;
    int bActLightApplyColor;
    zuFVec vecActLightColor;
    float fGlobalIntensity;
    MapLightEntry Light[LIGHT_MAX_NUM];
};

struct DynamicLightRecord {
    int used;
    int reserved[3];
    union {
        Light_Direction dir;
        Light_Point point;
        Light_Spot spot;
        Light_SceneAmbient ambient;
    } u;
};

struct DynamicLightWork {
    int numLightDynamic;
    DynamicLightRecord rec[DYNAMIC_LIGHT_MAX_NUM];
};

typedef ModelLightCheckType LightCheckCallbackFunc;

// Lifecycle and binding.
void gMapLightInit();
void gMapLightBindBinary(void* data);
void gMapLightRelease();
int gMapLightEnableUpdate(int true_or_false);

// Passes.
void gMapLightApplyAll();
void gMapLightApplyAllForChara();
LightCheckCallbackFunc gMapLightGetCallbackFunc(int type);

// Dynamic lights: the handle, or -1 when the pool or the slots are full.
int gMapLightAddAmbient(zuFVec* col);
int gMapLightAddParallel(zuFVec* dir, zuFVec* color);
int gMapLightAddPoint(zuFVec* pos, zuFVec* color, float f_start, float f_end);
int gMapLightAddSpot(zuFVec* pos, zuFVec* dir, zuFVec* color, float f_start, float f_end, float s_start,
                     float s_end);
int gMapLightAddSpot2(zuFVec* pos, zuFVec* dir, zuFVec* color, float f_start, float f_end, float cone_degree,
                      float spread_degree);
int gMapLightAddPointParallel(zuFVec* pos, zuFVec* dir, zuFVec* color, float f_start, float f_end);

void gMapLightDelete(int handle);
void gMapLightDeleteAll();
void gMapLightDeleteBinOnly();

// Per-light parameters.
void gMapLightSetPosition(int h, zuFVec* pos);
void gMapLightGetPosition(int h, zuFVec* pos);
void gMapLightSetColor(int h, zuFVec* col);
void gMapLightGetColor(int h, zuFVec* col);
void gMapLightSetFalloff(int h, float start, float end);
void gMapLightGetFalloff(int h, float* start, float* end);
void gMapLightSetSpreadAngle(int h, float start, float end);
void gMapLightGetSpreadAngle(int h, float* start, float* end);
void gMapLightSetSpreadAngle2(int h, float cone_degree, float spread_degree);
void gMapLightGetSpreadAngle2(int h, float* cone_degree, float* spread_degree);
void gMapLightSetInterest(int h, zuFVec* itr);
void gMapLightGetInterest(int h, zuFVec* itr);

void gMapLightSetOnOff(int h, int flag);
int gMapLightGetOnOff(int h);
void gMapLightSetCharaOnlyFlag(int h, int flag);
int gMapLightGetCharaOnlyFlag(int h);
void gMapLightSetShadowingFlag(int h, int flag);
int gMapLightGetShadowingFlag(int h);
void gMapLightSetMulIntensity(int h, float mul);
float gMapLightGetMulIntensity(int h);
void gMapLightSetGlobalIntensity(float intensity);
float gMapLightGetGlobalIntensity();
int gMapLightGetType(int h);

void gMapLightActressSetScale(float percent);
float gMapLightActressGetScale();
void gMapLightActressSetColor(zuFVec* col);
void gMapLightActressGetColor(zuFVec* col);

// Queries.
int gMapLightGetNum();
int gMapLightGetLightNumByBindBinary();
int gMapLightGetLightListByBindBinary(int* array, int max_num);
int gMapLightSearchMostBrightDir();
int gMapLightSearchMostBrightDir2(zuFVec* compare_dir);
int gMapLightSearchMostBrightDirFromList(int* handles, int check_num);
void gMapLightGetShadowLightDir(zuFVec* dir);

// Debug access.
int gdMapLightGetNum();
int gdMapLightGetType(int h);
int gdMapLightGetTypeNum(int type);
void* gdMapLightGetDataAddress(int h);
void* gdMapLightGetDataAddressEachType(int type, int index);
LightHeader* gdMapLightGetHeader(int index);
void gdMapLightSetOnOff(int h, int flag);
int gdMapLightGetOnOff(int h);
int gdMapLightGetBindMode(int h);
// Writes the current lights as a light file into a new engine-heap block
// that the caller owns; 0 when there is no light.
int gdMapLightMakeBinary(void** data_ptr, int* size);
