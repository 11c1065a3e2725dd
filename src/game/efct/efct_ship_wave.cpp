/*
 * Makes wave marks around an ellipse fitted to a ship's length and width and draws them spreading
 * outward and fading. Two modes share one table: single marks placed at random and timed one by
 * one, or a ring of 30 under one timer. An update measures the ship's move since the last one,
 * makes marks when the interval is over, then carries and ages them; rendering reads the result.
 * Start records the position and heading that the first move is measured from. The ship-wave
 * control is a magic control that joins the pre-shadow drawing list when it starts.
 */
#include "src/game/efct/efct_ship_wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/efct/efct_shipwave_epu.h"
#include "src/game/g_draw.h"
#include "src/game/g_map_sky.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_main.h"
#include "src/sys/s_tex_load.h"
#include "zu/misc/zu_fmath.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/sys/zu_system.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr float TINY = 0.000005f;
// A move at or above this speed counts as a jump: the marks are not carried along and the time to
// the next emission stands still. 3 units in a step of 0.05 give 60, a jump.
constexpr float JUMP_SPEED = 50.0f;
constexpr float PI = 3.1415925f;
// A ring is two arcs of 15 marks: 7 mirrored steps on either side of a middle mark.
constexpr int RING_HALF = 15;
constexpr int RING_STEPS = 7;
// Triangle fan and strip, Gouraud, textured (STQ), blended.
constexpr u_int PRIM_FAN = 0x5D;
constexpr u_int PRIM_STRIP = 0x5C;
constexpr u_long ALPHA_BLEND = 0x44;
constexpr u_long TEST_NO_ALPHA_GEQUAL = 0x58002;
constexpr u_long TEX1_BILINEAR = 0x61;
// Six vertices of three 16-byte register writes make 288 bytes; the other 128 leave room for the
// mark's own PRIM, CLAMP and texture writes.
constexpr int MARK_BYTES = 6 * 3 * 16 + 0x80;
constexpr int MARKS_PER_PACKET = 256;
// Each arc puts 14 pairs and a last segment of four vertices, so two arcs give 56 + 8 vertices of
// three writes each.
constexpr int RING_BYTES = (56 + 8) * 3 * 16 + 0x100;

EfctShipWaveWork* sw(EfctHeader* h) { return reinterpret_cast<EfctShipWaveWork*>(h); }

// Heading from the frame's row 1, measured from the z axis towards x, plus the offset in degrees
// turned into radians. The frame is updated first so that the matrix belongs to the present pose.
float _efctShipWaveGetAngle(EfctHeader* h) {
    EfctFrameUpdate(h->frame);
    const zuMat* m = EfctFrameGetLTM(h->frame);
    const auto* d = sw(h)->initData;
    // A row with no part across the sea (an upright frame) gives heading 0
    // rather than the 0/0 of the fast arc tangent.
    const float x = m->m[1][0], z = m->m[1][2];
    const float base = x == 0.0f && z == 0.0f ? 0.0f : zuAtan2fFast(x, z);
    return zuNormalizeRadian(base + d->offsetAngle * PI / 180.0f);
}

// Height is dropped so that the ship's bobbing counts neither as speed nor as a shift of the
// marks, whose height is set when they age.
zuFVec ship_pos(EfctHeader* h) {
    zuFVec p{};
    EfctBasicGetWorldPos(h, &p);
    p.y = 0.0f;
    return p;
}

int used_nums(const EfctShipWaveWork* w) { return std::min<int>(w->initData->maxNum, w->shipWaveObjMax); }

// R·v, the rotation about y by the heading.
zuFVec turn(const zuMat& R, float x, float z) {
    const zuFVec v{x, 0.0f, z, 0.0f};
    zuFVec o{};
    zuVu0ApplyMatrixXYZ0(&o, &R, &v);
    o.w = 0.0f;
    return o;
}

zuFVec normalised(zuFVec v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l > 0.0f) {
        v.x /= l;
        v.y /= l;
        v.z /= l;
    }
    v.w = 0.0f;
    return v;
}

