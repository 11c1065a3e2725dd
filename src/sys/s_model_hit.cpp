/*
 * Looks up the hit shapes stored in a model's data and draws them as wire frames over the GIF
 * channel. Drawing goes from DrawAllSkeletonHits through DrawOne, which builds the matrices for
 * one shape and picks a drawer by its kind. The drawers turn corners or circle points into screen
 * vertices with to_screen and send them as line lists or strips. All of this needs
 * model_common_work with its skeleton matrices, and the screen bounds in model_junk, to be set
 * beforehand. The lookup functions need neither and accept a null entry.
 */
#include "src/sys/s_model_hit.h"

#include <cmath>
#include <cstring>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vu0/libvu0.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// GS RGBAQ layout, red in the low byte: red 0xE0, green 0x40, blue 0x40, alpha 0x80.
constexpr u_long HIT_RGBAQ = 0x804040E0;
constexpr int HIT_KINDS = 8;
constexpr int SPR_SIZE = 4096;
constexpr float TWO_PI = 6.28318530717958647692f;

struct Work {
    // Only stored and returned here; DrawAllSkeletonHits does not test it, so the decision to draw
    // lies with the caller.
    int view_flag;
};

Work d;

const u8* bytes(const void* p) { return static_cast<const u8*>(p); }

// One vertex on its way to the GS: fixed-point screen position and whether it
// lies inside the drawable range.
struct ScreenVertex {
    // PACKED XYZ2 layout: X in bits 0-15, Y in bits 32-47, Z from bit 64, and the no-draw flag at
    // bit 111.
    u_long128 xyz;
    bool inside;
};

ScreenVertex to_screen(const zuMat* m, float x, float y, float z) {
    zuFVec p = {x, y, z, 1.0f}, s;
    zuVu0RotTransPers(&s, m, &p);
    ScreenVertex v;
    // The test uses the float position after the perspective divide, because the 16-bit fields
    // below wrap and could no longer show that a point was out of range.
    v.inside = zuVu0ClipScreen(&s, &model_junk.xyz_min, &model_junk.xyz_max) == 0;
    // Z takes the same 12.4 conversion as X and Y: 16 times the depth, which
    // the GS clamps to the Z format's largest value, so the wires show through
    // the model they belong to.
    int fx[4];
    sceVu0FTOI4Vector(fx, &s.x);
    // The masks keep the sign bits of a negative coordinate out of the neighbouring fields: -1.0
    // converts to -16, or 0xFFFFFFF0, and is stored as 0xFFF0.
    v.xyz = static_cast<u_long128>(static_cast<u32>(fx[0]) & 0xFFFF) |
            static_cast<u_long128>(static_cast<u32>(fx[1]) & 0xFFFF) << 32 |
            static_cast<u_long128>(static_cast<u32>(fx[2])) << 64;
    return v;
}

// A vertex with this bit set still enters the GS vertex queue but draws nothing, so the next
// vertex can start from it.
constexpr u_long128 ADC = static_cast<u_long128>(1) << 111;

void begin(sceGifPacket* pk) {
    sceGifPkCnt(pk, 0, 0, 0);
    sceGifPkOpenGifTag(pk, PkGifTag(GifTagLo(1, 0, 0, 0, GIF_PACKED, 1), GIF_REG_AD));
    sceGifPkAddGsAD(pk, GS_RGBAQ, HIT_RGBAQ);
    sceGifPkCloseGifTag(pk);
}

void open_prim(sceGifPacket* pk, int prim) {
    // The loop count starts at 0 because clipping decides how many vertices follow; closing the
    // tag fills it in.
    sceGifPkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, static_cast<u_long>(prim), GIF_PACKED, 1), GIF_REG_XYZ2));
}

// Line list: an edge is sent only when both its ends are inside.
void add_line(sceGifPacket* pk, const ScreenVertex& a, const ScreenVertex& b) {
    // Both ends are dropped together, since a line list pairs vertices in order and a single
    // missing one would shift all later pairs. An edge that is partly outside disappears whole.
    if (!a.inside || !b.inside) return;
    sceGifPkAddGsPacked(pk, a.xyz);
    sceGifPkAddGsPacked(pk, b.xyz);
}

