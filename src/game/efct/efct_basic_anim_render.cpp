/*
 * Turns arrays of particle data into textured sprites, written as GS register settings into a GIF
 * packet. The public functions only choose an orientation mode and pass their arrays to sprites,
 * which draws one sprite per particle, or to overlaps, which draws several. Both open a call with
 * EfctSpriteCallBegin, move each point into view space, work out its axes, clip and write it, and
 * close with EfctSpriteCallEnd, which gives back the scratchpad matrix the opening took. Two
 * pieces of state are shared: zu_gte, loaded with the view-screen matrix for projection, and
 * animWork, which keeps the axes last computed in the modes that store them.
 */
#include "src/game/efct/efct_basic_anim_render.h"

#include <cfloat>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_axis.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_spad.h"
#include "zu/scene/zu_scene.h"

// The row steps join their tests with & rather than &&: no branches.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wbitwise-instead-of-logical"
#endif

// The view axis: rotation axis for the view-facing modes, and second factor of the cross products
// that give the velocity modes their other axis.
const zuFVec efct_z_vector = {0.0f, 0.0f, 1.0f, 0.0f};

namespace {

// Holds the axes of the last particle from a velocity or rotated overlap call, and can be read
// through EfctBasicAnimRenderGetWork until the next such call or a reset.
EfctBasicAnimRenderWork animWork;

constexpr u64 SETUP_CLAMP = GsClampValue(GS_WRAP_CLAMP, GS_WRAP_CLAMP, 0, 0, 0, 0);
constexpr u64 SETUP_TEX1 = GsTex1Value(true, 0, 1, 1);
constexpr u64 PRIM_SPRITE = GsPrimValue(GS_PRIM_TRIFAN, false, true, false, true);
// In the GS layout 0x55 is a triangle fan (5) with texturing (0x10) and alpha blending (0x40), and
// 5 is clamping in both directions. 0x61 is a fixed level of detail (1) with linear filtering for
// enlarging (0x20) and reducing (0x40).
static_assert(SETUP_CLAMP == 5 && SETUP_TEX1 == 0x61 && PRIM_SPRITE == 0x55);

// The rim of the quartered fan, from +right through +up, -right, -up back to
// +right, as multiples of the half extents; entry 0 is the centre.
constexpr int FAN_POINTS = 10;
// Read together with FAN_U: entry 2 is (1, 1), the corner at +right +up. Entry 9 repeats entry 1
// to close the ring, so ten vertices make eight triangles.
constexpr signed char FAN_R[FAN_POINTS] = {0, 1, 1, 0, -1, -1, -1, 0, 1, 1};
constexpr signed char FAN_U[FAN_POINTS] = {0, 0, 1, 1, 1, 0, -1, -1, -1, 0};

void ad(EfctGifPacket* pk, u32 reg, u64 value) { sceVif1PkAddGsAD(&pk->packet, reg, value); }

// S and T of a fan point: displaced along right takes st.x, else st.z;
// along up st.y, else st.w.
float fan_s(const zuFVec& st, int k) { return FAN_R[k] ? st.x : st.z; }
float fan_t(const zuFVec& st, int k) { return FAN_U[k] ? st.y : st.w; }

// One sprite to draw: its view position, axes, layout, texture and colour.
struct Sprite {
    // In view space, with w at 1.
    zuFVec v;
    // Read by the rotating forms only; the unrotated ones work along the view's x and y.
    zuFVec right, up;
    // Whole form: x and y lead from the position to the first corner, z and w from there to the
    // opposite corner. Quartered form: z and w are the half extents, and x and y are not read.
    zuFVec diff;
    // Whole form: (x, y) belongs to the first corner and (z, w) to the opposite one. Quartered
    // form: (x, y) belongs to the rim and (z, w) to the centre.
    zuFVec st;
    u32 rgba;
    u64 tex0;
};

// Writes a closed tag of its own, separate from the drawing. The crop's components go in as x, z,
// y, w rather than in storage order, and that order has to be kept.
void clamp_tag(EfctGifPacket* pk, int uClampMode, int vClampMode, const zuSVec& crop) {
    EfctPacketOpenGifTag2(pk);
    ad(pk, GS_CLAMP_1,
       GsClampValue(static_cast<u32>(uClampMode), static_cast<u32>(vClampMode), static_cast<u32>(crop.x),
                    static_cast<u32>(crop.z), static_cast<u32>(crop.y), static_cast<u32>(crop.w)));
    EfctSPadPacketCloseGifTag(pk);
}

// Leaves the tag open for the vertices; draw closes it. Clip tests that reject a whole sprite must
// therefore come before this call.
void open_draw(EfctGifPacket* pk, u64 tex0) {
    // Every drawn sprite projects through a freshly loaded view-screen matrix.
    zu_gte = *zuGetViewScreenMatrix();
    EfctPacketOpenGifTag2(pk);
    ad(pk, GS_TEX0_1, tex0);
    ad(pk, GS_PRIM, PRIM_SPRITE);
}

// The unrotated forms: only two opposite points are laid in view space, the
// rest formed on the screen, all at the depth of the particle.
bool draw_unrotated(const EfctSpriteCall& c, const Sprite& s, bool quater) {
    const zuFVec& v = s.v;
    const zuFVec& d = s.diff;
    const zuFVec& st = s.st;
    EfctGifPacket* pk = c.pk;
    if (!quater) {
        // With v at the origin and diff (-1, -1, 2, 2), a is (-1, -1) and b is (1, 1); the other
        // two corners take their x and y from these on the screen.
        const zuFVec a = {v.x + d.x, v.y + d.y, v.z, 1.0f};
        const zuFVec b = {a.x + d.z, a.y + d.w, v.z, 1.0f};
        // One failing corner drops the whole sprite, and nothing has been written for it yet.
        if (EfctKernelOutside(&c.guard, &a) || EfctKernelOutside(&c.guard, &b)) return false;
        open_draw(pk, s.tex0);
        const EfctKernelVertex pa = EfctKernelProject(a), pb = EfctKernelProject(b);
        // All corners lie at one view depth, so the q of the first serves for all four.
        const float q = pa.q;
        ad(pk, GS_RGBAQ, GsRgbaqPacked(s.rgba, q));
        ad(pk, GS_ST, GsStValue(st.x * q, st.y * q));
        ad(pk, GS_XYZ2, GsXyzValue(pa.x, pa.y, pa.z));
        ad(pk, GS_ST, GsStValue(st.z * q, st.y * q));
        ad(pk, GS_XYZ2, GsXyzValue(pb.x, pa.y, pa.z));
        ad(pk, GS_ST, GsStValue(st.z * q, st.w * q));
        ad(pk, GS_XYZ2, GsXyzValue(pb.x, pb.y, pb.z));
        ad(pk, GS_ST, GsStValue(st.x * q, st.w * q));
        ad(pk, GS_XYZ2, GsXyzValue(pa.x, pb.y, pb.z));
    } else {
        const zuFVec e = {v.x + d.z, v.y + d.w, v.z, 1.0f};
        // Needed for the clip test only: its screen position follows from mirroring e about the
        // centre.
        const zuFVec f = {v.x - d.z, v.y - d.w, v.z, 1.0f};
        if (EfctKernelOutside(&c.guard, &e) || EfctKernelOutside(&c.guard, &f)) return false;
        open_draw(pk, s.tex0);
        const EfctKernelVertex p0 = EfctKernelProject(zuFVec{v.x, v.y, v.z, 1.0f}), pe = EfctKernelProject(e);
        // Half extents in screen units, added to the centre with the signs of the fan tables. With
        // the centre at 1000 and pe.x at 1160, dx is 160 and the -right points land on 840.
        const long dx = static_cast<long>(pe.x) - p0.x, dy = static_cast<long>(pe.y) - p0.y;
        const float q = p0.q;
        ad(pk, GS_RGBAQ, GsRgbaqPacked(s.rgba, q));
        for (int k = 0; k < FAN_POINTS; k++) {
            ad(pk, GS_ST, GsStValue(fan_s(st, k) * q, fan_t(st, k) * q));
            ad(pk, GS_XYZ2, GsXyzValue(static_cast<int>(p0.x + FAN_R[k] * dx), static_cast<int>(p0.y + FAN_U[k] * dy),
                                       p0.z));
        }
    }
    return true;
}

// The write to the XYZ register hands the vertex over with the colour and texture coordinates
// current at that moment, so those two go first. Each vertex brings its own q, since rotated
// corners can differ in depth.
void vertex(EfctGifPacket* pk, u32 rgba, const EfctKernelVertex& p, float s, float t, u32 xyzReg) {
    ad(pk, GS_RGBAQ, GsRgbaqPacked(rgba, p.q));
    ad(pk, GS_ST, GsStValue(s * p.q, t * p.q));
    ad(pk, xyzReg, EfctKernelXyz(p));
}

// The rotating quartered fan's ten vertices: points 1 to 8 projected and
// tested, point 9 repeating point 1 whole, all worked together in plain
// arrays through the view-screen matrix open_draw loaded.
void draw_rotating_fan(const EfctSpriteCall& c, const Sprite& s) {
    constexpr int LANES = 12;   // the ten points and two spare, four at a time
    // Lane k's rim point, as multiples of the half extents; lanes past the
    // first rim point's repeat take it again.
    static constexpr float LANE_R[LANES] = {0, 1, 1, 0, -1, -1, -1, 0, 1, 1, 1, 1};
    static constexpr float LANE_U[LANES] = {0, 0, 1, 1, 1, 0, -1, -1, -1, 0, 0, 0};
    const float dz = s.diff.z, dw = s.diff.w;
    const float sr = s.st.x, sc = s.st.z, tu = s.st.y, tc = s.st.w;
    const float vx0 = s.v.x, vy0 = s.v.y, vz0 = s.v.z;
    const float rx = s.right.x, ry = s.right.y, rz = s.right.z;
    const float ux = s.up.x, uy = s.up.y, uz = s.up.z;
    const zuMat& g = zu_gte;
    const zuMat& m = c.guard;
    const float g00 = g.m[0][0], g01 = g.m[0][1], g02 = g.m[0][2], g03 = g.m[0][3];
    const float g10 = g.m[1][0], g11 = g.m[1][1], g12 = g.m[1][2], g13 = g.m[1][3];
    const float g20 = g.m[2][0], g21 = g.m[2][1], g22 = g.m[2][2], g23 = g.m[2][3];
    const float g30 = g.m[3][0], g31 = g.m[3][1], g32 = g.m[3][2], g33 = g.m[3][3];
    // The guard matrix holds only these terms (EfctKernelGuardMatrix).
    const float m00 = m.m[0][0], m11 = m.m[1][1], m22 = m.m[2][2], m23 = m.m[2][3], m32 = m.m[3][2];
    u32 qw[LANES], sw[LANES], tw[LANES], xw[LANES], yw[LANES], zw[LANES], out[LANES];
    for (int k = 0; k < LANES; k++) {
        // As EfctKernelAxesPoint.
        const float a = LANE_R[k] * dz, b = LANE_U[k] * dw;
        const float x = vx0 + rx * a + ux * b, y = vy0 + ry * a + uy * b, z = vz0 + rz * a + uz * b;
        // As fan_s and fan_t.
        const float ps = LANE_R[k] != 0.0f ? sr : sc, pt = LANE_U[k] != 0.0f ? tu : tc;
        // As EfctKernelProject.
        const float vx = x * g00 + y * g10 + z * g20 + g30;
        const float vy = x * g01 + y * g11 + z * g21 + g31;
        const float vz = x * g02 + y * g12 + z * g22 + g32;
        const float vw = x * g03 + y * g13 + z * g23 + g33;
        const float q = 1.0f / vw;
        qw[k] = std::bit_cast<u32>(q);
        sw[k] = std::bit_cast<u32>(ps * q);
        tw[k] = std::bit_cast<u32>(pt * q);
        // GS coordinates have four fraction bits, hence the factor 16: a screen x of 100.5 becomes
        // 1608.
        xw[k] = EfctKernelXyWord(vx * q * 16.0f);
        yw[k] = EfctKernelXyWord(vy * q * 16.0f);
        zw[k] = EfctKernelZWord(vz * q);
        // As EfctKernelOutside on the guard matrix, without its zero terms
        // and branches: their products made any coordinate that is not
        // finite fail, and so does the first test here.
        const bool finite = (std::fabs(x) <= FLT_MAX) & (std::fabs(y) <= FLT_MAX) & (std::fabs(z) <= FLT_MAX);
        // A point passes when its scaled x, y and z all lie between -w and w, with w taken from
        // the depth alone.
        const float cx = x * m00, cy = y * m11, cz = z * m22 + m32;
        const float w = std::fabs(z * m23);
        out[k] = !(finite & (cx <= w) & (cx >= -w) & (cy <= w) & (cy >= -w) & (cz <= w) & (cz >= -w));
    }
    // Three register writes for each of the ten points, 30 in all. If they cannot be reserved, the
    // sprite is left without vertices, and draw still closes the tag that open_draw started.
    u_int* at = EfctKernelReserve(&c.pk->packet, 3 * FAN_POINTS);
    if (!at) return;
    // A triangle (C, Vk-1, Vk) is kicked only when both its rim points
    // pass; the first three vertices follow the first triangle.
    EfctClipHistory h;
    h.Reset();
    // The centre is not pushed, because draw_rotating has already tested it. Points 1 and 2 go in
    // ahead of the loop, so that vertex 2, which completes the first triangle, sees both.
    h.Push(out[1]);
    h.Push(out[2]);
    for (int k = 0; k < FAN_POINTS; k++) {
        // From here on the history holds points k-1 and k. If only point 4 is outside, vertices 4
        // and 5 are affected and the other six triangles are still drawn.
        if (k >= 3) h.Push(out[k]);
        EfctKernelPutWords(at, s.rgba, qw[k], GS_RGBAQ, 0);
        EfctKernelPutWords(at, sw[k], tw[k], GS_ST, 0);
        // XYZ3 passes the vertex on without drawing, which drops one triangle but keeps the fan
        // going for the next. For vertices 0 and 1 the choice makes no difference, as no triangle
        // is complete yet.
        EfctKernelPutWords(at, xw[k] | yw[k] << 16, zw[k], h.AnyOut(2) ? GS_XYZ3 : GS_XYZ2, 0);
    }
}

// The rotating forms: every point laid along the particle's axes and
// projected on its own.
bool draw_rotating(const EfctSpriteCall& c, const Sprite& s, bool quater) {
    const zuFVec& d = s.diff;
    const zuFVec& st = s.st;
    EfctGifPacket* pk = c.pk;
    if (!quater) {
        // The corners run p0, p3, p1, p2 around the sprite, with p1 opposite p0; the numbers are
        // not the drawing order. The last three are measured from p0, not from the sprite's
        // position.
        const zuFVec p0 = EfctKernelAxesPoint(s.v, s.right, d.x, s.up, d.y);
        const zuFVec p3 = EfctKernelAxesPoint(p0, s.right, d.z, s.up, 0.0f);
        const zuFVec p1 = EfctKernelAxesPoint(p0, s.right, d.z, s.up, d.w);
        const zuFVec p2 = EfctKernelAxesPoint(p0, s.right, 0.0f, s.up, d.w);
        // All four corners are tested before the tag is opened, so a rejected sprite returns false
        // with nothing left to close.
        for (const zuFVec* p : {&p0, &p3, &p1, &p2})
            if (EfctKernelOutside(&c.guard, p)) return false;
        open_draw(pk, s.tex0);
        vertex(pk, s.rgba, EfctKernelProject(p0), st.x, st.y, GS_XYZ2);
        vertex(pk, s.rgba, EfctKernelProject(p3), st.z, st.y, GS_XYZ2);
        vertex(pk, s.rgba, EfctKernelProject(p1), st.z, st.w, GS_XYZ2);
        vertex(pk, s.rgba, EfctKernelProject(p2), st.x, st.w, GS_XYZ2);
        return true;
    }
    const zuFVec centre = {s.v.x, s.v.y, s.v.z, 1.0f};
    // Only the centre can reject the whole sprite. Rim points are tested triangle by triangle in
    // draw_rotating_fan, so a sprite that is partly outside keeps the triangles that pass.
    if (EfctKernelOutside(&c.guard, &centre)) return false;
    open_draw(pk, s.tex0);
    draw_rotating_fan(c, s);
    return true;
}

// The false result means no tag was opened, so closing depends on it.
void draw(const EfctSpriteCall& c, const Sprite& s, bool rotating, bool quater) {
    if (rotating ? draw_rotating(c, s, quater) : draw_unrotated(c, s, quater)) EfctSPadPacketCloseGifTag(c.pk);
}

// Relies on the order of the enum: any mode placed at or after EFCT_SPRITE_VEL_X_AXIS_X_ROT is
// treated as velocity-driven and has its vel array read.
bool velocity_mode(EfctSpriteMode mode) { return mode >= EFCT_SPRITE_VEL_X_AXIS_X_ROT; }

// The axes of particle i; the velocity modes and the overlap kernels keep
// them in the module vectors.
void particle_axes(const EfctSpriteCall& c, EfctSpriteMode mode, bool keep, const float* sheeta,
                   zuFVec* const* vel, u32 i, Sprite* s) {
    const zuFVec dir = velocity_mode(mode) ? EfctSpriteViewVel(*c.wv, vel[i]) : zuFVec{};
    // Without an angle array every particle gets angle 0.
    const float theta = sheeta ? sheeta[i] : 0.0f;
    // EfctSpriteAxes leaves the normal alone in some modes, so animWork.normal can still be the
    // one from an earlier particle or call. Without keep the normal is thrown away.
    if (keep) {
        EfctSpriteAxes(mode, theta, dir, &animWork.right, &animWork.up, &animWork.normal);
        s->right = animWork.right;
        s->up = animWork.up;
    } else {
        zuFVec normal{};
        EfctSpriteAxes(mode, theta, dir, &s->right, &s->up, &normal);
    }
}

// The six sprite kernels.
EfctGifPacket* sprites(EfctGifPacket* pk, const char* kernel, EfctSpriteMode mode, const zuFVec* point,
                       const float* sheeta, zuFVec* const* vel, const zuFVec* diff, const zuSVec* crop,
                       const zuFVec* st, const u32* rgba, u32 pointNums, bool quater, int uClampMode, int vClampMode,
                       const u64* texTransTag) {
    EfctSpriteCall c;
    const bool vmode = velocity_mode(mode);
    // A null packet or a refused scratchpad block returns the packet untouched, without a matching
    // end call.
    if (!EfctSpriteCallBegin(&c, pk, kernel, vmode)) return pk;
    for (u32 i = 0; i < pointNums; i++) {
        // Written before the clip test, so a sprite that is then rejected still leaves its clamp
        // setting in the packet.
        clamp_tag(pk, uClampMode, vClampMode, crop[i]);
        Sprite s;
        s.v = EfctSpriteCallView(c, point[i]);
        particle_axes(c, mode, vmode, sheeta, vel, i, &s);
        s.diff = diff[i];
        s.st = st[i];
        s.rgba = rgba[i];
        s.tex0 = texTransTag[i];
        draw(c, s, mode != EFCT_SPRITE_UNROTATED, quater);
    }
    EfctSpriteCallEnd(&c);
    return pk;
}

// The five overlap kernels: copies of particle i take the per-copy entries
// after those of the particles before it.
EfctGifPacket* overlaps(EfctGifPacket* pk, const char* kernel, EfctSpriteMode mode, const zuFVec* point,
                        const float* sheeta, zuFVec* const* vel, const float* scale, zuFVec* diff,
                        const zuSVec* crop, const zuFVec* st, const u32* rgba, const char* overlapNums,
                        u32 pointNums, bool quater, int uClampMode, int vClampMode, const u64* texTransTag) {
    EfctSpriteCall c;
    if (!EfctSpriteCallBegin(&c, pk, kernel, true)) return pk;
    const bool rotating = mode != EFCT_SPRITE_UNROTATED;
    // Runs on across particles as the index into the per-copy arrays. With copy counts 2, 0 and 3,
    // the first particle uses entries 0 and 1 and the third uses entries 2 to 4.
    u32 count = 0;
    for (u32 i = 0; i < pointNums; i++) {
        Sprite s;
        s.v = EfctSpriteCallView(c, point[i]);
        // The unrotated form does not read the axes, so neither they nor animWork are touched for
        // it.
        if (rotating) particle_axes(c, mode, true, sheeta, vel, i, &s);
        s.rgba = rgba[i];
        // The cast makes the count signed whatever plain char is. A negative count draws nothing
        // and does not advance the index.
        const int copies = static_cast<signed char>(overlapNums[i]);
        for (int j = 0; j < copies; j++, count++) {
            clamp_tag(pk, uClampMode, vClampMode, crop[count]);
            // A reference, so the scaled value is written back into the caller's array. The array
            // has to be refilled before another call: an extent of 3 with scale 2 becomes 6, and
            // would become 12 the next time.
            zuFVec& d = diff[count];
            d = zuFVec{d.x * scale[i], d.y * scale[i], d.z * scale[i], d.w * scale[i]};
            s.diff = d;
            s.st = st[count];
            s.tex0 = texTransTag[count];
            draw(c, s, rotating, quater);
        }
    }
    EfctSpriteCallEnd(&c);
    return pk;
}

}  // namespace

