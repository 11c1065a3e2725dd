/*
 * Draws discs that show the captured screen bent through them, each an eight-sided triangle fan
 * around a projected point. The public functions differ in how a disc is oriented, and all pass
 * their arrays to discs(), which brackets the batch with the sprite call's begin and end. For each
 * point it works out a view-space centre and two axes, then hands them to fan(), which projects
 * the vertices and writes them in a GIF tag of their own. With texturing off, the same fans are
 * drawn in plain colour.
 */
#include "src/game/efct/efct_basic_distortion_render.h"

#include <bit>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/sys/g_graphics.h"
#include "zu/scene/zu_scene.h"

namespace {

const float F_HALF_SQRT2 = std::bit_cast<float>(0x3F3504F3u);   // 0.70710677

constexpr int RIM_POINTS = 8;
// The plain member's rim is held this many pixels outside the draw area.
constexpr int DRAW_AREA_MARGIN = 10;

// 0x5D is fan (5) plus Gouraud (8), texture (0x10) and blending (0x40); 0x4D lacks only the
// texture bit. The FST bit is clear in both, so texture coordinates come from ST and Q rather than
// UV.
constexpr u64 PRIM_TEXTURED = GsPrimValue(GS_PRIM_TRIFAN, true, true, false, true);
constexpr u64 PRIM_UNTEXTURED = GsPrimValue(GS_PRIM_TRIFAN, true, false, false, true);
static_assert(PRIM_TEXTURED == 0x5D && PRIM_UNTEXTURED == 0x4D);

void ad(EfctGifPacket* pk, u32 reg, u64 value) { sceVif1PkAddGsAD(&pk->packet, reg, value); }

// The plain member's hold of a 12.4 position, the upper bound tried first.
int hold(int v, int lo, int hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

// The captured screen's S and T at a 12.4 window position.
zuFVec sample_at(long x, long y) {
    const zuIVec at = {static_cast<int>(x), static_cast<int>(y), 0, 0};
    zuFVec st = {};
    EfctGetDispSTFromDispPos(&st, &at);
    return st;
}

// Centre plus refraction x (rim - centre), the difference cut toward zero;
// summed wide (a refraction far from 1 takes the difference to the int
// range's end), and wrapped to 32 bits where it is read.
long refracted(int centre, int rim, float refraction) {
    // Refraction 1 samples straight behind the rim, 0 pulls the sample to the centre, and a
    // negative value mirrors it. With centre 1000, rim 1160 and refraction 0.5 the result is 1000
    // + 80 = 1080, 5 pixels out instead of 10.
    return static_cast<long>(centre) + EfctKernelFtoi(refraction * static_cast<float>(static_cast<long>(rim) - centre));
}

// The centre and axes are in view space, size scales both axes, and refraction counts only for a
// textured disc.
struct Disc {
    zuFVec v;
    zuFVec right, up;
    float size, refraction;
    u32 rgba;
};

// One fan: the centre, the eight rim vertices and the first rim vertex again.
void fan(EfctGifPacket* pk, const Disc& d, bool textured, bool plain, u64 tex0) {
    EfctPacketOpenGifTag2(pk);
    if (textured) ad(pk, GS_TEX0_1, tex0);
    ad(pk, GS_PRIM, textured ? PRIM_TEXTURED : PRIM_UNTEXTURED);
    const EfctKernelVertex c = EfctKernelProject(d.v);
    // Alpha is the top byte, so the mask keeps the colour and sets the rim's alpha to 0. Gouraud
    // shading then fades the disc from the centre's alpha to nothing at its edge.
    const u32 rim = d.rgba & 0x00FFFFFFu;
    const auto put = [&](u32 rgba, const EfctKernelVertex& p, const zuFVec& st) {
        // The XYZ2 write is what submits the vertex, so colour, Q and ST must be written before
        // it. The GS divides S and T by Q, hence the products: 0.5 with q 0.25 is stored as 0.125
        // and read back as 0.5.
        ad(pk, GS_RGBAQ, GsRgbaqPacked(rgba, p.q));
        if (textured) ad(pk, GS_ST, GsStValue(st.x * p.q, st.y * p.q));
        ad(pk, GS_XYZ2, EfctKernelXyz(p));
    };
    put(d.rgba, c, textured ? sample_at(c.x, c.y) : zuFVec{});
    const bool holdRim = plain && textured;
    // Pixel bounds in 12.4 units: a left edge at pixel 100 gives 16 * (100 - 10) = 1440.
    const int x0 = 16 * (gGraphicDrawX0() - DRAW_AREA_MARGIN), x1 = 16 * (gGraphicDrawX1() + DRAW_AREA_MARGIN);
    const int y0 = 16 * (gGraphicDrawY0() - DRAW_AREA_MARGIN), y1 = 16 * (gGraphicDrawY1() + DRAW_AREA_MARGIN);
    EfctKernelVertex first = {};
    zuFVec firstSt = {};
    for (int k = 0; k < RIM_POINTS; k++) {
        const zuFVec pt = EfctKernelAxesPoint(d.v, d.right, distortionCosTable[k] * d.size, d.up,
                                              distortionSinTable[k] * d.size);
        EfctKernelVertex p = EfctKernelProject(pt);
        if (holdRim) {
            p.x = hold(p.x, x0, x1);
            p.y = hold(p.y, y0, y1);
        }
        // Sampling uses the position after the hold, so a rim vertex moved to the bounds also
        // refracts from there.
        const zuFVec st = textured ? sample_at(refracted(c.x, p.x, d.refraction), refracted(c.y, p.y, d.refraction))
                                   : zuFVec{};
        // Kept after the hold, so the closing vertex matches the first one exactly.
        if (k == 0) {
            first = p;
            firstSt = st;
        }
        put(rim, p, st);
    }
    // Ten vertices make eight triangles; without this repeat the wedge between the last and first
    // rim points would stay open.
    put(rim, first, firstSt);
    EfctSPadPacketCloseGifTag(pk);
}

EfctGifPacket* discs(EfctGifPacket* pk, const char* kernel, EfctSpriteMode mode, const zuFVec* point,
                     const float* sheeta, zuFVec* const* vel, const float* size, const float* refraction,
                     const u32* rgba, u32 pointNums, const u64* texTransTag, int tex_on) {
    EfctSpriteCall c;
    // On a failed begin no disc is written and the matching end is not called.
    if (!EfctSpriteCallBegin(&c, pk, kernel, true)) return pk;
    const bool plain = mode == EFCT_SPRITE_UNROTATED;
    const bool textured = tex_on != 0;
    const zuMat* vc = zuGetViewClipMatrix();
    for (u32 i = 0; i < pointNums; i++) {
        Disc d;
        d.v = EfctSpriteCallView(c, point[i]);
        // Only the plain member rejects, by its centre against the view volume.
        if (plain && EfctKernelOutside(vc, &d.v)) continue;
        // Relies on the order of the enum: modes below this one never read vel, so the wrappers
        // that pass a null vel must use such modes.
        const zuFVec dir = mode >= EFCT_SPRITE_VEL_X_AXIS_X_ROT ? EfctSpriteViewVel(*c.wv, vel[i]) : zuFVec{};
        zuFVec normal{};
        // A null sheeta means angle 0 for every point. The normal is filled in but not used here.
        EfctSpriteAxes(mode, sheeta ? sheeta[i] : 0.0f, dir, &d.right, &d.up, &normal);
        d.size = size[i];
        // The refraction array, like texTransTag below, is read only when texturing is on.
        d.refraction = textured ? refraction[i] : 0.0f;
        d.rgba = rgba[i];
        fan(pk, d, textured, plain, textured ? *texTransTag : 0);
    }
    EfctSpriteCallEnd(&c);
    return pk;
}

}  // namespace

// Cosine and sine at 45-degree steps, paired by index: entry 1 is (0.7071, 0.7071), halfway from
// right to up.
const float distortionCosTable[8] = {1.0f, F_HALF_SQRT2, 0.0f, -F_HALF_SQRT2, -1.0f, -F_HALF_SQRT2, 0.0f, F_HALF_SQRT2};
const float distortionSinTable[8] = {0.0f, F_HALF_SQRT2, 1.0f, F_HALF_SQRT2, 0.0f, -F_HALF_SQRT2, -1.0f, -F_HALF_SQRT2};

// The one variant that skips points whose centre is outside the view volume and, when textured,
// holds the rim near the draw area.
EfctGifPacket* EfctDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point, const float* size,
                                       const float* refraction, const u32* rgba, u32 pointNums,
                                       const u64* texTransTag, int tex_on) {
    return discs(efctPacket, "EfctDistortionPacketSet", EFCT_SPRITE_UNROTATED, point, nullptr, nullptr, size,
                 refraction, rgba, pointNums, texTransTag, tex_on);
}

