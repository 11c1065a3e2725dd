// The frame draw: the 3D pass over the three camera contexts, the 2D pass,
// the screen filters, the draw switches and the frozen picture.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/sys/s_tex.h"
#include "zu/zu_vector.h"

struct SubCharacter;

enum {
    CAPTURE_STAT_NONE = 0,
    CAPTURE_STAT_PAUSE = 1,
    CAPTURE_STAT_PAUSE2D = 2,
    CAPTURE_STAT_MAX = 3,
};

enum : short {
    G_DRAW_2D = 0x01,
    G_DRAW_3D = 0x02,
    G_DRAW_2D_FILTER = 0x04,
    G_DRAW_3D_FILTER = 0x08,
    G_DRAW_3D_PAUSE = 0x10,
    G_DRAW_2D_PAUSE = 0x20,
};

struct DRAW_WORK {
    TexHeader tex;
    zuFVec offset_ambient_from_scene;
    zuIVec bg_shadow_color;
    int backup_fog_pow;
    float chara_transparency_start, chara_transparency_end;
    u_int fno;
    int fpsm;
    int w, h;
    short draw_flag;
    short captured;
    short clear_zbuf;
    short efct_render_flag;
    short fogging_for_farbg;
    short auto_transparency;
    short water_draw_flag;
};

struct PRI_FUNC {
    int pri;
    void (*func)();
};
constexpr int PRI_FUNC_MAX = 12;
constexpr u_int G_CAPTURE_TEX_NO = 0x01000201;

void gDrawInit();
void gDrawQuit();
void gDrawAll();

void gDraw3DStart();
void gDraw3DPause();
void gDraw3DStop();
int gDraw3DIsEnable();
void gDraw2DStart();
void gDraw2DPause();
void gDraw2DStop();
int gDraw2DIsEnable();

void gSetCharaAmbientOffset(float r, float g, float b);
void gGetCharaAmbientOffset(float rgb[3]);
void gSetBGShadowColor(int r, int g, int b, int a);
void gSetAutoAlphaBlendingMode(int flag);
int gGetAutoAlphaBlendingMode();
void gSetAutoAlphaBlendingDistance(float start, float end);
float gGetAutoAlphaBlendingDistanceStart();
float gGetAutoAlphaBlendingDistanceEnd();
void gSetFoggingFlagForSky(int true_or_false);
int gGetFoggingFlagForSky();
void gSetWaterDrawTiming(int water_flag);
int gGetWaterDrawTiming();
void gSetClearZFlg(int clear_zbuf);
void gInitPreDrawSCFunc();
void gSetPreDrawSCFunc(int pri, void (*func)());
int gDrawEffectEnvSet();
int gDrawEffectEnvGet();
int gDrawEffect(void* data);

// The alpha a character is drawn with (its `alpha`, faded by depth when the
// automatic fade is on and it is of the character class).
float gDrawCharaAlpha(const SubCharacter* sc);

const DRAW_WORK* gDrawGetWork();

// GS register values of the game's packets: XYZ2 (12.4 x, y and z), UV
// (texels x 16), SCISSOR (inclusive pixel bounds) and a region clamp from
// (minu, minv) to (maxu, maxv).
inline u_long gDrawRegXYZ(int x, int y, u_int z = 0) {
    return (static_cast<u_long>(x) & 0xffff) | (static_cast<u_long>(y) & 0xffff) << 16 | static_cast<u_long>(z) << 32;
}
inline u_long gDrawRegUV(int u, int v) {
    return (static_cast<u_long>(u) & 0x3fff) | (static_cast<u_long>(v) & 0x3fff) << 16;
}
inline u_long gDrawRegScissor(int x0, int x1, int y0, int y1) {
    return (static_cast<u_long>(x0) & 0x7ff) | (static_cast<u_long>(x1) & 0x7ff) << 16 |
           (static_cast<u_long>(y0) & 0x7ff) << 32 | (static_cast<u_long>(y1) & 0x7ff) << 48;
}
// CLAMP with REGION_CLAMP (mode 2) in u and v: texels outside minu..maxu,
// minv..maxv read the nearest edge texel. (Mode 3 would read its fields as
// a mask and a fixed value: with minu 0 every texel would be maxu.)
inline u_long gDrawRegClampTo(int minu, int maxu, int minv, int maxv) {
    return 2ul | 2ul << 2 | (static_cast<u_long>(minu) & 0x3ff) << 4 | (static_cast<u_long>(maxu) & 0x3ff) << 14 |
           (static_cast<u_long>(minv) & 0x3ff) << 24 | (static_cast<u_long>(maxv) & 0x3ff) << 34;
}
inline u_long gDrawRegRegionClamp(int minu, int maxu, int minv, int maxv) {
    return gDrawRegClampTo(minu, maxu, minv, maxv);
}

// Game GS packets: a pool buffer of `size` bytes; the A+D block is an END tag,
// a DIRECT code and a PACKED A+D GIF tag (PRIM set when prim is nonzero); the
// send closes it and queues it on VIF1, the task layer freeing the buffer.
void gDrawPacketAlloc(sceVif1Packet* pk, int size);
void gDrawPacketBeginAD(sceVif1Packet* pk, u_int prim);
void gDrawPacketOpen(sceVif1Packet* pk, int size, u_int prim);
void gDrawPacketSend(sceVif1Packet* pk);

// A+D lists in a scratchpad packet (SprPk): a CNT tag, optionally FLUSHA, a
// DIRECT code and a PACKED A+D GIF tag with PRIM. Close ends the list and
// lets the scratchpad move a full half; Need closes and reopens the list when
// fewer than `qwc` quadwords are left in the half.
void gDrawSprListOpen(sceVif1Packet* pk, u_int prim, int flusha = 0);
void gDrawSprListClose(sceVif1Packet* pk);
void gDrawSprListNeed(sceVif1Packet* pk, int qwc, u_int prim);
// The 12.4 corners of a sprite covering a w x h target centred at 2048.
inline int gDrawCoverX0(int w) { return (2048 - w / 2) * 16 - 8; }
inline int gDrawCoverX1(int w) { return (w / 2) * 16 + 0x7FF8; }
