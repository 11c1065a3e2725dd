/*
 * Emits particles from bands between two circles and from a shell between two radii, and holds the
 * speed, normalising and key-reading helpers other shapes use. The ring entry points all go
 * through ring_emit, which reads the keys into one common record, draws a point and chooses a
 * direction by ring kind. The direction and signed speed then form the velocity, and
 * EfctEmitterPlaceParticle applies the frame's matrix. The seventh ring keeps its place in
 * emitterWork->emitPoint between calls, while the others draw their angle at random.
 */
#include "src/game/efct/efct_e_donuts.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_e_square.h"
#include "src/game/efct/efct_spad.h"
#include "zu/misc/zu_imath.h"

namespace {

// Radii and heights closer than this count as equal.
constexpr float SMALL = 0.001f;
// Tolerance for the shell, so radii that are almost equal do not reverse the speed.
constexpr float SHELL_SMALL = 0.0001f;
constexpr float ONE = 1.0f / 16384.0f;

// DONUTS4 to DONUTS6 fill the space under the band, while the others stay on its surface. DONUTS5
// and DONUTS6 have longer keys of their own.
enum class Ring { DONUTS, DONUTS2, DONUTS3, DONUTS4, DONUTS5, DONUTS6, DONUTS7 };

// The key values of every ring shape; the speed factors and the scales take
// their neutral values where the key has none.
struct RingParam {
    float r1, r2, h1, h2;
    float vRate1 = 1.0f, vRate2 = 1.0f;
    float xRate = 1.0f, zRate = 1.0f;
    int rand;
};

RingParam ring_param(const EfctEmitterWork* ew, Ring kind, float time) {
    const EfctEmitterInitData* data = ew->initData;
    const void* keys = data->paramKey.get();
    const int keyBytes = kind == Ring::DONUTS5   ? static_cast<int>(sizeof(EfctDonuts5EmitterKey))
                         : kind == Ring::DONUTS6 ? static_cast<int>(sizeof(EfctDonuts6EmitterKey))
                                                 : static_cast<int>(sizeof(EfctDonutsEmitterKey));
    // The 12 bytes taken off are interType, time and the closing rand. Keys of 28, 36 and 44 bytes
    // leave 4, 6 and 8 floats, so v has room for the longest.
    const int floats = (keyBytes - 12) / 4;
    float v[8] = {};
    const int idx = EfctEmitterShapeKeyLookup(keys, keyBytes, data->paramKeyNums, time, floats, v);
    RingParam p;
    p.r1 = v[0];
    p.r2 = v[1];
    p.h1 = v[2];
    p.h2 = v[3];
    if (floats >= 6) {
        p.vRate1 = v[4];
        p.vRate2 = v[5];
    }
    if (floats >= 8) {
        p.xRate = v[6];
        p.zRate = v[7];
    }
    // The resolution is the last word of each layout. It is an integer, so it is read from key idx
    // by itself and not among the floats.
    p.rand = EfctEmitterResolution(EfctEmitterKeyWord(keys, keyBytes, idx, keyBytes - 4));
    return p;
}

int ring_emit(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, Ring kind) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    float e = 0.0f;
    if (kind == Ring::DONUTS7) {
        // Births go round the ring in order of the stored 16-bit count (the
        // work's copy keeps its low byte only); without points there is no order.
        const int points = ew->initData ? ew->initData->emitPointNums : 0;
        if (points <= 0) return 0;
        // Uses the count before it is advanced: point 2 of 8 gives 0.25, an angle of 1024. The
        // count wraps to 0 after the last point.
        e = static_cast<float>(ew->emitPoint) / static_cast<float>(points);
        if (++ew->emitPoint >= points) ew->emitPoint = 0;
    }
    const RingParam k = ring_param(ew, kind, param->time);
    const float dR = k.r2 - k.r1, dH = k.h2 - k.h1;
    float u[3] = {0.0f, 0.0f, 0.0f};
    // The ordered ring draws only its place across the band, as its angle is already fixed.
    EfctEmitterWorkGetRndReal(ew, u, kind == Ring::DONUTS7 ? 1 : 3, k.rand);
    const bool filled = kind == Ring::DONUTS4 || kind == Ring::DONUTS5 || kind == Ring::DONUTS6;
    const int a = kind == Ring::DONUTS7 ? EfctFloatToInt(e * 4096.0f) : EfctFloatToInt((filled ? u[2] : u[1]) * 4096.0f);
    float c = static_cast<float>(zuCos(a)) * ONE, s = static_cast<float>(zuSin(a)) * ONE;
    const float r = k.r1 + dR * u[0];
    // On the surface kinds u[0] drives radius and height together, keeping the point on the slant
    // line between the circles. The filled kinds scale the height by u[1] as well. For radii 10 to
    // 20, heights 0 to 4 and u[0] 0.5, the radius is 15 and the height 2, or 1 when filled with
    // u[1] 0.5.
    const float h = filled ? k.h1 + dH * u[0] * u[1] : k.h1 + dH * u[0];
    // Scaled before position and direction are formed, so both follow the ellipse.
    if (kind == Ring::DONUTS6) {
        c *= k.xRate;
        s *= k.zRate;
    }
    const zuFVec pos = {r * c, h, r * s, 0.0f};
    zuFVec dir = {0.0f, 0.0f, 0.0f, 0.0f};
    // With r2 below r1, the line from circle 1 to circle 2 points inward. Reversing the speed
    // makes a positive birthVel move outward in either case.
    bool negate = dR < 0.0f;
    switch (kind) {
    case Ring::DONUTS:
    case Ring::DONUTS7:
        if (std::fabs(dR) > SMALL || std::fabs(dH) > SMALL) {
            dir = EfctEmitterNormalize({dR * c, dH, dR * s, 0.0f});
        } else {
            // Coinciding circles give no line to follow, so a fixed direction is used and the
            // speed keeps its sign.
            dir = {0.0f, -1.0f, 0.0f, 0.0f};
            negate = false;
        }
        break;
    case Ring::DONUTS2:
        // The tangent of the circle: a point at (10, h, 0) heads for (0, 0, -1).
        dir = EfctEmitterNormalize({pos.z, 0.0f, -pos.x, 0.0f});
        break;
    case Ring::DONUTS3:
        if (std::fabs(dR) > SMALL) {
            // The cone's normal: the slant line crossed with the circle's tangent.
            const zuFVec A = {dR * c, dH, dR * s, 0.0f}, B = {dR * s, 0.0f, -dR * c, 0.0f};
            dir = EfctEmitterNormalize({A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x, 0.0f});
            // The cross product's y part is dR squared and never negative. Reversing for a
            // positive dR therefore keeps the motion on the same side of the slant: dR 1, dH 1 at
            // c 1 gives a normal along (-1, 1, 0) and motion along (1, -1, 0).
            negate = dR > 0.0f;
        } else if (std::fabs(dH) > SMALL) {
            dir = {c, 0.0f, s, 0.0f};
            negate = dH > 0.0f;
        } else {
            dir = {0.0f, -1.0f, 0.0f, 0.0f};
            negate = false;
        }
        break;
    case Ring::DONUTS4:
    case Ring::DONUTS5:
    case Ring::DONUTS6:
        // The sideways part grows with u[0], so particles near circle 1 move almost along Y and
        // those near circle 2 lean the most.
        dir = EfctEmitterNormalize({dR * u[0] * c, dH, dR * u[0] * s, 0.0f});
        break;
    }
    float speed = EfctEmitterShapeSpeed(param, negate);
    // Blends the factors across the band after the random spread, which is scaled too. Factors 1
    // and 3 at u[0] 0.5 double the speed.
    if (kind == Ring::DONUTS5 || kind == Ring::DONUTS6) speed *= k.vRate1 + (k.vRate2 - k.vRate1) * u[0];
    const zuFVec vel = {dir.x * speed, dir.y * speed, dir.z * speed, 0.0f};
    return EfctEmitterPlaceParticle(param, EfctFrameGetLTM(ew->emitterFrame), pos, vel, particlePos, particleVel);
}

}  // namespace