void EfctBasicAnimRenderInit() { animWork = EfctBasicAnimRenderWork{}; }
void EfctBasicAnimRenderQuit() { EfctBasicAnimRenderInit(); }
const EfctBasicAnimRenderWork* EfctBasicAnimRenderGetWork() { return &animWork; }

// Prepares what all sprites of a call share: the world-view matrix on the scratchpad, the guard
// matrix for clipping and the common GS settings. After true, EfctSpriteCallEnd must follow; after
// false nothing was pushed, and calling it would pop a block belonging to someone else.
bool EfctSpriteCallBegin(EfctSpriteCall* call, EfctGifPacket* pk, const char* kernel, bool loadGte) {
    if (!pk) return false;
    const zuMat* vc = zuGetViewClipMatrix();
    call->pk = pk;
    call->wv = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), kernel));
    if (!call->wv) return false;
    *call->wv = *zuGetWorldViewMatrix();
    EfctKernelGuardMatrix(&call->guard, vc);
    // open_draw loads the same matrix again for each sprite it opens, so this load shows only in
    // what zu_gte holds when no sprite gets drawn.
    if (loadGte) zu_gte = *zuGetViewScreenMatrix();
    EfctPacketOpenGifTag2(pk);
    // Only a starting value: clamp_tag replaces it before each sprite. The filter and PABE
    // settings stay for the whole call.
    ad(pk, GS_CLAMP_1, SETUP_CLAMP);
    ad(pk, GS_TEX1_1, SETUP_TEX1);
    ad(pk, GS_PABE, 0);
    EfctSPadPacketCloseGifTag(pk);
    return true;
}

