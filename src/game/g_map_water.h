// Map water: up to 32 rippling water surfaces of the current map, created
// from the map's water file or at run time. A surface's handle is its entry
// index (0 to 31).
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

class zuWaterVU1;
struct SubCharacter;

constexpr int MAP_WATER_MAX = 32;

// A water mesh record of the water file (type 0); the mask table follows.
struct WaterMeshInfo {
    s32 type;
    s32 sizeTotal;   // the mask table is sizeTotal - 132 bytes
    s16 numMeshU;    // along z
    s16 numMeshV;    // along x
    u32 bAutoPitching : 1;
    u32 bTextureMasking : 1;
    u32 bTexScroll : 1;
    u32 idxScrollData : 6;
    u32 bTransmissionSpeed : 1;
    u32 reserved : 22;
    float fDistance;
    float fAttenuation;
    float fPitchingPower;
    s32 noBaseTexture;
    s32 noSphereMapTexture;
    float vecPosition[4];   // corner; w: transmission speed
    float vecAmbient[4];
    float vecMaterialColor[4];
    float vecReflectionColor[4];
    float uv[4][2];
};
static_assert(sizeof(WaterMeshInfo) == 132);

struct MapWaterEntry {
    s32 bDisplay;
    WaterMeshInfo* info;   // the record it was bound from, or null
    s32 bAutoPitching;
    zuWaterVU1* pWater;    // owned; null: free
};

struct MapWaterWork {
    int numWater;
    s32 bForcePitching;
    MapWaterEntry tblWater[MAP_WATER_MAX];
    SubCharacter* ptblSubCharacter[16];
};

void gMapWaterInit();
void gMapWaterRelease();
void gMapWaterBindBinary(void* data);
void gMapWaterBindBinaryWithTexScroll(void* water_data, void* scroll_data);
int gMapWaterCreate(int step_u, int step_v, float distance);
void gMapWaterDelete(int handle);
void gMapWaterSetPosition(int handle, float* pos);
void gMapWaterSetBaseColor(int handle, float* color);
void gMapWaterSetEnvColor(int handle, float* color);
void gMapWaterSetAmbient(int handle, float* color);
void gMapWaterSetBaseTexture(int handle, int tex_no);
void gMapWaterSetEnvTexture(int handle, int tex_no);
void gMapWaterDrop(int handle, int u, int v, float pow);
void gMapWaterDropByPosition(int handle, float* pos, float pow);
void gMapWaterSetForcePitchingFlag(int flag);
int gMapWaterGetForcePitchingFlag();
void gMapWaterSetDisplayFlag(int handle, int true_or_false);
int gMapWaterGetDisplayFlag(int handle);
void gMapWaterUpdate();
// Draws the visible surfaces (the frame draw's water pass).
void gMapWaterDraw();
// The first surface a point at pos moving by velo crosses, or -1.
int gMapWaterCheckWaterByPoint(float* pos, float* velo);
int gMapWaterGetNum();
zuWaterVU1* gdMapWaterGetObjectFormIndex(int index);

const MapWaterWork* gMapWaterGetWork();