zuFVec plus(const zuFVec& a, const zuFVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

zuMat heading_matrix(float rotate) {
    zuMat R{};
    for (int i = 0; i < 4; i++) R.m[i][i] = 1.0f;
    sceVu0RotMatrixY(R.m, R.m, rotate);
    return R;
}

// Creation leaves both values at zero, so the first emission is due at the first update that adds
// time.
void next_emission(EfctShipWaveWork* w) {
    w->time = 0.0f;
    w->createTime = w->initData->cleateTime + RandF(w->initData->flexibleTime);
}

void _efctShipWaveUpdateSingle(EfctShipWaveWork* w, const zuFVec& diff) {
    const EfctShipWaveInitData* d = w->initData;
    const float g = 0.0f + d->offsetHeight + w->sea_height;
    for (int i = 0; i < used_nums(w); i++) {
        EfctShipWaveObj& o = w->shipWaveObj[i];
        if (!o.flg) continue;
        o.timer += w->dt;
        o.pos = plus(o.pos, diff);
        // Rewritten at every update, so a changed sea height reaches marks already on the water.
        o.pos.y = g;
        if (o.timer > d->lifeTime) o.flg = 0;
    }
}

// The ring lives and ends by allWaveTimer and allWaveFlg; the marks' own flg is not used in this
// mode.
void _efctShipWaveUpdateAll(EfctShipWaveWork* w, const zuFVec& diff) {
    const EfctShipWaveInitData* d = w->initData;
    const float g = 0.0f + d->offsetHeight + w->sea_height;
    if (!w->allWaveFlg) return;
    w->allWaveTimer += w->dt;
    for (int i = 0; i < EFCT_SHIP_WAVE_RING_NUMS; i++) {
        EfctShipWaveObj& o = w->shipWaveObj[i];
        o.timer = w->allWaveTimer;
        o.pos = plus(o.pos, diff);
        o.pos.y = g;
    }
    if (w->allWaveTimer > d->lifeTime) w->allWaveFlg = 0;
}

// Marks travel with the ship and age by the frame step (dt).
void age(EfctShipWaveWork* w, const zuFVec& diff) {
    if (w->mode == 0)
        _efctShipWaveUpdateSingle(w, diff);
    else
        _efctShipWaveUpdateAll(w, diff);
}

void free_all(EfctShipWaveWork* w) {
    for (int i = 0; i < w->shipWaveObjMax; i++) w->shipWaveObj[i].flg = 0;
}

// ---- Drawing --------------------------------------------------------------------

// One projected vertex and whether it leaves the clip volume.
struct Projected {
    u_long st, rgbaq, xyzf;
    bool out;
};

Projected project(const zuFVec& world, float s, float t, const zuFVec& rgba, float alpha) {
    const zuMat24& vs = *zuGetViewScreenMatrix24();
    zuFVec v{};
    const zuFVec p{world.x, world.y, world.z, 1.0f};
    zuVu0ApplyMatrixXYZ1(&v, zuGetWorldViewMatrix(), &p);
    // Depth becomes w for the divide, and q, its reciprocal, is set to 0 for a point at depth zero
    // to avoid dividing by it.
    v.w = v.z;
    Projected r{};
    r.out = EfctKernelOutside24(*EfctClipMat24(), v);
    const float q = v.w != 0.0f ? 1.0f / v.w : 0.0f;
    const float sx = vs.d[1][0] + vs.d[0][0] * v.x * q;
    const float sy = vs.d[1][1] + vs.d[0][1] * v.y * q;
    const float sz = vs.d[1][2] + vs.d[0][2] * q;
    // The GS interpolates S, T and Q and divides per pixel, so the coordinates are multiplied by q
    // here to keep the texture in perspective.
    r.st = GsStValue(s * q, t * q);
    auto byte = [](float c) { return static_cast<uint32_t>(std::clamp(c * 255.0f, 0.0f, 255.0f)); };
    r.rgbaq = GsRgbaqValue(byte(rgba.x), byte(rgba.y), byte(rgba.z), byte(alpha), q);
    // Screen positions are fixed point with four fraction bits, so 100.5 becomes 1608; depth is
    // cut to 24 bits.
    r.xyzf = GsXyzValue(EfctKernelFtoi(sx * 16.0f), EfctKernelFtoi(sy * 16.0f), EfctKernelFtou(sz) & 0xFFFFFFu);
    return r;
}

// The XYZF write comes last because it takes up the ST and RGBAQ set before it. XYZF2 also draws
// once the primitive has enough vertices, while XYZF3 just enters the vertex.
void put(sceVif1Packet* pk, const Projected& v, bool kick) {
    sceVif1PkAddGsAD(pk, GS_ST, v.st);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, v.rgbaq);
    sceVif1PkAddGsAD(pk, kick ? GS_XYZF2 : GS_XYZF3, v.xyzf);
}