// Pops the block on top of the scratchpad, so anything pushed after the begin call has to be
// popped before this.
void EfctSpriteCallEnd(EfctSpriteCall*) { EfctPopSPad(); }

// The point is a row vector multiplied from the left, so the translation is row 3 of the matrix; w
// is set to 1 and not computed.
zuFVec EfctSpriteCallView(const EfctSpriteCall& call, const zuFVec& p) {
    const zuMat& m = *call.wv;
    zuFVec v;
    v.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    v.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    v.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    v.w = 1.0f;
    return v;
}

// A direction, so the translation row is left out and w is 0. A null velocity gives the zero
// vector.
zuFVec EfctSpriteViewVel(const zuMat& wv, const zuFVec* vel) {
    if (!vel) return zuFVec{};
    const zuFVec& d = *vel;
    return zuFVec{d.x * wv.m[0][0] + d.y * wv.m[1][0] + d.z * wv.m[2][0],
                  d.x * wv.m[0][1] + d.y * wv.m[1][1] + d.z * wv.m[2][1],
                  d.x * wv.m[0][2] + d.y * wv.m[1][2] + d.z * wv.m[2][2], 0.0f};
}

// Always writes right and up, but normal only in the three velocity modes that turn about z. The
// caller must not expect a fresh normal from the others.
void EfctSpriteAxes(EfctSpriteMode mode, float sheeta, const zuFVec& vel, zuFVec* right, zuFVec* up,
                    zuFVec* normal) {
    const zuFVec& z = efct_z_vector;
    const zuFVec d = EfctKernelNormalize(vel);
    switch (mode) {
    case EFCT_SPRITE_UNROTATED:
        *right = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
        *up = zuFVec{0.0f, 1.0f, 0.0f, 0.0f};
        break;
    // The two view modes differ only in the helper they call; both helpers take up before right.
    case EFCT_SPRITE_VIEW_Z_ROT: EfctSetRotateUpAndRightFast(up, right, &z, sheeta); break;
    case EFCT_SPRITE_VIEW_Z_ROT_EXACT: EfctSetRotateUpAndRight(up, right, &z, sheeta); break;
    // Right follows the velocity, and only up is turned, about right, so the sprite rolls around
    // its line of travel.
    case EFCT_SPRITE_VEL_X_AXIS_X_ROT:
        *right = d;
        *up = EfctKernelNormalize(EfctKernelCross(*right, z));
        EfctRotateVector(up, up, right, sheeta);
        break;
    // For a velocity along +x, right is (1, 0, 0), up (0, -1, 0) and normal (0, 0, 1). Both axes
    // are then turned about the normal by the same angle, which spins the sprite within its plane
    // and keeps them perpendicular.
    case EFCT_SPRITE_VEL_X_AXIS_Z_ROT:
        *right = d;
        *up = EfctKernelNormalize(EfctKernelCross(*right, z));
        *normal = EfctKernelNormalize(EfctKernelCross(*up, *right));
        EfctRotateVector(up, up, normal, sheeta);
        EfctRotateVector(right, right, normal, sheeta);
        break;
    // As the mode before, but up follows the velocity: for +y, right is (1, 0, 0) and normal (0,
    // 0, -1).
    case EFCT_SPRITE_VEL_Y_AXIS_Z_ROT:
        *up = d;
        *right = EfctKernelNormalize(EfctKernelCross(*up, z));
        *normal = EfctKernelNormalize(EfctKernelCross(*up, *right));
        EfctRotateVector(up, up, normal, sheeta);
        EfctRotateVector(right, right, normal, sheeta);
        break;
    // The velocity becomes the normal, so the sprite lies across its direction of travel.
    case EFCT_SPRITE_VEL_Z_AXIS_Z_ROT:
        *normal = d;
        *right = zuFVec{};
        EfctNormalToRight(normal, right);
        // Turned before up is formed, so up takes the angle over through the cross product and
        // needs no turn of its own.
        EfctRotateVector(right, right, normal, sheeta);
        *up = EfctKernelNormalize(EfctKernelCross(*right, *normal));
        break;
    }
}

