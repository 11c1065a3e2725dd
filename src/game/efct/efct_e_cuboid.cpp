/*
 * Emits particles from random points inside a box centred on the emitter, moving along one of its
 * axes within a cone. The box extents come from the keys at the current time, and the birth type
 * picks the axis through a table of three velocity functions that share one cone calculation.
 * Position and velocity are built in the emitter's own space and handed, with the frame's matrix,
 * to EfctEmitterPlaceParticle.
 */
#include "src/game/efct/efct_e_cuboid.h"

#include "src/game/efct/efct_e_square.h"
#include "zu/misc/zu_imath.h"

namespace {

typedef void (*EmitVecFunc)(zuFVec*, float, float);
// Indexed by emitterBirthType, so the order X, Y, Z has to stay.
const EmitVecFunc emitVecFuncTable[3] = {efctQuboidMitterXVecEmitFunc, efctQuboidMitterYVecEmitFunc,
                                         efctQuboidMitterZVecEmitFunc};

// Along the axis s cos(theta); across it s sin(theta) cos(phi) and
// s sin(theta) sin(phi), angles in 4096ths of a turn.
struct Cone {
    float along, across1, across2;
};

Cone cone(float velEmission, float s) {
    if (velEmission == 0.0f) return {-s, 0.0f, 0.0f};
    // Any direction round the axis, as one turn is 4096 units.
    const int phi = EfctFloatToInt((1.0f - 2.0f * EfctEmitterUnitRand()) * 4096.0f);
    // 2048 / 180 formed as pi / 180 * 651.899 (651.899 = 2048 / pi).
    const int theta =
        EfctFloatToInt((1.0f - 2.0f * EfctEmitterUnitRand()) * velEmission * (3.14159265358979f / 180.0f * 651.899f));
    // Turns the integer sine and cosine into fractions, 8192 becoming 0.5. The three parts
    // together keep the length of s whatever the angles are.
    constexpr float ONE = 1.0f / 16384.0f;
    const float st = static_cast<float>(zuSin(theta)) * ONE, ct = static_cast<float>(zuCos(theta)) * ONE;
    const float sp = static_cast<float>(zuSin(phi)) * ONE, cp = static_cast<float>(zuCos(phi)) * ONE;
    return {s * ct, s * st * cp, s * st * sp};
}

}  // namespace

void efctQuboidMitterXVecEmitFunc(zuFVec* worldVel, float velEmission, float vel) {
    const Cone c = cone(velEmission, vel);
    *worldVel = {c.along, c.across1, c.across2, 0.0f};
}

void efctQuboidMitterYVecEmitFunc(zuFVec* worldVel, float velEmission, float vel) {
    const Cone c = cone(velEmission, vel);
    *worldVel = {c.across1, c.along, c.across2, 0.0f};
}

void efctQuboidMitterZVecEmitFunc(zuFVec* worldVel, float velEmission, float vel) {
    const Cone c = cone(velEmission, vel);
    *worldVel = {c.across1, c.across2, c.along, 0.0f};
}

int EfctCuboidEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = emitterParam->emitterWork;
    if (!ew) return 0;
    const zuMat* ltm = EfctFrameGetLTM(ew->emitterFrame);
    zuMat m;
    // The copy is filled only when the frame has a matrix; otherwise null is passed on below and m
    // is never read.
    if (ltm) m = *ltm;
    const EfctEmitterInitData* data = ew->initData;
    float e[3] = {0.0f, 0.0f, 0.0f};
    EfctEmitterShapeKeyLookup(data->paramKey.get(), sizeof(EfctCuboidEmitterKey), data->paramKeyNums,
                              emitterParam->time, 3, e);
    float w[3];
    EfctEmitterWorkGetRndReal(ew, w, 3, 65535);
    // Centres the box on the origin: an extent of 10 with a draw of 0.25 gives -2.5.
    const zuFVec pos = {-e[0] / 2.0f + w[0] * e[0], -e[1] / 2.0f + w[1] * e[1], -e[2] / 2.0f + w[2] * e[2], 1.0f};
    const float s = EfctEmitterBirthSpeed(emitterParam);
    // The table has three entries, so birth types above 2 fall back to the Y axis.
    const int axis = data->emitterBirthType <= 2 ? data->emitterBirthType : 1;
    zuFVec vel;
    emitVecFuncTable[axis](&vel, emitterParam->birthVelEmission, s);
    return EfctEmitterPlaceParticle(emitterParam, ltm ? &m : nullptr, pos, vel, particlePos, particleVel);
}