struct AnimRenderParam {
    zuFVec pos, vVec, tVec1, tVec2;
    zuFVec st;     // s0, t0, s1, t1
    zuFVec rgba;   // 0 to 1
};

zuFVec axpy(const zuFVec& p, const zuFVec& a, float k) { return {p.x + a.x * k, p.y + a.y * k, p.z + a.z * k, p.w}; }

// One mark: a fan of six vertices, dropped whole when any leaves the clip volume.
void DrawShipWave(sceVif1Packet* pk, const AnimRenderParam& a) {
    const float s0 = a.st.x, t0 = a.st.y, s1 = a.st.z, t1 = a.st.w, tm = (t0 + t1) / 2.0f;
    // A narrow edge at the ellipse and a wider one further out, with the outer middle pushed to
    // 1.2. With widenRatio 10 at half its life, tVec1 is 3 long and tVec2 3.5, so the half widths
    // are 6.5 and 10.
    const zuFVec pts[6] = {
        a.pos,
        axpy(axpy(a.pos, a.tVec1, 1.0f), a.tVec2, 1.0f),
        axpy(axpy(axpy(a.pos, a.vVec, 1.0f), a.tVec1, 1.0f), a.tVec2, 2.0f),
        axpy(a.pos, a.vVec, 1.2f),
        axpy(axpy(axpy(a.pos, a.vVec, 1.0f), a.tVec1, -1.0f), a.tVec2, -2.0f),
        axpy(axpy(a.pos, a.tVec1, -1.0f), a.tVec2, -1.0f),
    };
    const float ss[6] = {s1, s1, s0, s0, s0, s1}, ts[6] = {tm, t1, t1, tm, t0, t0};
    Projected v[6];
    for (int i = 0; i < 6; i++) {
        // The first vertex alone carries alpha, so the mark fades from there to nothing at its
        // rim.
        v[i] = project(pts[i], ss[i], ts[i], a.rgba, i == 0 ? a.rgba.w : 0.0f);
        if (v[i].out) return;
    }
    // Nothing is written before this point, so a dropped mark leaves no partial fan. Writing PRIM
    // also starts a fresh vertex queue, so the first two kicks draw nothing.
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_FAN);
    for (const Projected& p : v) put(pk, p, true);
}