// Line strip: a segment is drawn only between two inside vertices of the same
// circle.
void add_strip_vertex(sceGifPacket* pk, const ScreenVertex& v, bool& prev_inside, bool first) {
    // For vertices in, out, in, in, only the fourth draws: the first has no predecessor, the
    // second is outside and the third follows an outside one.
    const bool kick = !first && prev_inside && v.inside;
    sceGifPkAddGsPacked(pk, kick ? v.xyz : v.xyz | ADC);
    prev_inside = v.inside;
}

// 9 points of a circle (the last closing it) around c in the plane of u, v.
void circle(ScreenVertex out[9], const zuMat* m, const float c[3], const float u[3], const float v[3], float r) {
    for (int i = 0; i <= 8; i++) {
        // Steps of 45 degrees. u and v must be unit length and perpendicular for a true circle;
        // with r = 2, point 2 lies at c + 2v.
        const float a = static_cast<float>(i) * TWO_PI / 8.0f;
        const float cu = std::cos(a) * r, sv = std::sin(a) * r;
        out[i] = to_screen(m, c[0] + cu * u[0] + sv * v[0], c[1] + cu * u[1] + sv * v[1], c[2] + cu * u[2] + sv * v[2]);
    }
}

void strip_circle(sceGifPacket* pk, const ScreenVertex pts[9]) {
    bool prev = false;
    for (int i = 0; i <= 8; i++) add_strip_vertex(pk, pts[i], prev, i == 0);
}

