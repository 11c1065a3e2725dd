/*
 * Places a particle between the two keyed radii around the emitter's origin and sends it along the
 * line through the centre. The order of the radii chooses inwards or outwards, and
 * EfctEmitterPlaceParticle does the final step to world space.
 */
#include "src/game/efct/efct_e_sphere.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_e_square.h"
#include "zu/misc/zu_imath.h"

int EfctSphereEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = emitterParam->emitterWork;
    if (!ew) return 0;
    const zuMat* ltm = EfctFrameGetLTM(ew->emitterFrame);
    zuMat m;
    if (ltm) m = *ltm;
    const EfctEmitterInitData* data = ew->initData;
    const auto* keys = static_cast<const EfctSphereEmitterKey*>(data->paramKey.get());
    float r[2] = {0.0f, 0.0f};
    const int idx = EfctEmitterShapeKeyLookup(keys, sizeof(EfctSphereEmitterKey), data->paramKeyNums,
                                              emitterParam->time, 2, r);
    u32 rnd;
    std::memcpy(&rnd, &keys[idx].rand, sizeof rnd);
    float w[3];
    // The resolution is unsigned in the key but passed on as an int, so larger values are clamped
    // instead of turning negative.
    EfctEmitterWorkGetRndReal(ew, w, 3, rnd > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(rnd));
    const float radius = r[0] + (r[1] - r[0]) * w[0];
    const int a = EfctFloatToInt(w[1] * 4096.0f);
    const int b = EfctFloatToInt(w[2] * 2048.0f);
    constexpr float ONE = 1.0f / 16384.0f;
    const float ca = static_cast<float>(zuCos(a)) * ONE, sa = static_cast<float>(zuSin(a)) * ONE;
    const float cb = static_cast<float>(zuCos(b)) * ONE, sb = static_cast<float>(zuSin(b)) * ONE;
    const zuFVec pos = {radius * ca * cb, radius * sa, radius * ca * sb, 1.0f};
    // The zero vector normalises to zero.
    const float len = std::sqrt(pos.x * pos.x + pos.y * pos.y + pos.z * pos.z);
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    // A first radius above the second turns the motion inwards: radii 5 and 2 with birthVel 3 give
    // v = -3. The spread is added after the sign, so a large one can reverse the direction.
    float v = r[1] - r[0] < -0.0001f ? -emitterParam->birthVel : emitterParam->birthVel;
    if (emitterParam->birthVelChange > 0.0f)
        v += (1.0f - 2.0f * EfctEmitterUnitRand()) * emitterParam->birthVelChange;
    const zuFVec vel = {pos.x * inv * v, pos.y * inv * v, pos.z * inv * v, 0.0f};
    return EfctEmitterPlaceParticle(emitterParam, ltm ? &m : nullptr, pos, vel, particlePos, particleVel);
}