// One arc of the ring: marks from `first` stepping by `dir` (14 marks, then
// the last segment between the 15th and 14th) as one run of the strip.
void ring_arc(sceVif1Packet* pk, const EfctShipWaveWork* w, const AnimRenderParam& a, float grow, int first, int dir) {
    const float s0 = a.st.x, t0 = a.st.y, s1 = a.st.z, t1 = a.st.w;
    auto vertex_pair = [&](int i, Projected out[2]) {
        const EfctShipWaveObj& o = w->shipWaveObj[i];
        const int k = i < RING_HALF ? 14 - i : 29 - i;
        const float t = t0 + (t1 - t0) * static_cast<float>(k) / 14.0f;
        // The end marks of each arc are transparent, so the arcs fade out where they stop at the
        // ship's sides.
        const bool rim = i == 0 || i == 14 || i == 15 || i == 29;
        out[0] = project(o.pos, s1, t, a.rgba, rim ? 0.0f : a.rgba.w);
        out[1] = project(axpy(o.pos, o.vel, grow), s0, t, a.rgba, 0.0f);
    };
    EfctClipHistory h;
    h.Reset();
    for (int n = 0; n < RING_HALF - 1; n++) {
        Projected v[2];
        vertex_pair(first + dir * n, v);
        for (int e = 0; e < 2; e++) {
            h.Push(v[e].out);
            // The first pair only opens the run; later vertices kick unless
            // they or either of the two before them is outside.
            put(pk, v[e], n > 0 && !h.AnyOut(3));
        }
    }
    // The last segment: the end mark's pair without kicks, then the pair
    // before it again, kept only when all four are inside.
    Projected e[2], b[2];
    vertex_pair(first + dir * (RING_HALF - 1), e);
    vertex_pair(first + dir * (RING_HALF - 2), b);
    if (e[0].out || e[1].out || b[0].out || b[1].out) return;
    put(pk, e[0], false);
    put(pk, e[1], false);
    put(pk, b[0], true);
    put(pk, b[1], true);
}

void DrawShipWaveAll(sceVif1Packet* pk, const EfctShipWaveWork* w, const AnimRenderParam& a, float grow) {
    // One PRIM serves both arcs: the two vertices without kicks at the head of each arc keep the
    // strip from running across from one to the other.
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_STRIP);
    ring_arc(pk, w, a, grow, 0, 1);
    ring_arc(pk, w, a, grow, EFCT_SHIP_WAVE_RING_NUMS - 1, -1);
}

// The texture rectangle at time t, and the texture's registers.
void set_texture(sceVif1Packet* pk, EfctCtrl2DObj* obj, float t, zuFVec* st, u_long tex0) {
    zuFVec diff{};
    zuSVec crop{};
    *st = {0.0f, 0.0f, 1.0f, 1.0f};
    if (obj) EfctCtrl2DGetSTAnimData2(obj, 0, t, -1, 0.0f, 0.0f, st, &diff, &crop);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, gDrawRegClampTo(crop.x, crop.z, crop.y, crop.w));
    // Without texture data the TEX0 write becomes a harmless one.
    if (tex0)
        sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
    else
        sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
}

}  // namespace

// Colour at age t: keyed colours are stored as 0 to 255 and scaled to 0 to 1, and without usable
// keys the sky's colour is taken.
zuFVec _efctShipWaveGetColor(const EfctShipWaveWork* w, float t) {
    const EfctShipWaveInitData* d = w->initData;
    zuFVec c{1.0f, 1.0f, 1.0f, 1.0f};
    if ((d->flg & EFCT_SHIP_WAVE_COLOR_KEY) && d->colorKey.get() && d->colorKeyNums > 0) {
        EfctColorVector v{};
        EfctGetColorVecFromKey(d->colorKey.get(), d->colorKeyNums, t, &v);
        c = {v.r / 255.0f, v.g / 255.0f, v.b / 255.0f, v.a / 255.0f};
    } else {
        gMapSkyGetColor(&c);
    }
    return c;
}