void cross(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void normalize(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero, so a cylinder without a direction shrinks to its base point
    // instead of dividing by zero.
    if (l > 0) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}

// Corner numbers are bit masks: bit 0 selects the x side, bit 1 y and bit 2 z. Each edge joins two
// corners differing in one bit, so callers must fill their corners in this order.
constexpr int BOX_EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void box_lines(sceGifPacket* pk, const ScreenVertex c[8]) {
    begin(pk);
    open_prim(pk, GS_PRIM_LINE);
    for (const auto& e : BOX_EDGES) add_line(pk, c[e[0]], c[e[1]]);
    sceGifPkCloseGifTag(pk);
}

using Drawer = void (*)(sceGifPacket* pk, const zuMat* mat, const zuMat* lwm, const void* body);

void DrawCylinder(sceGifPacket* pk, const zuMat* mat, const zuMat*, const void* body) {
    ModelHitCylinder c;
    // Copied out because the body sits at a byte offset in the file data, which need not suit a
    // float's alignment.
    std::memcpy(&c, body, sizeof c);
    float axis[3] = {c.dx, c.dy, c.dz};
    normalize(axis);
    const float ux[3] = {1, 0, 0}, uz[3] = {0, 0, 1};
    float u[3], v[3];
    // The helper axis must not be nearly parallel to the cylinder's. With |x| at most 0.8 the
    // product with ux is at least 0.6 long; above that, the product with uz is longer than 0.8.
    cross(u, axis, std::fabs(axis[0]) > 0.8f ? uz : ux);
    normalize(u);
    cross(v, axis, u);
    const float base[3] = {c.bx, c.by, c.bz};
    const float top[3] = {c.bx + axis[0] * c.length, c.by + axis[1] * c.length, c.bz + axis[2] * c.length};
    ScreenVertex lo[9], hi[9];
    circle(lo, mat, base, u, v, c.radius);
    circle(hi, mat, top, u, v, c.radius);
    begin(pk);
    open_prim(pk, GS_PRIM_LINESTRIP);
    strip_circle(pk, lo);
    strip_circle(pk, hi);
    sceGifPkCloseGifTag(pk);
    open_prim(pk, GS_PRIM_LINE);
    // Both rings share u and v, so equal indices face each other along the axis. Point 8 repeats
    // point 0 and needs no side line.
    for (int i = 0; i < 8; i++) add_line(pk, lo[i], hi[i]);
    sceGifPkCloseGifTag(pk);
}

void DrawSphere(sceGifPacket* pk, const zuMat* mat, const zuMat*, const void* body) {
    ModelHitSphere s;
    std::memcpy(&s, body, sizeof s);
    const float c[3] = {s.cx, s.cy, s.cz};
    const float ax[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    begin(pk);
    open_prim(pk, GS_PRIM_LINESTRIP);
    for (int k = 0; k < 3; k++) {
        ScreenVertex pts[9];
        // The axis pairs are xy, yz and zx, giving three great circles.
        circle(pts, mat, c, ax[k], ax[(k + 1) % 3], s.radius);
        strip_circle(pk, pts);
    }
    sceGifPkCloseGifTag(pk);
}

// A box along the world axes, around the skeleton's world position of `at`.
void world_box(sceGifPacket* pk, const zuMat* lwm, const float at[3], const float mn[3], const float mx[3]) {
    // Only the centre goes through the skeleton's matrix. The extents are added in world space, so
    // turning the skeleton may move the box but never tilts it.
    zuFVec p = {at[0], at[1], at[2], 1.0f}, centre;
    zuVu0ApplyMatrixXYZ1(&centre, lwm, &p);
    const zuMat* ws = zuGetWorldScreenMatrix();
    ScreenVertex c[8];
    for (int i = 0; i < 8; i++)
        c[i] = to_screen(ws, centre.x + (i & 1 ? mx[0] : mn[0]), centre.y + (i & 2 ? mx[1] : mn[1]),
                         centre.z + (i & 4 ? mx[2] : mn[2]));
    box_lines(pk, c);
}

void DrawAabb0(sceGifPacket* pk, const zuMat*, const zuMat* lwm, const void* body) {
    ModelHitAabb0 b;
    std::memcpy(&b, body, sizeof b);
    const float at[3] = {0, 0, 0}, mn[3] = {b.min_x, b.min_y, b.min_z}, mx[3] = {b.max_x, b.max_y, b.max_z};
    world_box(pk, lwm, at, mn, mx);
}

void DrawAabb1(sceGifPacket* pk, const zuMat*, const zuMat* lwm, const void* body) {
    ModelHitAabb1 b;
    std::memcpy(&b, body, sizeof b);
    const float at[3] = {b.cx, b.cy, b.cz}, mn[3] = {b.min_x, b.min_y, b.min_z}, mx[3] = {b.max_x, b.max_y, b.max_z};
    world_box(pk, lwm, at, mn, mx);
}

void DrawObb(sceGifPacket* pk, const zuMat* mat, const zuMat*, const void* body) {
    ModelHitObb o;
    std::memcpy(&o, body, sizeof o);
    ScreenVertex c[8];
    for (int i = 0; i < 8; i++) {
        const float a = i & 1 ? o.sx : -o.sx, b = i & 2 ? o.sy : -o.sy, e = i & 4 ? o.sz : -o.sz;
        // The first three columns are the box axes and the fourth its centre. sx, sy and sz are
        // half sizes: with a unit axis, sx = 3 spans 6 units.
        c[i] = to_screen(mat, o.m03 + a * o.m00 + b * o.m01 + e * o.m02, o.m13 + a * o.m10 + b * o.m11 + e * o.m12,
                         o.m23 + a * o.m20 + b * o.m21 + e * o.m22);
    }
    box_lines(pk, c);
}

void DrawPoint(sceGifPacket* pk, const zuMat* mat, const zuMat*, const void* body) {
    ModelHitPoint p;
    std::memcpy(&p, body, sizeof p);
    begin(pk);
    open_prim(pk, GS_PRIM_LINE);
    for (int k = 0; k < 3; k++) {
        float a[3] = {p.x, p.y, p.z}, b[3] = {p.x, p.y, p.z};
        // Each arm reaches 50 units both ways in skeleton space, so the cross turns with the
        // skeleton.
        a[k] -= 50.0f;
        b[k] += 50.0f;
        add_line(pk, to_screen(mat, a[0], a[1], a[2]), to_screen(mat, b[0], b[1], b[2]));
    }
    sceGifPkCloseGifTag(pk);
}

// Segments draw nothing.
const Drawer DRAWERS[HIT_KINDS] = {nullptr, DrawCylinder, DrawSphere, DrawAabb0, DrawAabb1, DrawObb, DrawPoint, nullptr};

void DrawOne(sceGifPacket* pk, const zuMat* skeleton_view, const ModelHitEntry* entry, int n) {
    const int kind = ModelHitEntryNthKind(entry, n);
    // An index out of range also yields kind 0, whose drawer is null, so past this line the body
    // pointer is not null.
    if (kind >= HIT_KINDS || !DRAWERS[kind]) return;
    zuMat s = *skeleton_view;
    // Works on a copy, as the matrices belong to the current draw. The w components are reset to
    // those of an affine matrix, so nothing else held there enters the products.
    s.m[0][3] = s.m[1][3] = s.m[2][3] = 0.0f;
    s.m[3][3] = 1.0f;
    zuMat vw, lwm, mat;
    // The skeleton matrices lead to view space, so undoing the view gives skeleton-to-world.
    // sceVu0InversMatrix transposes the rotation part, which is an inverse only for a matrix
    // without scale.
    sceVu0InversMatrix(vw.m, zuGetWorldViewMatrix()->m);
    zuVu0MulMatrix(&lwm, &vw, &s);
    zuVu0MulMatrix(&mat, zuGetViewScreenMatrix(), &s);
    DRAWERS[kind](pk, &mat, &lwm, ModelHitEntryNthBody(entry, n));
    // A half of the scratchpad holds a few shapes at most.
    SprPkFlush();
}

}  // namespace

const ModelHitEntry* ModelSkeletonHitEntry(const void* model, int skeleton_no) {
    const Model* m = static_cast<const Model*>(model);
    if (!m || m->hits_offset == 0 || skeleton_no < 0 || static_cast<u32>(skeleton_no) >= m->n_skeletons) return nullptr;
    u32 e;
    // The table holds one 32-bit offset per skeleton, counted from the start of the model:
    // skeleton 3 reads at hits_offset + 12. A stored 0 means no entry.
    std::memcpy(&e, bytes(model) + m->hits_offset + 4u * static_cast<u32>(skeleton_no), 4);
    return e ? reinterpret_cast<const ModelHitEntry*>(bytes(model) + e) : nullptr;
}

int ModelHitEntryNData(const ModelHitEntry* entry) { return entry ? entry->n_data : 0; }

int ModelHitEntryNthKind(const ModelHitEntry* entry, int n) {
    return n >= 0 && n < ModelHitEntryNData(entry) ? entry->data[n].kind : 0;
}

int ModelHitEntryNthId(const ModelHitEntry* entry, int n) {
    // A 0 can also be a shape's real id, so it does not prove that the index was out of range.
    return n >= 0 && n < ModelHitEntryNData(entry) ? entry->data[n].id : 0;
}

const void* ModelHitEntryNthBody(const ModelHitEntry* entry, int n) {
    if (n < 0 || n >= ModelHitEntryNData(entry)) return nullptr;
    // Unlike the table's offsets, this one counts from the entry, not from the model.
    return bytes(entry) + entry->data[n].offset;
}

int ModelHitsViewFlag() { return d.view_flag; }
void ModelSetHitsViewFlag(int flag) { d.view_flag = flag; }

void DrawAllSkeletonHits(void* model, ModelWork*) {
    if (!model_common_work || !model_common_work->skeleton_matrices) return;
    // The lines follow the model's VIF1 work on the GIF channel.
    TaskAddFlushVif1();
    TaskAddSync(TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF);
    sceGifPacket pk;
    SprPkInit(2, 0, &pk, reinterpret_cast<u_long128*>(0x70000000), SPR_SIZE, nullptr, SPR_SIZE);
    const int ns = ModelNSkeletons(model);
    for (int i = 0; i < ns; i++) {
        const ModelHitEntry* entry = ModelSkeletonHitEntry(model, i);
        // A skeleton without shapes gives a null entry, whose count is 0, so the loop is skipped.
        for (int n = 0; n < ModelHitEntryNData(entry); n++)
            DrawOne(&pk, &model_common_work->skeleton_matrices[i], entry, n);
        SprPkFlush();
    }
    SprPkExec();
    TaskAddFlushGif();
    // Reverses the opening sync, so that later VIF1 work is ordered after the lines.
    TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
}