// Any mode other than the normal one selects the quartered form; the other entry points take a
// plain flag for it.
EfctGifPacket* EfctSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, const zuFVec* diff,
                                   const zuSVec* crop, const zuFVec* st, const u32* rgba, u32 pointNums,
                                   EfctPRAnimRenderType mode, int uClampMode, int vClampMode,
                                   const u64* texTransTag) {
    return sprites(efctGifPacket, "EfctSpritePacketSet", EFCT_SPRITE_UNROTATED, point, nullptr, nullptr, diff, crop,
                   st, rgba, pointNums, mode != EFCT_P_R_ANIM_RENDER_TYPE_NORMAL, uClampMode, vClampMode,
                   texTransTag);
}

// Uses the fast rotation helper, while the overlap counterpart uses the exact one, so the two may
// differ slightly for the same angle.
EfctGifPacket* EfctViewZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, const float* sheeta,
                                           const zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                           const u32* rgba, u32 pointNums, int quater, int uClampMode,
                                           int vClampMode, const u64* texTransTag) {
    return sprites(efctGifPacket, "EfctViewZRotSpritePacketSet", EFCT_SPRITE_VIEW_Z_ROT, point, sheeta, nullptr, diff,
                   crop, st, rgba, pointNums, quater != 0, uClampMode, vClampMode, texTransTag);
}

