// Game graphics layer: the game fade, a cover the frame pipeline draws at its
// own point of the frame. Its rate is the cover's opacity (0 clear, 128
// covered), the opposite of the engine fade's.
#pragma once
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "src/sys/s_tex.h"

enum {
    G_FADE_STEP_CLEAR = 0,
    G_FADE_STEP_FADEIN = 1,
    G_FADE_STEP_COVERED = 2,
    G_FADE_STEP_FADEOUT = 3,
    G_FADE_STEP_HOLD = 4,
};

void gGraphicFadeInit();
void gGraphicFadein(int count);
void gGraphicFadeinTime(float time);
void gGraphicFadeout(int count, int type, int r, int g, int b);
void gGraphicFadeoutTime(float time, int type, int r, int g, int b);
void gGraphicSetFadeRate(float rate);
float gGraphicGetFadeRate();
int gGraphicFadeStep();
int gGraphicIsFadeinEnd();
int gGraphicIsFadeoutEnd();
void gGraphicFadingFilterExec();
void gGraphicFadingMakePacket(sceVif1Packet* pk);
void gGraphicFadingMakePacketMain(sceVif1Packet* pk, const int color[4]);

// ---- Draw environment ---------------------------------------------------------
// Where the game draws: the screen, or a texture while an environment pushed
// over it points there. Packet builders read these rather than the display
// layer so that the same code draws on either.
struct G_ENV {
    u_long frame;       // FRAME_1 without mask bits
    u_long zbuffer;     // ZBUF_1 without mask bits
    u_long xyoffset;
    u_long scissor;
    u_long xyz0, xyz1;  // corners of the draw area (12.4, half a pixel up-left)
    int x0, y0, x1, y1; // draw area bounds in 2048-centred pixels
    short rw, rh;       // draw buffer size
    short x, y;         // draw area position
    short w, h;         // draw area size
    short is_part;
    short zpsm;
};

constexpr int G_ENV_MAX = 4;
// Alpha above 0 kept, Z GEQUAL.
constexpr u_long G_ENV_TEST_DEFAULT = GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL);

// The first entry becomes current and is set to the screen.
void gGraphicInitEnvironment();
// Sets the current environment to the display layer's draw buffer and Z buffer.
void gGraphicSetScreenEnvironment();
void gGraphicPushEnvironment();
void gGraphicPopEnvironment();
// Depth of the stack (0 = first entry), for diagnostics.
int gGraphicEnvironmentDepth();
void gGraphicSetPartFrame(int is_part);
void gGraphicSetFrameBuffer(u_long frame);
void gGraphicSetZBuffer(u_long zbuffer);
void gGraphicSetZpsm(int zpsm);
void gGraphicSetXYOffset(u_long xyoffset);
void gGraphicSetScissor(u_long scissor);
void gGraphicSetDrawBufferSize(int rw, int rh);
void gGraphicSetDrawPosition(int x, int y);
void gGraphicSetDrawSize(int w, int h);
int gGraphicIsPartFrame();
int gGraphicGetZpsm();
u_long gGraphicGetXYOffset();
u_long gGraphicGetScissor();
int gGraphicDrawBufferW();
int gGraphicDrawBufferH();
int gGraphicBufferX();
int gGraphicBufferY();
int gGraphicBufferW();
int gGraphicBufferH();
int gGraphicDrawX0();
int gGraphicDrawY0();
int gGraphicDrawX1();
int gGraphicDrawY1();
u_long gGraphicDrawXYZ0();
u_long gGraphicDrawXYZ1();
u_long gGraphicGetFrameBufferMask(u_int mask);
u_long gGraphicGetZBufferMask(u_int mask);
u_int gGraphicBufferZmax();
u_long gGetDrawBufTex0();
u_long gGetZBufTex0();
// Appends to the open A+D GIF tag of pk the state every game packet expects.
void gGraphicMakeEnvironmentPacketSub(sceVif1Packet* pk, u_int fb_mask, u_int zb_mask);
void gGraphicMakeEnvironmentPacket(sceVif1Packet* pk, u_int fb_mask, u_int zb_mask);
// Render into texture tex1 (Z in tex2 when nonzero). 1 when tex1 is unknown:
// nothing pushed, and the caller must not reset.
int gGraphicSetTexTmpFrameBuffer(sceVif1Packet* pk, u_int tex1, u_int tex2);
void gGraphicResetTexTmpFrameBuffer(sceVif1Packet* pk);

// ---- Video mode ---------------------------------------------------------------
int screen_mode(int display_type, int z_depth);
int gGraphicModeGetDisplayType();
int gGraphicModeGetZDepth();
void gGraphicModeSetDisplayType(int t);
void gGraphicModeSetZDepth(int z);
void gGraphicModeSetMovieMode(int flag);

// ---- Background colour --------------------------------------------------------
void gSetClearColor(int r, int g, int b, int alpha);
void gApplyClearColor();
u_long gGetClearColor();

// Writes Z = 0 wherever the frame buffer's alpha is at least alpha.
void gGraphicClearZbufferByAlphaMask(int alpha);

// ---- Game temporary texture (behind a 16-bit Z buffer) ------------------------
constexpr u_int G_TEX_TMP_NO = 0x1000202;
constexpr u_int G_TEX_TMP_ZOFFSET = 0x23000;   // a 640 x 448 16-bit Z buffer
u_int gTexTmpAlloc(int w, int h, int psm);
int gTexTmpLock(u_int tex_no);
void gTexTmpUnlock(u_int tex_no);
void gTexTmpFree(u_int tex_no);

// ---- Texture blends -----------------------------------------------------------
// Each returns a new locked temporary texture holding the result, or 0; the
// caller releases it with gGraphicTextureBlendPost after the frame drew it.
enum { G_BLEND_TINT = 0, G_BLEND_BGCOLOR = 1, G_BLEND_CROSS = 2, G_BLEND_CROSS_BILINEAR = 3 };
u_int gGraphicTextureBlendPreMain(u_int tex1, u_int tex2, float blend, int mode, const float color[4]);
u_int gGraphicTextureBlendPre(u_int tex1, u_int tex2, float blend);
u_int gGraphicTextureBlend2Pre(u_int tex1, u_int tex2, float blend);
u_int gGraphicTextureColorPre(u_int tex, const float color[4]);
u_int gGraphicTextureBGColorPre(u_int tex, const float bg_color[4], float blend);
void gGraphicTextureBlendPost(u_int tex0);
u_int gGraphicTextureMessageBlendPre(u_int tex1, int msg_type, int msg_id, int x, int y, float blend);

// ---- Stored images ------------------------------------------------------------
// Textures whose image lives in main memory and can be filled from GS memory.
struct STORE_IMAGE {
    u_int tex_id;
    TexHeader* tex;     // header block, null when free
    int tba;            // GS block address the next read-back copies from
};
constexpr int G_STORE_IMAGE_MAX = 8;
constexpr u_int G_STORE_IMAGE_NO0 = 0x1000210;
constexpr u_int G_STORE_IMAGE_ID = 0x29857294;

u_int gGraphicTexAlloc(int w, int h, int psm);
u_int gGraphicTexAlloc2(int w, int h, int psm, void* image);
void gGraphicTexFree(u_int tex_id);
void gGraphicTexStoreImageByTask(u_int tex_id, u_int store_tex_id);
void gGraphicTexStoreImageCall(void* slot);
void gGraphicStoreImage(int bp, int bw, int psm, void* image, int x, int y, int w, int h);

// FRAME_1 of the current draw buffer with FBMSK = mask (bits 32-63).
u_long gGraphicGetFrameBufferMask(u_int mask);