EfctGifPacket* EfctViewZRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point, const float* sheeta,
                                               const float* size, const float* refraction, const u32* rgba,
                                               u32 pointNums, const u64* texTransTag, int tex_on) {
    return discs(efctPacket, "EfctViewZRotDistortionPacketSet", EFCT_SPRITE_VIEW_Z_ROT, point, sheeta, nullptr, size,
                 refraction, rgba, pointNums, texTransTag, tex_on);
}

// vel holds one pointer per point, and each is dereferenced for its disc's direction.
EfctGifPacket* EfctVelXAxisXRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point,
                                                   const float* sheeta, zuFVec* const* vel, const float* size,
                                                   const float* refraction, const u32* rgba, u32 pointNums,
                                                   const u64* texTransTag, int tex_on) {
    return discs(efctPacket, "EfctVelXAxisXRotDistortionPacketSet", EFCT_SPRITE_VEL_X_AXIS_X_ROT, point, sheeta, vel,
                 size, refraction, rgba, pointNums, texTransTag, tex_on);
}

// no_tex is passed on as tex_on, so a nonzero value draws textured here too.
EfctGifPacket* EfctVelXAxisZRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point,
                                                   const float* sheeta, zuFVec* const* vel, const float* size,
                                                   const float* refraction, const u32* rgba, u32 pointNums,
                                                   const u64* texTransTag, int no_tex) {
    return discs(efctPacket, "EfctVelXAxisZRotDistortionPacketSet", EFCT_SPRITE_VEL_X_AXIS_Z_ROT, point, sheeta, vel,
                 size, refraction, rgba, pointNums, texTransTag, no_tex);
}

EfctGifPacket* EfctVelZAxisZRotDistortionPacketSet(EfctGifPacket* efctPacket, const zuFVec* point,
                                                   const float* sheeta, zuFVec* const* vel, const float* size,
                                                   const float* refraction, const u32* rgba, u32 pointNums,
                                                   const u64* texTransTag, int tex_on) {
    return discs(efctPacket, "EfctVelZAxisZRotDistortionPacketSet", EFCT_SPRITE_VEL_Z_AXIS_Z_ROT, point, sheeta, vel,
                 size, refraction, rgba, pointNums, texTransTag, tex_on);
}