EfctGifPacket* EfctVelXAxisXRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag) {
    return sprites(efctGifPacket, "EfctVelXAxisXRotSpritePacketSet", EFCT_SPRITE_VEL_X_AXIS_X_ROT, point, sheeta, vel,
                   diff, crop, st, rgba, pointNums, quater != 0, uClampMode, vClampMode, texTransTag);
}

EfctGifPacket* EfctVelXAxisZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag) {
    return sprites(efctGifPacket, "EfctVelXAxisZRotSpritePacketSet", EFCT_SPRITE_VEL_X_AXIS_Z_ROT, point, sheeta, vel,
                   diff, crop, st, rgba, pointNums, quater != 0, uClampMode, vClampMode, texTransTag);
}

EfctGifPacket* EfctVelZAxisZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag) {
    return sprites(efctGifPacket, "EfctVelZAxisZRotSpritePacketSet", EFCT_SPRITE_VEL_Z_AXIS_Z_ROT, point, sheeta, vel,
                   diff, crop, st, rgba, pointNums, quater != 0, uClampMode, vClampMode, texTransTag);
}

EfctGifPacket* EfctVelYAxisZRotSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                               const float* sheeta, zuFVec* const* vel, const zuFVec* diff,
                                               const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                               u32 pointNums, int quater, int uClampMode, int vClampMode,
                                               const u64* texTransTag) {
    return sprites(efctGifPacket, "EfctVelYAxisZRotSpritePacketSet", EFCT_SPRITE_VEL_Y_AXIS_Z_ROT, point, sheeta, vel,
                   diff, crop, st, rgba, pointNums, quater != 0, uClampMode, vClampMode, texTransTag);
}

