/*
 * Turns stored key tables and single directions into values that effects use each frame. The three
 * colour getters share one segment search and differ only in how they scale and convert the
 * result. The matrix builders first let special() settle zero and axis-aligned input, where a
 * cross product with the fixed axis would vanish, and otherwise take two cross products. The
 * cylinder function gets its side axis from EfctNormalToRight. Failed argument checks leave the
 * outputs untouched.
 */
#include "src/game/efct/efct_key.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "src/game/efct/efct_emitter.h"
#include "src/game/g_bezier.h"
#include "zu/misc/zu_imath.h"

namespace {

// An absolute tolerance per component. is_zero and EfctNormalToRight apply it to the vector as
// given, on_axis to the normalized one.
constexpr float EPS = 5e-6f;
constexpr float INV255 = 1.0f / 255.0f;
const zuFVec yVec = {0.0f, 1.0f, 0.0f, 0.0f};
const zuFVec zVecUnit = {0.0f, 0.0f, 1.0f, 0.0f};

// One lookup result. f counts only when next is set, and key always points into the caller's
// table.
struct Seg {
    int index;        // key index reported
    const EfctRGBAKey* key;
    const EfctRGBAKey* next;   // null: no blending
    float f;
};

// Picks the segment with k[i].time < time <= k[i + 1].time, so a time exactly on a key still
// belongs to the segment before it. With keys at 0, 1 and 2, time 1 gives index 0 and f 1, time
// 1.5 gives index 1 and f 0.5, and time 2.5 holds key 2. Needs at least one key, in time order.
Seg find_segment(const EfctRGBAKey* k, int nums, float time) {
    if (nums < 2) return {0, k, nullptr, 0.0f};
    int i;
    // Also takes times before k[0], where f comes out negative.
    if (time <= k[1].time) {
        i = 0;
    } else {
        i = 1;
        while (i + 1 < nums && time > k[i + 1].time) i++;
        // Past the last key there is nothing to blend towards, so the last key holds whatever its
        // interType is.
        if (i + 1 >= nums) return {nums - 1, &k[nums - 1], nullptr, 0.0f};
    }
    // Any type other than linear holds, including values that are not in the enum.
    if (k[i].interType != ANIM_KEY_INTERLINEAR) return {i, &k[i], nullptr, 0.0f};
    const float span = k[i + 1].time - k[i].time;
    // Two keys at one time: the first holds up to it.
    const float f = span != 0.0f ? (time - k[i].time) / span : 0.0f;
    return {i, &k[i], &k[i + 1], f};
}

// f is not clamped: 100 and 200 with f -0.5 give 50. The bytes are widened first so that a falling
// pair yields a negative difference.
float lerp(u8 a, u8 b, float f) { return static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * f; }

// Ignores w, as do the length and the cross product.
bool is_zero(const zuFVec* v) { return std::fabs(v->x) <= EPS && std::fabs(v->y) <= EPS && std::fabs(v->z) <= EPS; }

// Inline: the frame builders chain three of these, and a call returns the
// vector through memory.
[[gnu::always_inline]] inline zuFVec normalize(const zuFVec& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    if (len <= 0.0f) return v;
    return zuFVec{v.x / len, v.y / len, v.z / len, v.w};
}

// The order of the arguments sets the sign: x cross y gives z, y cross x gives -z. The basis
// builders rely on this for their handedness.
[[gnu::always_inline]] inline zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// +1 or -1 when the unit vector lies on axis `axis`, else 0.
int on_axis(const zuFVec& u, int axis) {
    const float c[3] = {u.x, u.y, u.z};
    for (int i = 0; i < 3; i++)
        if (i != axis && std::fabs(c[i]) > EPS) return 0;
    const float a = std::fabs(c[axis]);
    // Written as a negated range so that a NaN component also fails and returns 0.
    if (!(a > 0.999f && a < 1.001f)) return 0;
    return c[axis] > 0.0f ? 1 : -1;
}

// With rows 3 the last row of the matrix is left as the caller had it. The flip negates the three
// axes but keeps m[3][3] at 1.
void fill(zuMat* m, float s, int rows) {
    // The identity (s = 1) or the flip matrix (s = -1).
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < 4; j++) m->m[i][j] = i == j ? (i == 3 ? 1.0f : s) : 0.0f;
}

// Writes the three axes only; row 3 stays the caller's.
void set_rows(zuMat* m, const zuFVec& x, const zuFVec& y, const zuFVec& z) {
    m->v[0] = zuFVec{x.x, x.y, x.z, 0.0f};
    m->v[1] = zuFVec{y.x, y.y, y.z, 0.0f};
    m->v[2] = zuFVec{z.x, z.y, z.z, 0.0f};
}

// The special cases shared by the four functions: 0 when one applied.
int special(const zuFVec* in, zuMat* m, int axis, int rows, zuFVec* n) {
    // Tested before normalizing, since a vector this short has no dependable direction. *n is not
    // set on this path.
    if (is_zero(in)) {
        fill(m, 1.0f, rows);
        return 0;
    }
    *n = normalize(*in);
    if (const int s = on_axis(*n, axis)) {
        fill(m, static_cast<float>(s), rows);
        return 0;
    }
    // The caller may now use *n: it is unit length and not parallel to the tested axis.
    return 1;
}

}  // namespace

