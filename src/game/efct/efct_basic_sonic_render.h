// Sonic boom rings, ground sonic walls, spherical sonic shells, the sphere
// belts and the particle plates, with the row-strip writers the last three
// share.
//
// A ring is a band around the model y axis between a lower edge (lowerR,
// lowerH) and an upper edge (upperR, upperH), h_segs rows of triangle
// strips of w_segs quads each; angle 0 lies on +z and grows toward +x.
// Old kernels take one axis per particle (normal) and write A+D groups; New
// kernels take one orientation matrix per particle (mats rows 0-2 the model
// axes, row 1 the ring axis), write PACKED blocks straight into the open
// scratchpad packet and read the batch transforms their caller loaded with
// EfctVuLoadBatch (without them they draw nothing). Plain, wave (rows from
// the upper edge, the lower edge rippling around the ring) and two forms
// refracting the captured screen (scale, twist), texTransTag[0] then being
// the capture for every particle.
//
// Ground sonic particles are two mirrored walls running back from the
// particle, written into the A+D tag the caller holds open.
//
// Arrays hold sonicBNums entries. A segment count below 1 gives each
// particle its header and no rows. Every kernel returns the packet given.
#pragma once
#include <bit>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/g_bezier.h"
#include "zu/zu_vector.h"

// The New distortion forms' screen-to-texture parameters: the display
// origin, the inverse display size and where the capture ends in S and T.
struct DistParam {
    zuFVec xy0;
    zuFVec whinv;
    zuFVec drate;
};
void MakeDistParam();
const DistParam* EfctSonicDistParam();

EfctGifPacket* EfctSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                      const float* upperR, const float* lowerR, const float* upperH,
                                      const float* lowerH, const float* sSheeta, const zuFVec* st,
                                      const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                      const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                      int uMode, int vMode, const float* divideSheeta);
EfctGifPacket* EfctSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                         const float* upperR, const float* lowerR, const float* upperH,
                                         const float* lowerH, const float* sSheeta, const zuFVec* st,
                                         const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs,
                                         int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                         int bottomFadeFlg, int sideFadeFlg, int uMode, int vMode,
                                         const float* divideSheeta);

EfctGifPacket* EfctWaveSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                          const float* upperR, const float* lowerR, const float* upperH,
                                          const float* lowerH, const float* sSheeta, const zuFVec* st,
                                          const zuSVec* crop, const u32* rgba, const float* dWSheeta1,
                                          const float* dWSheeta2, u32 sonicBNums, int w_segs, int h_segs,
                                          const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                          int uMode, int vMode, float wRate1, int wCycle1, float wRate2,
                                          int wCycle2, const float* divideSheeta);
EfctGifPacket* EfctWaveSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                             const float* upperR, const float* lowerR, const float* upperH,
                                             const float* lowerH, const float* sSheeta, const zuFVec* st,
                                             const zuSVec* crop, const u32* rgba, const float* dWSheeta1,
                                             const float* dWSheeta2, u32 sonicBNums, int w_segs, int h_segs,
                                             const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                             int sideFadeFlg, int uMode, int vMode, float wRate1, int wCycle1,
                                             float wRate2, int wCycle2, const float* divideSheeta);

EfctGifPacket* EfctScaleDistSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                               const float* upperR, const float* lowerR, const float* upperH,
                                               const float* lowerH, const float* sSheeta, const u32* rgba,
                                               u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                               int texFlg, int topFadeFlg, int bottomFadeFlg, float topScaleDistRate,
                                               float bottomScaleDistRate, float topWaveDistRate,
                                               float bottomWaveDistRate, int topWaveDistFrequency,
                                               int bottomWaveDistFrequency, const float* divideSheeta);
EfctGifPacket* EfctScaleDistSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                  const float* upperR, const float* lowerR, const float* upperH,
                                                  const float* lowerH, const float* sSheeta, const u32* rgba,
                                                  u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                                  int texFlg, int topFadeFlg, int bottomFadeFlg, int sideFadeFlg,
                                                  float topScaleDistRate, float bottomScaleDistRate,
                                                  float topWaveDistRate, float bottomWaveDistRate,
                                                  int topWaveDistFrequency, int bottomWaveDistFrequency,
                                                  const float* divideSheeta);

EfctGifPacket* EfctTwistDistSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                               const float* upperR, const float* lowerR, const float* upperH,
                                               const float* lowerH, const float* sSheeta, const u32* rgba,
                                               const float* topTwistSheeta, const float* bottomTwistSheeta,
                                               u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                               int texFlg, int topFadeFlg, int bottomFadeFlg,
                                               const float* divideSheeta);
EfctGifPacket* EfctTwistDistSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                  const float* upperR, const float* lowerR, const float* upperH,
                                                  const float* lowerH, const float* sSheeta, const u32* rgba,
                                                  const float* topTwistSheeta, const float* bottomTwistSheeta,
                                                  u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                                  int texFlg, int topFadeFlg, int bottomFadeFlg, int sideFadeFlg,
                                                  const float* divideSheeta);

// Ground walls: normal is the local y axis (a wall of positive height
// extends toward -y), at the forward axis (local z). Colours are clamped to
// 0..255 when packed.
EfctGifPacket* EfctGroundSonicPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* at,
                                        const zuFVec* pos, const float* frontH, const float* backH,
                                        const float* frontSheeta, const float* backSheeta, const float* frontOmega,
                                        const float* backOmega, const float* vSheeta, const float* vWide,
                                        const float* wide, const zuFVec* st, const zuSVec* crop,
                                        const EfctColorVector* rgba1, const EfctColorVector* rgba2, u32 sonicBNums,
                                        int w_segs, int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                        int bottomFadeFlg, int uMode, int vMode);
