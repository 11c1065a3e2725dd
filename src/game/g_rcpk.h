// Render contexts: a small stack of render targets (the screen or temporary
// textures) and builders of screen-aligned rectangles, strips, fans, mipmap
// chains and an emboss, written as A+D register writes into a VIF1 packet the
// caller owns. Nothing here sends a packet.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

struct rcRect {
    short x, y, w, h;
};

struct rcVertex {
    u_char r, g, b, a;
    u_int x, y;
    u_short u, v;
};
static_assert(sizeof(rcVertex) == 16);

struct RC_CONTEXT {
    int force_crt_w, force_crt_h;   // clip size of the scene
    int crt_w, crt_h;               // screen size of the scene
    int gs_window_offset;           // 1/16 pixel, subtracted from every corner
    u_long regFrame, regZbuf, regScissor, regXYOffset;
};

struct RC_MIPMAP {
    u_int tex_tmp_handle;
    int tbp;
    int w_div_64;
};

constexpr int RC_CONTEXT_MAX = 4;
constexpr int RC_MIPMAP_MAX = 6;

struct RcWork {
    int idxDepthRender;
    RC_CONTEXT RenderContext[RC_CONTEXT_MAX];
    int different_format_id;
    int mipmap_level;
    RC_MIPMAP Mipmap[RC_MIPMAP_MAX];
};

// Texture numbers of the drawing operations besides real textures.
enum { RC_TEX_DRAW_PAGE = 0, RC_TEX_DISP_PAGE = 1, RC_TEX_ZBUF = 2, RC_TEX_NONE = 3 };

void gRcInit();
// 0 when pushed; -1 (nothing changed) when three pushes are already open.
int gRcPkPush(sceVif1Packet* pk);
void gRcPkPushCamera(sceVif1Packet* pk);
void gRcPkBeginAD(sceVif1Packet* pk);
void gRcPkEndAD(sceVif1Packet* pk);
// Pop on an empty stack does nothing.
void gRcPkPop(sceVif1Packet* pk);
void gRcPkChangeTarget(sceVif1Packet* pk, u_int tex_tmp_id, u_int tex_tmp_z);
void gRcSetPixelOffset(int offset);
int gRcGetPixelOffset();
int gRcGetDepth();
int align_value(int n);

void gRcPkTexDrawRect(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, float blend_ratio,
                      int fill_fast);
void gRcPkTexDrawRectNoBlend(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, float blend_ratio,
                             int fill_fast);
void gRcPkTexDrawRectFixAlpha(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src,
                              float blend_ratio, int fill_fast);
void gRcPkTexDrawRect8HforDepthFilter(sceVif1Packet* pk, const rcRect* dst, const rcRect* src, float blend_ratio,
                                      int alpha_blend, int fix_alpha, int fill_fast, u_int z_value);
void gRcPkClearRect(sceVif1Packet* pk, const rcRect* rect, u_int color, int fill_fast);
void gRcPkDrawRect(sceVif1Packet* pk, const rcRect* rect, u_int color, float blend_ratio, int fill_fast);
void gRcPkDrawRectIntZ(sceVif1Packet* pk, const rcRect* rect, u_int color, float blend_ratio, int fill_fast,
                       u_int z_value);
void gRcPkTexDrawTriangleStrip(sceVif1Packet* pk, u_int tex_id, const rcVertex* vertices, int vert_num);
void gRcPkTexDrawTriangleFan(sceVif1Packet* pk, u_int tex_id, const rcVertex* vertices, int vert_num);
u_int gRcPkGenerateMipmapTexture(sceVif1Packet* pk, u_int org_tex_id, u_int mipmap_mode, u_int psm, int level, int L,
                                 int K, int blur, int debug_mode);
void gRcPkReleaseMipmapTexture();
void gRcPkTexEmbossRect(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, int offset_x,
                        int offset_y, float pow);

const RcWork* gRcGetWork();