// Places one mark on the ellipse x*x/(b*b) + z*z/(a*a) = 1, with half length a and half width b,
// in a random quadrant. z starts at n, which keeps marks off the middle of the sides. Length 100,
// width 20 and noMakeLength 60 give a = 50, b = 10 and n = 30; z = 30 then gives x = 8.
void _efctShipWaveMakeSingle(EfctShipWaveWork* w) {
    const EfctShipWaveInitData* d = w->initData;
    EfctShipWaveObj* o = nullptr;
    for (int i = 0; i < used_nums(w); i++) {
        if (!w->shipWaveObj[i].flg) {
            o = &w->shipWaveObj[i];
            break;
        }
    }
    // With every usable slot taken the emission time is left alone, so the next update tries
    // again.
    if (!o) return;
    const zuMat R = heading_matrix(w->rotate);
    const float a = d->length / 2.0f, b = d->width / 2.0f, n = std::min(d->noMakeLength / 2.0f, a);
    float z = n + RandF(a - n);
    float x = std::sqrt(std::max(0.0f, b * b * (1.0f - z * z / (a * a))));
    zuFVec vel{}, vt{};
    // At the ends of the axes the slope below or its inverse would divide by zero, so the vectors
    // are written out: outward along the axis, and across it.
    if (std::fabs(x) <= TINY) {
        const float sz = Rand(2) ? 1.0f : -1.0f;
        z *= sz;
        vel = {0.0f, 0.0f, sz, 0.0f};
        vt = {-sz, 0.0f, 0.0f, 0.0f};
    } else if (std::fabs(z) <= TINY) {
        const float sx = Rand(2) ? 1.0f : -1.0f;
        x *= sx;
        vel = {sx, 0.0f, 0.0f, 0.0f};
        vt = {0.0f, 0.0f, sx, 0.0f};
    } else {
        // (1, m) is the ellipse's outward normal and (-1, 1/m) lies at right angles to it. In the
        // example above m is 100 * 30 / (2500 * 8) = 0.15.
        const float m = b * b * z / (a * a * x);
        const float sx = Rand(2) ? 1.0f : -1.0f;
        const float sz = Rand(2) ? 1.0f : -1.0f;
        x *= sx;
        z *= sz;
        vel = {sx, 0.0f, sz * m, 0.0f};
        vt = {-sz, 0.0f, sx / m, 0.0f};
    }
    o->pos = plus(turn(R, x, z), w->pos);
    o->pos.w = 1.0f;
    o->vel = normalised(turn(R, vel.x, vel.z));
    o->vt = normalised(turn(R, vt.x, vt.z));
    o->timer = 0.0f;
    o->flg = 1;
    next_emission(w);
}

// Lays the whole ring at once. A ring still alive blocks the next one without resetting the
// emission time, so an overdue ring follows as soon as the old one is gone.
void _efctShipWaveMakeAll(EfctShipWaveWork* w) {
    if (w->allWaveFlg) return;
    const EfctShipWaveInitData* d = w->initData;
    const zuMat R = heading_matrix(w->rotate);
    const float a = d->length / 2.0f, b = d->width / 2.0f, n = std::min(d->noMakeLength / 2.0f, a);
    const float xmax = std::sqrt(std::max(0.0f, b * b * (1.0f - n * n / (a * a))));
    const float step = xmax / static_cast<float>(RING_STEPS);
    auto set = [&](int i, float x, float z, float vx, float vz) {
        EfctShipWaveObj& o = w->shipWaveObj[i];
        o.pos = plus(turn(R, x, z), w->pos);
        o.pos.w = 1.0f;
        o.vel = normalised(turn(R, vx, vz));
        o.timer = 0.0f;
    };
    // x falls in equal steps from the ship's side towards the middle line, and each step fills
    // four mirrored entries: i = 2 writes 2, 12, 27 and 17. Entries 7 and 22 are the two ends of
    // the ellipse.
    for (int i = 0; i < RING_STEPS; i++) {
        const float x = step * static_cast<float>(RING_STEPS - i);
        const float z = std::sqrt(std::max(0.0f, a * a * (1.0f - x * x / (b * b))));
        float vx = 1.0f, vz = b * b * z / (a * a * x);
        if (std::fabs(x) <= TINY) {
            vx = 0.0f;
            vz = 1.0f;
        } else if (std::fabs(z) <= TINY) {
            vz = 0.0f;
        }
        set(i, x, z, vx, vz);
        set(14 - i, -x, z, -vx, vz);
        set(29 - i, x, -z, vx, -vz);
        set(15 + i, -x, -z, -vx, -vz);
    }
    set(7, 0.0f, a, 0.0f, 1.0f);
    set(22, 0.0f, -a, 0.0f, -1.0f);
    w->allWaveTimer = 0.0f;
    w->allWaveFlg = 1;
    next_emission(w);
}

