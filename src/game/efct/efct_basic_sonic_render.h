// Sonic boom rings and ground sonic walls.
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
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_key.h"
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

void EfctBasicSonicRenderInit();
void EfctBasicSonicRenderQuit();
