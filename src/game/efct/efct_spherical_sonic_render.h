// Spherical sonic shells: each particle drawn as the zone of a sphere (or, in
// the scaled form, of an ellipsoid) between two polar angles, as rows of
// triangle strips; and the row-strip writers that the sphere and plate
// kernels share with them.
#pragma once
#include <bit>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_kernel_common.h"
#include "zu/zu_vector.h"

// Old form: A+D writes into the GIF tag the caller holds open; one normal per
// particle gives its frame. The set-up writes TEX1_1, every particle TEX0_1
// and CLAMP_1 and then its rows.
EfctGifPacket* EfctSphericalSonicPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                           const float* radius, const float* upperGamma, const float* lowerGamma,
                                           const float* sSheeta, const zuFVec* st, const zuSVec* crop,
                                           const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                           const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                           int uMode, int vMode, int ymode, const float* divideSheeta);
// New forms: DMA, VIF and GIF blocks written straight into the open
// scratchpad packet; one matrix per particle (rows 0 to 2 its local axes).
EfctGifPacket* EfctSphericalSonicPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                              const float* radius, const float* upperGamma, const float* lowerGamma,
                                              const float* sSheeta, const zuFVec* st, const zuSVec* crop,
                                              const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                              const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                              int uMode, int vMode, int ymode, const float* divideSheeta);
EfctGifPacket* EfctScaledSphericalSonicPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                    const float* radius, const float* upperGamma,
                                                    const float* lowerGamma, const float* sSheeta, const zuFVec* st,
                                                    const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs,
                                                    int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                                    int bottomFadeFlg, int uMode, int vMode, int ymode,
                                                    const float* divideSheeta, const zuFVec* scale);

// ---- row strips shared with the sphere and plate kernels ----------------------

// 2π as the kernels take it: the float one step below the float nearest 2π.
inline constexpr float EFCT_SHELL_TWO_PI = std::bit_cast<float>(0x40C90FDAu);
// A table sine or cosine: angle x 651.8986 cut to a table index, x 2^-14.
float EfctShellSin(float rad);
float EfctShellCos(float rad);
// A strip's PRIM: triangle strip, Gouraud, blended, textured when tex.
u64 EfctShellPrim(int tex);
// CLAMP_1 from the wrap modes and the crop rectangle, each kept to its field.
u64 EfctShellClamp(int uMode, int vMode, const zuSVec& crop);
// The colour with its alpha byte cleared when fade is set.
inline u32 EfctShellFade(u32 rgba, bool fade) { return fade ? rgba & 0x00FFFFFFu : rgba; }
// The polar angle after a row, brought back into range by one step.
float EfctShellWrapGamma(float gamma);

// One column of a row: two view-space points (lower and upper edge), their S,
// T and colours.
struct EfctShellColumn {
    zuFVec v1, v2;
    float s, t1, t2;
    u32 c1, c2;
};

// The A+D writer: projects through zu_gte (the view-screen matrix) and tests
// against the guard band; the first column of a row sees an inside column
// before it.
struct EfctShellAD {
    EfctGifPacket* pk;
    zuMat guard;
    const zuMat* vs;
    EfctClipHistory clip;
};
void EfctShellADBegin(EfctShellAD* w, EfctGifPacket* pk);
// A new strip: PRIM, and the clip history cleared.
void EfctShellADRow(EfctShellAD* w, int tex);
void EfctShellADColumn(EfctShellAD* w, const EfctShellColumn& c);
// A local point through the local-to-view matrix m (w taken as 1).
zuFVec EfctShellApply(const zuMat& m, float x, float y, float z);
// out = a x b in the row-vector convention.
void EfctShellMul(zuMat* out, const zuMat& a, const zuMat& b);

// The PACKED writer of the New forms. Local points go through the particle's
// local-to-view rows, whose w column holds the view z.
struct EfctShellPacked {
    EfctGifPacket* pk;
    const EfctVuBatch* b;
    zuMat lv;
    EfctClipHistory clip;
    bool spad;      // the packet is the open scratchpad packet
    int col;        // columns written in the row
    int cols;       // columns in the row
    int chunk;      // columns per block
    bool flushAll;  // each block starts an empty scratchpad half
    bool pre;       // the row's first block sets PRIM
    u64 prim;
    u_int* at;      // the block's write cursor; null once the packet is full
};
// Loads the batch transforms (world-view, compact view-screen, compact clip).
void EfctShellPackedBegin(EfctShellPacked* w, EfctGifPacket* pk);
// The particle's frame: rows 0 to 2 its local axes, pos its origin.
void EfctShellPackedFrame(EfctShellPacked* w, const zuMat& axes, const zuFVec& pos);
// The particle's A+D header of 4 quadwords: CLAMP_1 and TEX0_1, with PRIM
// when pre.
void EfctShellPackedHeader(EfctShellPacked* w, bool pre, u64 prim, u64 clamp, u64 tex0);
// A row of cols columns in blocks of at most `chunk` columns, each after a
// full flush of the scratchpad half when flushAll; the first block sets PRIM
// when pre. The caller sets the row's clip history.
void EfctShellPackedRow(EfctShellPacked* w, int cols, int chunk, bool flushAll, bool pre, u64 prim);
// A column from local points; both vertices go without a kick when any of
// the four latest vertices left the guard band.
void EfctShellPackedColumn(EfctShellPacked* w, const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2,
                           u32 c1, u32 c2);
// The quadwords of a block of n columns with its tags.
inline constexpr int EfctShellBlockQwc(int n) { return 6 * n + 2; }