// Negating before the spread matters: birthVel 10, change 2 and a draw of 0.25 give 11, or -9 when
// negated. No random number is drawn when the change is not positive.
float EfctEmitterShapeSpeed(const EfctEmitterFuncParam* param, bool negate) {
    float s = negate ? -param->birthVel : param->birthVel;
    if (param->birthVelChange > 0.0f) s += (1.0f - 2.0f * EfctEmitterUnitRand()) * param->birthVelChange;
    return s;
}

zuFVec EfctEmitterNormalize(const zuFVec& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    return {v.x * inv, v.y * inv, v.z * inv, 0.0f};
}

// Values above the int range are held at its maximum, so a large stored word cannot turn negative.
int EfctEmitterResolution(u32 rand) { return rand > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(rand); }

// Does no range check, so index must name an existing key. Index 2 with 28-byte keys and offset 24
// reads at byte 80.
u32 EfctEmitterKeyWord(const void* keys, int keyBytes, int index, int offset) {
    u32 w;
    std::memcpy(&w, static_cast<const unsigned char*>(keys) + index * keyBytes + offset, sizeof w);
    return w;
}

int EfctDonutsEmitterFunc(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS); }
int EfctDonutsEmitterFunc2(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS2); }
int EfctDonutsEmitterFunc3(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS3); }
int EfctDonutsEmitterFunc4(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS4); }
int EfctDonutsEmitterFunc5(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS5); }
int EfctDonutsEmitterFunc6(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS6); }
int EfctDonutsEmitterFunc7(EfctEmitterFuncParam* p, zuFVec* pos, zuFVec* vel) { return ring_emit(p, pos, vel, Ring::DONUTS7); }

int EfctSpecialSphereEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    // The frame's matrix is copied to the scratch stack for the emission.
    auto* m = static_cast<zuMat*>(EfctPushSPad(4 * 16));
    const zuMat* ltm = EfctFrameGetLTM(ew->emitterFrame);
    if (m && ltm) *m = *ltm;
    const EfctEmitterInitData* data = ew->initData;
    const void* keys = data->paramKey.get();
    constexpr int KEY = sizeof(EfctSpecialSphereEmitterKey);
    float v[9] = {};
    const int idx = EfctEmitterShapeKeyLookup(keys, KEY, data->paramKeyNums, param->time, 9, v);
    // v follows the key's field order after time, which puts yRate at v[3], behind xRate.
    const float r1 = v[0], r2 = v[1], yRate = v[3];
    float u[3];
    EfctEmitterWorkGetRndReal(ew, u, 3, EfctEmitterResolution(EfctEmitterKeyWord(keys, KEY, idx, KEY - 4)));
    const float dR = r2 - r1;
    const float r = r1 + dR * u[0];
    const int a = EfctFloatToInt(u[1] * 4096.0f), b = EfctFloatToInt(u[2] * 4096.0f);
    const float ca = static_cast<float>(zuCos(a)) * ONE, sa = static_cast<float>(zuSin(a)) * ONE;
    const float cb = static_cast<float>(zuCos(b)) * ONE, sb = static_cast<float>(zuSin(b)) * ONE;
    // Angle a is the elevation and b the turn about Y. As a is drawn evenly, points gather toward
    // the poles; a quarter turn gives (0, yRate * r, 0).
    const zuFVec pos = {r * ca * cb, yRate * r * sa, r * ca * sb, 0.0f};
    const zuFVec dir = EfctEmitterNormalize(pos);
    // The direction points away from the centre, so a shell whose r2 is smaller than r1 sends its
    // particles inward for a positive birthVel.
    const float speed = EfctEmitterShapeSpeed(param, dR < -SHELL_SMALL);
    const zuFVec vel = {dir.x * speed, dir.y * speed, dir.z * speed, 0.0f};
    const int ret = EfctEmitterPlaceParticle(param, m && ltm ? m : ltm, pos, vel, particlePos, particleVel);
    // Popped only after the particle is placed, because the matrix on the scratch stack is read
    // there.
    if (m) EfctPopSPad();
    return ret;
}