EfctHeader* EfctShipWaveCreate(void* initData) {
    auto* d = static_cast<EfctShipWaveInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctShipWaveWork*>(EfctControlWorkAlloc(sizeof(EfctShipWaveWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = d;
    w->shipWaveObjMax = std::clamp<int>(d->maxNum, EFCT_SHIP_WAVE_OBJ_MIN, EFCT_SHIP_WAVE_OBJ_MAX);
    w->shipWaveObj = static_cast<EfctShipWaveObj*>(
        EfctControlWorkCalloc(w->shipWaveObjMax, sizeof(EfctShipWaveObj), __func__));
    // The work is kept even without a table; a maximum of 0 makes update, warp and rendering
    // return early.
    if (!w->shipWaveObj) w->shipWaveObjMax = 0;
    if (d->texName.get()) w->texCtrl2D = EfctCtrl2DObjCreate(d->texName.get());
    w->mode = (d->flg & EFCT_SHIP_WAVE_RING) ? 1 : 0;
    return &w->header;
}

int EfctShipWaveStart(EfctHeader* header) {
    EfctShipWaveWork* w = sw(header);
    w->pos = ship_pos(header);
    w->rotate = _efctShipWaveGetAngle(header);
    return 1;
}

int EfctShipWaveUpdate(EfctHeader* header, float step) {
    EfctShipWaveWork* w = sw(header);
    const EfctShipWaveInitData* d = w->initData;
    // A ring needs its 30 entries; a table that could not be had does nothing.
    if (d->width <= 0.0f || d->length <= 0.0f || w->shipWaveObjMax < EFCT_SHIP_WAVE_RING_NUMS) return 0;
    if ((d->flg & EFCT_SHIP_WAVE_RING) && w->mode == 0) {
        w->allWaveFlg = 0;
        w->mode = 1;
    } else if (!(d->flg & EFCT_SHIP_WAVE_RING) && w->mode == 1) {
        // Ring mode leaves the flags of earlier single marks set while it overwrites their
        // positions, so they are cleared before single marks are drawn again.
        free_all(w);
        w->mode = 0;
    }
    w->dt = step;
    // The step divides the speed and the turn rate below, so a step near zero ends here, before
    // the stored position changes.
    if (std::fabs(step) <= TINY) return 0;
    const zuFVec p = ship_pos(header);
    const float h = _efctShipWaveGetAngle(header);
    zuFVec diff{p.x - w->pos.x, p.y - w->pos.y, p.z - w->pos.z, 0.0f};
    const float speed = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z) / step;
    const float turnRate = (h - w->rotate) / step;
    w->pos = p;
    w->rotate = h;
    if (speed < JUMP_SPEED && turnRate < JUMP_SPEED) {
        w->time += step;
        if (w->time > w->createTime) {
            if (w->mode == 0)
                _efctShipWaveMakeSingle(w);
            else
                _efctShipWaveMakeAll(w);
        }
    } else {
        diff = {};
    }
    // Runs after the making, so a new mark gets its sea height before it is first drawn.
    age(w, diff);
    return 0;
}

// Carries the marks along with the ship over whatever distance, unlike a jump seen by the update,
// and with dt 0 they do not age. Storing the new position keeps the next update from seeing the
// move.
int EfctShipWaveWarp(EfctHeader* header) {
    EfctShipWaveWork* w = sw(header);
    if (w->shipWaveObjMax < EFCT_SHIP_WAVE_RING_NUMS) return 1;
    const zuFVec p = ship_pos(header);
    const zuFVec diff{p.x - w->pos.x, p.y - w->pos.y, p.z - w->pos.z, 0.0f};
    w->pos = p;
    w->rotate = _efctShipWaveGetAngle(header);
    w->dt = 0.0f;
    age(w, diff);
    return 1;
}

static void _efctShipWaveRenderMain2(EfctShipWaveWork* w) {
    const EfctShipWaveInitData* d = w->initData;
    if (d->width <= 0.0f || d->length <= 0.0f || w->shipWaveObjMax < EFCT_SHIP_WAVE_RING_NUMS) return;
    const bool ring = w->mode == 1;
    int marks = 0;
    if (ring) {
        marks = w->allWaveFlg ? 1 : 0;
    } else {
        for (int i = 0; i < used_nums(w); i++) marks += w->shipWaveObj[i].flg ? 1 : 0;
    }
    if (!marks) return;
    EfctBasicTestModeSet(1);
    // Single marks go MARKS_PER_PACKET to a packet, as the scratchpad halves
    // would carry them; the texture is loaded once, ahead of the first.
    const int size = ring ? RING_BYTES : std::min(marks, MARKS_PER_PACKET) * MARK_BYTES + 0x200;
    sceVif1Packet pk;
    bool open = false, begun = false;
    int inPacket = 0;
    u_long tex0 = 0;
    auto alloc = [&]() {
        gDrawPacketAlloc(&pk, size);
        pk.pEnd = reinterpret_cast<u_int*>(pk.pBase) + size / 4;
        open = true;
        begun = false;
        inPacket = 0;
    };
    auto begin = [&]() {
        // Opened by the first mark that is visible, so a packet still unopened at finish holds
        // nothing to draw and is freed.
        if (begun) return;
        begun = true;
        gDrawPacketBeginAD(&pk, 0);
        sceVif1PkAddGsAD(&pk, GS_ALPHA_1, ALPHA_BLEND);
        sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_NO_ALPHA_GEQUAL);
        sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
        sceVif1PkAddGsAD(&pk, GS_TEX1_1, TEX1_BILINEAR);
    };
    auto finish = [&]() {
        if (!open) return;
        open = false;
        if (!begun || pk.overflow) {
            BufFree(pk.pBase);
            return;
        }
        sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
        sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
        gDrawPacketSend(&pk);
    };
    alloc();
    // The load goes into the packet ahead of its register writes; tex0 is kept because later
    // packets need the register value without the load.
    if (w->texCtrl2D)
        if (const u32 no = EfctCtrl2DGetObjectTexID(w->texCtrl2D, 0)) tex0 = TexMakeLoadPacketVif1(&pk, no);
    const float grow = 2.0f * d->lengthRatio;
    if (ring) {
        // The share of life gone drives both fade and growth: with lifeTime 2, age 0.5 and
        // lengthRatio 4 the alpha is cut to 0.75 of its value and the outer edge lies 8 * 0.25 = 2
        // out. Without a lifetime the rate is 1 and nothing is drawn.
        const float rate = d->lifeTime > 0.0f ? w->allWaveTimer / d->lifeTime : 1.0f;
        AnimRenderParam a{};
        a.rgba = _efctShipWaveGetColor(w, w->allWaveTimer);
        a.rgba.w *= 1.0f - rate;
        if (a.rgba.w > 0.0f) {
            begin();
            set_texture(&pk, w->texCtrl2D, w->allWaveTimer, &a.st, tex0);
            DrawShipWaveAll(&pk, w, a, grow * rate);
        }
    } else {
        for (int i = 0; i < used_nums(w); i++) {
            const EfctShipWaveObj& o = w->shipWaveObj[i];
            if (!o.flg) continue;
            const float rate = d->lifeTime > 0.0f ? o.timer / d->lifeTime : 1.0f;
            AnimRenderParam a{};
            a.rgba = _efctShipWaveGetColor(w, o.timer);
            a.rgba.w *= 1.0f - rate;
            if (!(a.rgba.w > 0.0f)) continue;
            a.pos = o.pos;
            a.vVec = axpy({}, o.vel, grow * rate);
            a.tVec1 = axpy({}, o.vt, 0.3f * d->widenRatio);
            a.tVec2 = axpy({}, o.vt, 0.7f * d->widenRatio * rate);
            if (inPacket == MARKS_PER_PACKET) {
                finish();
                alloc();
            }
            begin();
            set_texture(&pk, w->texCtrl2D, o.timer, &a.st, tex0);
            DrawShipWave(&pk, a);
            inPacket++;
        }
    }
    finish();
}

int EfctShipWaveRender(EfctHeader* header) {
    _efctShipWaveRenderMain2(sw(header));
    return 0;
}

int EfctShipWaveStop(EfctHeader* header) {
    EfctShipWaveWork* w = sw(header);
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    if (w->mode == 1)
        w->allWaveFlg = 0;
    else
        free_all(w);
    return 1;
}

int EfctShipWaveRestart(EfctHeader*) { return 0; }

int EfctShipWaveDestroy(EfctHeader* header) {
    EfctShipWaveWork* w = sw(header);
    EfctCtrl2DObjDestroy(w->texCtrl2D);
    EfctControlWorkFree(w->shipWaveObj);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctShipWaveUnserialize(void* initData, int allocFlg) {
    return initData ? EfctShipWaveInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

void EfctShipWaveSetSeaHeight(EfctHeader* header, float height) {
    if (!header) return;
    // Just the direct children of the header are reached; their live marks move to the new height
    // at the next update that ages them.
    for (EfctHeader* c = header->child; c; c = c->next)
        if (c->core.id == EFCT_TYPE_SHIP_WAVE) sw(c)->sea_height = height;
}

// ---- The ship-wave control ------------------------------------------------------

EfctHeader* EfctShipWaveControlCreate(void* initData) {
    EfctHeader* h = EfctMagicControlCreate(initData);
    if (h) h->core.id = EFCT_TYPE_SHIP_WAVE_CONTROL;
    return h;
}

int EfctShipWaveControlStart(EfctHeader* header) {
    // The magic control's own start runs first. The header is then taken out of both drawing lists
    // before being added, so it ends up in the pre-shadow list once, however often it is started.
    if (const EfctBasicFunc* mc = EfctMagicControlGetBasicFunc(); mc && mc->startFunc) mc->startFunc(header);
    EfctAfterSeaRenderDel(header);
    EfctPreShadowRenderDel(header);
    header->core.flg |= EFCT_FLG_RENDER_HOOK;
    EfctPreShadowRenderAdd(header, header->initData ? header->initData->priority : 0);
    return 1;
}

namespace {

const EfctBasicFunc shipWaveFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctShipWaveCreate;
    f.updateFunc = EfctShipWaveUpdate;
    f.renderFunc = EfctShipWaveRender;
    f.destroyFunc = EfctShipWaveDestroy;
    f.startFunc = EfctShipWaveStart;
    f.stopFunc = EfctShipWaveStop;
    f.restartFunc = EfctShipWaveRestart;
    f.initDataUnserializeFunc = EfctShipWaveUnserialize;
    f.warpFunc = EfctShipWaveWarp;
    return f;
}();

EfctBasicFunc shipWaveControlFunc;

}  // namespace

int EfctShipWaveAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_SHIP_WAVE, &shipWaveFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SHIP_WAVE, "sw00");
    return t != nullptr;
}

int EfctShipWaveEEditParamAttachECW() { return 1; }

int EfctShipWaveControlAttachECW() {
    // The magic control's table is copied whole and then changed, so the copy has to come first.
    // Hooks not replaced below stay the magic control's, and its own table is not touched.
    shipWaveControlFunc = *EfctMagicControlGetBasicFunc();
    shipWaveControlFunc.createFunc = EfctShipWaveControlCreate;
    shipWaveControlFunc.startFunc = EfctShipWaveControlStart;
    shipWaveControlFunc.funcTable = EfctMagicControlGetEMCFuncTable();
    shipWaveControlFunc.funcTableNums = EFCT_MAGIC_CONTROL_INST_NUMS;
    EfctControlWorkSetFuncTable(EFCT_TYPE_SHIP_WAVE_CONTROL, &shipWaveControlFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SHIP_WAVE_CONTROL, "swefct");
    return 1;
}

int EfctShipWaveControlEEditParamAttachECW() { return 1; }
