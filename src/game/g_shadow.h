// Character shadows: the shadow settings (mode, light, drop plane, density,
// colour), the table of characters that cast shadows, and the shadow pass the
// frame draw runs in each 3D camera context. Stencil modes count the volumes
// of the characters' models into an off-screen 16-bit target, reduce the
// count to a mask and darken the frame through it; the circle mode draws a
// textured quad under each character.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_vector.h"

constexpr int SHADOW_W_MAX = 68;

enum {
    SHADOW_MODE_NONE = 0,
    SHADOW_MODE_STENCIL = 1,        // stencil at the frame's size
    SHADOW_MODE_STENCIL_SMALL = 2,  // stencil at 256 x 256, blurred mask
    SHADOW_MODE_CIRCLE = 3,
};

struct SHADOW_W {
    zuFVec light;
    zuFVec plane;
    SubCharacter* scp;
    void* shadow_model;
    float density;
    u_char light_type;
    u_char plane_type;
    u_char id;
    u_char d_mode;
    u_char draw_flag;
    u_char color_type;
    u_char pos_type;
};

struct SHADOW_WORK {
    SHADOW_W sw[SHADOW_W_MAX];
    SHADOW_W* swp[SHADOW_W_MAX];
    sceVif1Packet packet;
    zuFVec light;
    zuFVec light_p;
    zuFVec plane;
    zuFVec plane_p;
    zuIVec color;
    float density;
    float volume_offset;
    float far_z;
    float near_z;
    u_int stencil_fno, zbuf_fno, shadowtex_fno, shadowtex1_fno, shadowtex2_fno;
    short w, h;
    short tw, th;
    short zpsm;
    short clip_w, clip_h, crt_w, crt_h;
    short swp_count;
    u_char shadow_mode;
    u_char shadow_mode_pre;
    u_char self_shadow;
    u_char is_small_zbuf;
    u_char bilinear_filter;
    u_char date;
    u_char light_type;
    u_char plane_type;
    u_char clip_type;
    float color_change_time;
    float color_timer;
};

void gInitShadow();
void gQuitShadow();
void gDebugShadow();

// Global settings.
void gSetShadowMode(int mode);
void gSetShadowTextureFilterLevel(int level);
int gGetShadowTextureFilterLevel();
void gSetSelfShadow(int mode);
int gGetSelfShadow();
void gSetShadowFarDistance(float far_z);
float gGetShadowFarDistance();
// Kind 1 (or 2, or anything but 0, 3, 4) parallel: light is a direction,
// stored normalised; 3 and 4 positional: light is a position; 0 keeps it.
void gSetShadowLight(int light_type, zuFVec* light);
zuFVec* gGetShadowLight();
zuFVec* gGetShadowLightLocal();
void gSetShadowVolumeLength(float length);
void gSetShadowVolumeDropHeight(float height);
void gSetShadowVolumeDropGround(float ground_height);
void gSetShadowVolumeDropPlane(zuFVec* plane);
void gSetShadowVolumeDropPlaneInView(zuFVec* plane);
zuFVec* gGetShadowDropPlane();
float gGetShadowVolumeLength();
void gSetShadowVolumeOffset(float offset);
float gGetShadowVolumeOffset();
void gSetShadowDensity(float density);
float gGetShadowDensity();
void gSetShadowColor(int r, int g, int b);
zuIVec* gGetShadowColor();
void gSetShadowDAT(int flag);
void gSetShadowClipType(int type);
int gGetShadowClipType();

// Records, found by (character, id).
void gAddShadowCharacterID(SubCharacter* scp, int id, void* shadow_model);
void gDelShadowCharacterID(SubCharacter* scp, int id);
void* gGetShadowModel(SubCharacter* scp, int id);
int gGetShadowBlankID(SubCharacter* scp);
void gSetShadowDrawFlagSCID(SubCharacter* scp, int id, int draw_flag);
void gSetShadowLightSCID(SubCharacter* scp, int id, int light_type, zuFVec* light);
void gSetShadowVolumeLengthSCID(SubCharacter* scp, int id, float length);
void gSetShadowVolumeDropHeightSCID(SubCharacter* scp, int id, float height);
void gSetShadowVolumeDropPlane1SCID(SubCharacter* scp, int id, zuFVec* plane);
void gSetShadowVolumeDropPlane2SCID(SubCharacter* scp, int id, zuFVec* normal, zuFVec* pos);
void gSetShadowDensitySCID(SubCharacter* scp, int id, float density);
void gSetShadowDensityModeSCID(SubCharacter* scp, int id, int mode);
void gSetShadowColorTypeSCID(SubCharacter* scp, int id, int color_type);
void gSetShadowPosTypeSCID(SubCharacter* scp, int id, int pos_type);

// The pass, once per 3D camera context whose shadow flag is set.
void gDrawShadow();

// Shared with the volume and circle drawing: the work, and the light and drop
// plane of a record resolved into light_p and plane_p.
SHADOW_WORK* gShadowWork();
void gShadowResolveLight(const SHADOW_W* sw);
void gShadowResolvePlane(const SHADOW_W* sw);