// The parameters come in another order than in the rotated overlap functions: scale, rgba and
// overlapNums stand before diff. As in those, diff is scaled in place.
EfctGifPacket* EfctOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, const float* scale,
                                          const u32* rgba, const char* overlapNums, zuFVec* diff,
                                          const zuSVec* crop, const zuFVec* st, u32 pointNums, int quater,
                                          int uClampMode, int vClampMode, const u64* texTransTag) {
    return overlaps(efctGifPacket, "EfctOverlapSpritePacketSet", EFCT_SPRITE_UNROTATED, point, nullptr, nullptr, scale,
                    diff, crop, st, rgba, overlapNums, pointNums, quater != 0, uClampMode, vClampMode, texTransTag);
}

// The exact rotation is computed once per particle and shared by all its copies, which differ in
// extent, crop and texture.
EfctGifPacket* EfctViewZRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                  const float* sheeta, const float* scale, zuFVec* diff,
                                                  const zuSVec* crop, const zuFVec* st, const u32* rgba,
                                                  const char* overlapNums, u32 pointNums, int quater,
                                                  int uClampMode, int vClampMode, const u64* texTransTag) {
    return overlaps(efctGifPacket, "EfctViewZRotOverlapSpritePacketSet", EFCT_SPRITE_VIEW_Z_ROT_EXACT, point, sheeta,
                    nullptr, scale, diff, crop, st, rgba, overlapNums, pointNums, quater != 0, uClampMode, vClampMode,
                    texTransTag);
}