// As EfctGroundSonicPacketSet, the lean along local +z whatever the run.
EfctGifPacket* EfctGroundSonicPacketSet2(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* at,
                                         const zuFVec* pos, const float* frontH, const float* backH,
                                         const float* frontSheeta, const float* backSheeta, const float* frontOmega,
                                         const float* backOmega, const float* vSheeta, const float* vWide,
                                         const float* wide, const zuFVec* st, const zuSVec* crop,
                                         const EfctColorVector* rgba1, const EfctColorVector* rgba2, u32 sonicBNums,
                                         int w_segs, int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                         int bottomFadeFlg, int uMode, int vMode);
// One wall: h_segs + 1 strips of w_segs quads (the last strip reaches
// (h_segs + 1)/h_segs of the height).
void EfctGroundSonicPacketSetMain(sceVif1Packet* pk, const zuMat* mvMat, const zuMat* sv, const zuMat* vc, float hh,
                                  float dhh, float dW, int h_segs, int w_segs, float vSheeta, float vWide,
                                  float sheeta, float dSheeta, float zz, float dzz, const zuFVec* st, float dS1,
                                  float dS2, float t1, float dT1, const EfctColorVector* color,
                                  const EfctColorVector* dColor, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                  int clip_w, int clip_h);
void EfctGroundSonicPacketSetMain2(sceVif1Packet* pk, const zuMat* mvMat, const zuMat* sv, const zuMat* vc, float hh,
                                   float dhh, float dW, int h_segs, int w_segs, float vSheeta, float vWide,
                                   float sheeta, float dSheeta, float zz, float dzz, const zuFVec* st, float dS1,
                                   float dS2, float t1, float dT1, const EfctColorVector* color,
                                   const EfctColorVector* dColor, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                   int clip_w, int clip_h);

// ---- spherical shells ----------------------------------------------------------

// Each particle drawn as the zone of a sphere (or, in the scaled form, of an
// ellipsoid) between two polar angles, as rows of triangle strips.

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

// ---- sphere belts ---------------------------------------------------------------

// The zone of a sphere between the polar angles sGamma and lGamma (radians
// from the local +Y axis), closed about its axis, as beltNums belts of
// beltSegs segments: A+D writes appended inside the GIF tag the caller holds
// open. mvMat is the sphere's local-to-world matrix; st the texture
// rectangle (S across the belts' columns, T from the sGamma edge to the
// lGamma edge), crop the texel region (MINU, MINV, MAXU, MAXV) and rgba the
// colour of every vertex (0x80 = 1.0). texMapMode, sDiff, tDiff and colorMode
// are taken and not applied.
EfctGifPacket* EfctSpherePacketSet1(EfctGifPacket* efctPacket, const zuMat* mvMat, float radius, float sGamma,
                                    float lGamma, int texFlg, u64 texTransTag, int texMapMode, const zuFVec* st,
                                    const zuSVec* crop, int uMode, int vMode, float sDiff, float tDiff, u32 rgba,
                                    int colorMode, int beltNums, int beltSegs);

// ---- particle plates ------------------------------------------------------------

// A grid of w_segs x h_segs cells in the particle's frame, lifted off the
// particle along its normal and bowed across its width by a bump that rises
// from 0 at the edges to `amp` in the middle.

// The plate kernels' argument block; arrays hold one entry per particle.
struct PlatePacketWork {
    EfctGifPacket gifPacket;   // the packet written
    zuFVec** normal;           // plate normal (local Y)
    zuFVec* pos;               // centre in world space
    float* width;              // along local X
    float* height;             // along local Z
    float* radius;             // lift along local Y
    float* amp;                // the bump's height at mid-width
    float* dir;                // turn about Y (radians)
    float* sheeta;             // turn about Z (radians)
    zuFVec* st;                // S at -X and +X (x, z), T at -Z and +Z (y, w)
    zuFVec* right;             // not read by the kernels
    zuSVec* crop;              // texel region: MINU, MINV, MAXU, MAXV
    u32* rgba;
    int w_segs, h_segs;
    u64* texTransTag;
    int texFlg;
    int topFadeFlg, bottomFadeFlg;   // alpha 0 on the +Z, the -Z edge
    int uMode, vMode;
    int ymode;                 // not read by the kernels
};

// The bump: keys (0, 0), (0.5, height), (1, 0) with default tangents, the
// curve 4·height·t·(1 − t); time is not used. Null passes on unchanged.
gKeyControl* EfctParticlePlateRenderCurveKeyCreate(float height, float time);
// A+D writes inside the GIF tag the caller holds open on work's packet.
EfctGifPacket* EfctParticlePlatePacketSet(PlatePacketWork* work, int nums);
// PACKED blocks written straight into work's open scratchpad packet.
EfctGifPacket* EfctParticlePlatePacketSetNew(PlatePacketWork* work, int nums);

// ---- row strips shared by the shell, sphere and plate kernels ---------------------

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

void EfctBasicSonicRenderInit();
void EfctBasicSonicRenderQuit();
// Whether the plain New rings work eight columns at a time where the CPU
// has AVX2 (on after init); the same words either way. Returns the setting.
bool EfctBasicSonicRenderSetWide(bool on);