int EfctGetRGBATagFromKey(const EfctRGBAKey* colorKey, int keyNums, float time, u32* RGBATag, int alpha) {
    // 0 is also the index of the first key, so the return value alone does not tell a rejected
    // call from a valid one.
    if (!colorKey || keyNums < 1 || !RGBATag) return 0;
    const Seg s = find_segment(colorKey, keyNums, time);
    u32 r, g, b, a;
    if (!s.next) {
        r = s.key->r;
        g = s.key->g;
        b = s.key->b;
        // Integer arithmetic that rounds down: a key alpha of 200 with alpha 128 gives 25600 / 255
        // = 100. Only the low byte of alpha counts, so 256 acts as 0.
        a = static_cast<u32>(s.key->a * (alpha & 0xFF) / 255);
    } else {
        // Before the first key's time the blend reaches back past the keys.
        r = static_cast<u32>(EfctFloatToInt(lerp(s.key->r, s.next->r, s.f)));
        g = static_cast<u32>(EfctFloatToInt(lerp(s.key->g, s.next->g, s.f)));
        b = static_cast<u32>(EfctFloatToInt(lerp(s.key->b, s.next->b, s.f)));
        const float blended = lerp(s.key->a, s.next->a, s.f) * static_cast<float>(alpha & 0xFF) * INV255;
        a = static_cast<u32>(EfctFloatToInt(blended));
    }
    *RGBATag = (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
    return s.index;
}

int EfctGetRGBAVecFromKey(const EfctRGBAKey* colorKey, int keyNums, float time, zuFVec* RGBAVec) {
    if (!colorKey || keyNums < 1 || !RGBAVec) return 0;
    const Seg s = find_segment(colorKey, keyNums, time);
    // A held key is blended with itself at f 0, which lets one expression serve both cases.
    const float f = s.next ? s.f : 0.0f;
    const EfctRGBAKey* n = s.next ? s.next : s.key;
    *RGBAVec = zuFVec{lerp(s.key->r, n->r, f) * INV255, lerp(s.key->g, n->g, f) * INV255, lerp(s.key->b, n->b, f) * INV255,
                      lerp(s.key->a, n->a, f) * INV255};
    return s.index;
}

int EfctGetColorVecFromKey(const EfctRGBAKey* colorKey, int keyNums, float time, EfctColorVector* RGBAVec) {
    if (!colorKey || keyNums < 1 || !RGBAVec) return 0;
    const Seg s = find_segment(colorKey, keyNums, time);
    if (!s.next) {
        // A held key: its values as they are, without the blend.
        *RGBAVec = EfctColorVector{s.key->r, s.key->g, s.key->b, s.key->a};
        return s.index;
    }
    const float f = s.f;
    const EfctRGBAKey* n = s.next;
    // Converted to 16 bits and not masked to a byte, unlike the packed form.
    RGBAVec->r = static_cast<short>(EfctFloatToS16(lerp(s.key->r, n->r, f)));
    RGBAVec->g = static_cast<short>(EfctFloatToS16(lerp(s.key->g, n->g, f)));
    RGBAVec->b = static_cast<short>(EfctFloatToS16(lerp(s.key->b, n->b, f)));
    RGBAVec->a = static_cast<short>(EfctFloatToS16(lerp(s.key->a, n->a, f)));
    return s.index;
}

// The normal becomes the y axis. For (1, 0, 0) the rows are x (0, 0, 1), y (1, 0, 0) and z (0, 1,
// 0).
int EfctNormalToMatrix(const zuFVec* normal, zuMat* matrix) {
    zuFVec n;
    if (!normal || !matrix || !special(normal, matrix, 1, 4, &n)) return 0;
    const zuFVec x = normalize(cross(n, yVec));
    const zuFVec z = normalize(cross(x, n));
    set_rows(matrix, x, n, z);
    return 1;
}

// The direction becomes the z axis. The helper axis here is world z, so the special cases are
// tested on axis 2. For (1, 0, 0) the rows are (0, -1, 0), (0, 0, -1) and (1, 0, 0).
int EfctAtToMatrix(const zuFVec* inAt, zuMat* matrix) {
    zuFVec a;
    if (!inAt || !matrix || !special(inAt, matrix, 2, 4, &a)) return 0;
    const zuFVec x = normalize(cross(a, zVecUnit));
    const zuFVec y = normalize(cross(a, x));
    set_rows(matrix, x, y, a);
    return 1;
}

int EfctAtToMatrix2(const zuFVec* inAt, zuMat* matrix) {
    zuFVec a;
    if (!inAt || !matrix || !special(inAt, matrix, 1, 3, &a)) return 0;
    const zuFVec x = normalize(cross(yVec, a));
    // This is the part of world up perpendicular to the direction, so the basis stays upright: (1,
    // 0, 0) gives x (0, 0, -1) and y (0, 1, 0).
    const zuFVec y = normalize(cross(a, x));
    set_rows(matrix, x, y, a);
    return 1;
}

// Same y axis as EfctNormalToMatrix, but x and z point the opposite way because the first cross
// product is reversed. Row 3 is never written.
int EfctUpToMatrix2(const zuFVec* inUp, zuMat* matrix) {
    zuFVec u;
    if (!inUp || !matrix || !special(inUp, matrix, 1, 3, &u)) return 0;
    const zuFVec x = normalize(cross(yVec, u));
    const zuFVec z = normalize(cross(x, u));
    set_rows(matrix, x, u, z);
    return 1;
}

void EfctNormalToRight(const zuFVec* normal, zuFVec* right) {
    if (!normal || !right) return;
    const zuFVec& n = *normal;
    // Has to come first: the next branch would also accept a zero vector and return one of no
    // length.
    if (is_zero(normal)) {
        right->x = 1.0f;
        right->y = 0.0f;
        right->z = 0.0f;
    } else if (std::fabs(n.x) <= EPS) {
        // Swaps y and z with one sign changed, so the dot product with n is zero. The length
        // follows the input: only a unit normal gives a unit result here and in the next branch.
        right->x = 0.0f;
        right->y = n.z < 0.0f ? -n.z : n.z;
        right->z = n.z < 0.0f ? n.y : -n.y;
    } else if (std::fabs(n.y) <= EPS) {
        right->x = -n.z;
        right->y = 0.0f;
        right->z = n.x;
    } else if (std::fabs(n.z) <= EPS) {
        // A normal in the xy plane: the perpendicular in that plane, not a
        // division by its zero z.
        *right = normalize(zuFVec{-n.y, n.x, 0.0f, 0.0f});
    } else {
        // z is solved from a zero dot product: (1, 1, 1) gives (1, 1, -2) before normalizing. The
        // sign change below keeps the result's z negative for either sign of n.z.
        zuFVec r{n.x, n.y, -(n.x * n.x + n.y * n.y) / n.z, 0.0f};
        if (n.z < 0.0f) r = zuFVec{-r.x, -r.y, -r.z, 0.0f};
        *right = normalize(r);
    }
}

void EfctGetCylinderPos(zuFVec* destPos, zuFVec* destVel, const zuFVec* pos, const zuFVec* zVec, float h, float r,
                        float sheeta) {
    if (!destPos || !destVel || !pos || !zVec) return;
    // Made unit length so that h is a distance whatever the length of zVec.
    const zuFVec z = normalize(*zVec);
    zuFVec x;
    EfctNormalToRight(&z, &x);
    // Near an axis EfctNormalToRight drops a tiny component, so its result can be slightly off
    // unit length.
    x = normalize(x);
    const zuFVec y = normalize(cross(x, z));
    // Angles come from stored data: converted as the vector unit does, saturating.
    const int angle = EfctFloatToInt(sheeta * 651.8986f);
    // The factor above maps a full turn to about 4096 steps, a quarter turn to about 1024.
    // Dividing by 16384 brings the integer result back to a fraction before the radius is applied.
    const float c = static_cast<float>(zuCos(angle)) / 16384.0f * r;
    const float s = static_cast<float>(zuSin(angle)) / 16384.0f * r;
    const zuFVec v{x.x * c + y.x * s, x.y * c + y.y * s, x.z * c + y.z * s, 0.0f};
    *destPos = zuFVec{pos->x + z.x * h + v.x, pos->y + z.y * h + v.y, pos->z + z.z * h + v.z, pos->w};
    *destVel = normalize(v);
}

gKeyControl* EfctBezierKeyControlCreate(const void* keys, int keyNums, int stride, int elementNum) {
    // The upper bound keeps the count intact through the cast to s16 below.
    if (!keys || keyNums < 1 || keyNums > INT16_MAX) return nullptr;
    gKeyControl* k = gKeyControlCreate(static_cast<s16>(keyNums), static_cast<s16>(elementNum));
    const u8* at = static_cast<const u8*>(keys);
    for (int i = 0; i < keyNums; i++, at += stride) {
        EfctBezierKeyHeader h;
        // Copied out bytewise, so the records need no particular alignment. stride must cover the
        // header and the floats: four elements need 8 + 16 = 24 bytes.
        std::memcpy(&h, at, sizeof h);
        gKeyControlSetKeyTime(k, i, h.time);
        for (int e = 0; e < elementNum; e++) {
            float v;
            std::memcpy(&v, at + sizeof h + sizeof(float) * e, sizeof v);
            gKeyControlSetKeyValue(k, i, e, v);
        }
        gKeyControlSetKeyInTanType(k, i, static_cast<u8>(h.inTanType));
        gKeyControlSetKeyOutTanType(k, i, static_cast<u8>(h.outTanType));
    }
    // Runs once all keys are in, because a tangent can depend on neighbouring keys. The caller
    // owns the controller and releases it with gKeyControlDestroy.
    gKeyControlUpdateKeyTable(k);
    return k;
}
