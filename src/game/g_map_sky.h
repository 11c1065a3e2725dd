// The sky: its layer colours (which can drive the fog and the clear colour),
// one drifting cloud born upwind of the camera, the sun's place on screen
// from the map's first null marker, and a halation glow and lens flare whose
// strength comes from reading back the Z buffer around the sun. The work
// block lives from play start to play end.
#pragma once
#include "src/game/efct/efct_flare.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

enum {
    MAP_SKY_LAYER_HORIZON = 0,
    MAP_SKY_LAYER_CLOUD_START = 1,
    MAP_SKY_LAYER_CLOUD_END = 2,
    MAP_SKY_LAYER_ABOVE = 3,
    MAP_SKY_LAYER_NUM = 4,
};

enum {
    CLOUD_STATE_DEAD = 0,
    CLOUD_STATE_TRANSITION_START = 1,
    CLOUD_STATE_STABLE = 2,
    CLOUD_STATE_TRANSITION_END = 3,
};

constexpr u32 MAP_SKY_CLOUD_TEXTURE = 8855;
constexpr u32 MAP_SKY_HALATION_TEXTURE = 5262;

struct SunOnScreenInfo {
    int is_drawn;
    int x, y;            // screen pixels
    int width;           // side of the test square
    float brightness;    // 0 to 0.6, from the Z read-back
};

struct _cloud_info {
    int state;
    float width;               // half side
    float timePastFromCreate;  // seconds in the current state
    int tex_offset;            // 16.16 frame 0 to 31
    zuFVec vecPosition;
};

struct SkyDrawInfo {
    zuFVec vecLayerColor[MAP_SKY_LAYER_NUM];
    int bTexture;
    float fBlendRatio;
    u32 idTextures[2];
};

struct SkyParameters {
    float latitude, longitude, day, time, wether;
};

struct sky_work {
    u32 bUpdate : 1;
    u32 bAutoFogging : 1;
    u32 bDisplaySun : 1;
    u32 bForceSunPosition : 1;
    float time, timePast, timeLastCreateCloud;
    int numCloud;
    float fminCloudHeight, fmaxCloudHeight;
    int speedCloudAnim;
    int bSkyColorHighDetail;
    zuFVec vecWindDirection;      // world units per second
    zuFVec vecSunLightDirection;
    zuFVec vecSunPosition;
    SunOnScreenInfo SunOnScreen;
    _cloud_info tblCloud[1];
    int draw_cloud_num;
    _cloud_info* sort_buf[1];
    SkyDrawInfo Current;
    SkyDrawInfo tblBlend[2];
    SkyParameters Condition;
    struct {
        int width, height;
        u32 zba;   // in words
        short zpsm;
    } ZBufferInfo;
    u32 tmp_buf[1024];            // read-back Z values
    EFCT_FLARE_W flare;
};

void gMapSkyInit();
void gMapSkyRelease();
void gMapSkyUpdate();
void gMapSkyDraw();
void gMapSkyDrawCloudOnly();
void gMapSkyCheckZValue();
// The read-back of the Z buffer around the sun (run by the task thread).
void gMapSkyCheckZValueTask(void* data);
void gMapSkyDrawHalation();
void gMapSkyMakeClouds(zuFVec* pos);

void gMapSkySetColor(zuFVec* color);
void gMapSkyGetColor(zuFVec* color);
void gMapSkySetLayerColor(int layer, zuFVec* color);
void gMapSkyGetLayerColor(int layer, zuFVec* color);
void gMapSkySetCloudNum(int num);
int gMapSkyGetCloudNum();
int gMapSkyGetStableCloudNum();
void gMapSkySetCloudHeight(float min_height, float max_height);
float gMapSkyGetCloudHeightMin();
float gMapSkyGetCloudHeightMax();
void gMapSkySetWindDirection(zuFVec* wind);
void gMapSkyGetWindDirection(zuFVec* wind);
void gMapSkySetCloudAnimSpeed(int speed);
int gMapSkyGetCloudAnimSpeed();
void gMapSkySetFarTexture(unsigned tex_id);
void gMapSkySetFarTextureBlend(unsigned src_tex_id, unsigned dst_tex_id, float blend_ratio);
void gMapSkySetUpdateFlag(int flag);
int gMapSkyGetUpdateFlag();
void gMapSkySetDisplaySunFlag(int flag);
int gMapSkyGetDisplaySunFlag();
void gMapSkySetAutoFoggingFlag(int flag);
int gMapSkyGetAutoFoggingFlag();

// The work block, or null outside play.
sky_work* gMapSkyGetWork();