EfctGifPacket* EfctVelXAxisXRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                      const float* sheeta, zuFVec* const* vels, const float* scale,
                                                      zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                                      const u32* rgba, const char* overlapNums, u32 pointNums,
                                                      int quater, int uClampMode, int vClampMode,
                                                      const u64* texTransTag) {
    return overlaps(efctGifPacket, "EfctVelXAxisXRotOverlapSpritePacketSet", EFCT_SPRITE_VEL_X_AXIS_X_ROT, point,
                    sheeta, vels, scale, diff, crop, st, rgba, overlapNums, pointNums, quater != 0, uClampMode,
                    vClampMode, texTransTag);
}

EfctGifPacket* EfctVelXAxisZRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                      const float* sheeta, zuFVec* const* vels, const float* scale,
                                                      zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                                      const u32* rgba, const char* overlapNums, u32 pointNums,
                                                      int quater, int uClampMode, int vClampMode,
                                                      const u64* texTransTag) {
    return overlaps(efctGifPacket, "EfctVelXAxisZRotOverlapSpritePacketSet", EFCT_SPRITE_VEL_X_AXIS_Z_ROT, point,
                    sheeta, vels, scale, diff, crop, st, rgba, overlapNums, pointNums, quater != 0, uClampMode,
                    vClampMode, texTransTag);
}

EfctGifPacket* EfctVelZAxisZRotOverlapSpritePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point,
                                                      const float* sheeta, zuFVec* const* vels, const float* scale,
                                                      zuFVec* diff, const zuSVec* crop, const zuFVec* st,
                                                      const u32* rgba, const char* overlapNums, u32 pointNums,
                                                      int quater, int uClampMode, int vClampMode,
                                                      const u64* texTransTag) {
    return overlaps(efctGifPacket, "EfctVelZAxisZRotOverlapSpritePacketSet", EFCT_SPRITE_VEL_Z_AXIS_Z_ROT, point,
                    sheeta, vels, scale, diff, crop, st, rgba, overlapNums, pointNums, quater != 0, uClampMode,
                    vClampMode, texTransTag);
}
