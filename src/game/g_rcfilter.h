// Full-screen filters through 256-entry colour tables (CLUTs): the frame's
// alpha byte read back as an 8-bit texture (PSMT8H) looks up the table and
// the result is drawn over the frame. Used to recolour or clear the alpha
// channel by ranges.
#pragma once
#include "src/game/g_rcpk.h"

constexpr int RC_CLUT_NUM = 256;

struct ClearAlphaData {
    u_int min_alpha;
    u_int max_alpha;
    u_int clear_alpha;
};

// Fills a CLUT of 256 entries.
using CovertFunction = void (*)(u_int* clut_table, void* data);

extern u_int clut_table[RC_CLUT_NUM];

// The GS's CSM1 order: in each group of 32 entries, 8-15 and 16-23 trade places.
void _palette_arrange(u_int* palette, int num);

void gRcFilterMakeClutTable(int clut_depth, u_int src_col, u_int dst_col);
void gRcFilterMakeClutTable2(int clut_depth, const u_int* col_table, int col_num);

void make_clut_table_for_clear_alpha_other(u_int* clut, void* data);
void make_clut_table_for_clear_alpha_between(u_int* clut, void* data);

void gRcFilterDepthFogging(u_int color);
void gRcPkZ24toAlpha(sceVif1Packet* pk, int src_buff, int dest_buff, int use_sprpk);

// The 16-bit depth variant: the two tables that split each depth value's
// low and high byte into the frame's alpha, uploaded at word addresses
// `clutlow` and `cluthigh`, then alpha = depth >> (8 - bitshift) with its
// upper part saturated, for the sw x sh depth buffer at word address `zba`
// and the 32-bit frame at word address `sfba`.
extern u_int clut_8bitlow[RC_CLUT_NUM];
extern u_int clut_8bithigh[RC_CLUT_NUM];
void loadZ16toAlphaClut(sceVif1Packet* pk, int bitshift, int clutlow, int cluthigh);
void gRcPkZ16toAlpha(sceVif1Packet* pk, int sfba, int zba, int sw, int sh, int bitshift, int clutlow, int cluthigh);

void gRcFilterEmphasisIntensity(u_int threshold_color);
// A locked temporary texture holding `rect` of `org_tex_id` blurred
// `blur_num` times, or 0; the caller unlocks and frees it.
u_int gRcMakeBlurTexture(int w, int h, int psm, int blur_num, const rcRect* rect, u_int org_tex_id);

void gRcConvertColorFromAlpha(CovertFunction func, void* data, u_long alpha_reg, u_int color_mask);
void gRcClearAlphaMinMaxOther(int min_alpha, int max_alpha, int alpha);
void gRcClearAlphaMinMaxBetween(int min_alpha, int max_alpha, int alpha);
