// Distortion discs: every particle becomes an octagon, one triangle fan
// textured with the captured screen. The centre samples the screen at its
// own place, each rim vertex at its place pulled toward the centre by the
// particle's refraction (1 none, 0 all the centre's pixel, negative
// mirrored); the rim carries alpha 0. Untextured (tex_on 0) the same fans
// are drawn Gouraud-shaded. Only the plain member rejects particles (centre
// outside the view volume) and holds the rim to the draw area widened by 10
// pixels. Arrays hold pointNums entries; texTransTag points at the one TEX0
// value of the capture. Every member returns the packet it was given.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "zu/zu_vector.h"

// cos and sin of k x 45 degrees, k = 0 to 7.
extern const float distortionCosTable[8];
extern const float distortionSinTable[8];

EfctGifPacket* EfctDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point, const float* size,
                                       const float* refraction, const u32* rgba, u32 pointNums,
                                       const u64* texTransTag, int tex_on);
EfctGifPacket* EfctViewZRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point, const float* sheeta,
                                               const float* size, const float* refraction, const u32* rgba,
                                               u32 pointNums, const u64* texTransTag, int tex_on);
EfctGifPacket* EfctVelXAxisXRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point,
                                                   const float* sheeta, zuFVec* const* vel, const float* size,
                                                   const float* refraction, const u32* rgba, u32 pointNums,
                                                   const u64* texTransTag, int tex_on);
// no_tex nonzero draws textured fans, as tex_on does for the others.
EfctGifPacket* EfctVelXAxisZRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point,
                                                   const float* sheeta, zuFVec* const* vel, const float* size,
                                                   const float* refraction, const u32* rgba, u32 pointNums,
                                                   const u64* texTransTag, int no_tex);
EfctGifPacket* EfctVelZAxisZRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point,
                                                   const float* sheeta, zuFVec* const* vel, const float* size,
                                                   const float* refraction, const u32* rgba, u32 pointNums,
                                                   const u64* texTransTag, int tex_on);
