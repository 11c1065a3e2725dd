// Sprite kernels: a batch of particles becomes textured, alpha-blended
// triangle fans (a plain quad, or a quartered fan mirroring one quadrant of
// the texture four ways) in a scratchpad effect packet, laid in view space
// along the axes of one of six orientation modes. Sprites leaving the guard
// band are dropped after their CLAMP_1 tag; a rotating quartered fan loses
// only the triangles whose rim leaves it. The overlap kernels draw several
// copies per particle, each with its own texture, region and layout.
//
// Arrays hold pointNums entries (per particle); the overlap kernels' diff,
// crop, st and texTransTag hold one entry per copy, read in one run over the
// call. The caller has written blend, depth and test state; the kernels
// write CLAMP_1 5, TEX1_1 0x61 and PABE 0 first. Every kernel returns the
// packet it was given.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "zu/zu_vector.h"

enum EfctPRAnimRenderType {
    EFCT_P_R_ANIM_RENDER_TYPE_NORMAL = 0,
    EFCT_P_R_ANIM_RENDER_TYPE_QUATER = 1,
    EFCT_P_R_ANIM_RENDER_TYPE_DISTORTION = 2,
};

// The view axis in view space.
extern const zuFVec efct_z_vector;

// The axes of the last particle a velocity or rotating overlap kernel laid
// out; nothing reads them between calls.
struct EfctBasicAnimRenderWork {
    zuFVec right, up, normal;
};
const EfctBasicAnimRenderWork* EfctBasicAnimRenderGetWork();
void EfctBasicAnimRenderInit();
void EfctBasicAnimRenderQuit();

// mode NORMAL draws plain quads, any other quartered fans; quater likewise
// (0 plain). Clamp modes are the GS wrap modes; crop components and modes are
// kept to their fields.
EfctGifPacket* EfctSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, const zuFVec* diff,
                                   const zuSVec* crop, const zuFVec* st, const u32* rgba, u32 pointNums,
                                   EfctPRAnimRenderType mode, int uClampMode, int vClampMode,
                                   const u64* texTransTag);
// The angle quantised to 1/4096 turn.
EfctGifPacket* EfctViewZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, const float* sheeta,
                                           const zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                           const u32* rgba, u32 pointNums, int quater, int uClampMode,
                                           int vClampMode, const u64* texTransTag);
EfctGifPacket* EfctVelXAxisXRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag);
EfctGifPacket* EfctVelXAxisZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag);
EfctGifPacket* EfctVelZAxisZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag);
EfctGifPacket* EfctVelYAxisZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag);

// Overlap kernels: overlapNums[i] copies of particle i (none when 0 or
// less), all in rgba[i]; each copy's diff entry is multiplied by scale[i] in
// place. The caller provides as many per-copy entries as the positive
// counts add up to. The ViewZRot member turns by the exact angle.
EfctGifPacket* EfctOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, const float* scale,
                                          const u32* rgba, const char* overlapNums, zuFVec* diff,
                                          const zuSVec* crop, const zuFVec* st, u32 pointNums, int quater,
                                          int uClampMode, int vClampMode, const u64* texTransTag);
EfctGifPacket* EfctViewZRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                  const float* sheeta, const float* scale, zuFVec* diff,
                                                  const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                                  const char* overlapNums, u32 pointNums, int quater,
                                                  int uClampMode, int vClampMode, const u64* texTransTag);
EfctGifPacket* EfctVelXAxisXRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                      const float* sheeta, zuFVec* const* vels, const float* scale,
                                                      zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                                      const u32* rgba, const char* overlapNums, u32 pointNums,
                                                      int quater, int uClampMode, int vClampMode,
                                                      const u64* texTransTag);
EfctGifPacket* EfctVelXAxisZRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                      const float* sheeta, zuFVec* const* vels, const float* scale,
                                                      zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                                      const u32* rgba, const char* overlapNums, u32 pointNums,
                                                      int quater, int uClampMode, int vClampMode,
                                                      const u64* texTransTag);
EfctGifPacket* EfctVelZAxisZRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                      const float* sheeta, zuFVec* const* vels, const float* scale,
                                                      zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                                      const u32* rgba, const char* overlapNums, u32 pointNums,
                                                      int quater, int uClampMode, int vClampMode,
                                                      const u64* texTransTag);

// Internal to the kernel files: the orientation modes and the axes of one
// particle (view-space velocity direction vel, unused by the first two).
enum EfctSpriteMode {
    EFCT_SPRITE_UNROTATED,
    EFCT_SPRITE_VIEW_Z_ROT,        // table angle
    EFCT_SPRITE_VIEW_Z_ROT_EXACT,  // exact angle (the overlap member)
    EFCT_SPRITE_VEL_X_AXIS_X_ROT,
    EFCT_SPRITE_VEL_X_AXIS_Z_ROT,
    EFCT_SPRITE_VEL_Y_AXIS_Z_ROT,
    EFCT_SPRITE_VEL_Z_AXIS_Z_ROT,
};
void EfctSpriteAxes(EfctSpriteMode mode, float sheeta, const zuFVec& vel, zuFVec* right, zuFVec* up,
                    zuFVec* normal);
// The view direction of world velocity vel (rows 0 to 2 of wv); zero for null.
zuFVec EfctSpriteViewVel(const zuMat& wv, const zuFVec* vel);

// One call of a sprite-family kernel: the scratch copy of the world-view
// matrix and the guard matrix. Begin writes the set-up tag (CLAMP_1 5,
// TEX1_1 0x61, PABE 0) and, with loadGte, loads zu_gte with the view-screen
// matrix; false (nothing written) without a packet or a scratch block.
struct EfctSpriteCall {
    EfctGifPacket* pk;
    zuMat* wv;
    zuMat guard;
};
bool EfctSpriteCallBegin(EfctSpriteCall* call, EfctGifPacket* pk, const char* kernel, bool loadGte);
void EfctSpriteCallEnd(EfctSpriteCall* call);
// world point p (w taken as 1) through the call's world-view copy.
zuFVec EfctSpriteCallView(const EfctSpriteCall& call, const zuFVec& p);
