/*
 * Places particles at random points of a rectangle centred on the emitter, and holds the random
 * number, speed and placement helpers shared with other shapes. A shape works out position and
 * velocity in the emitter's own frame and passes them to EfctEmitterPlaceParticle last.
 */
#include "src/game/efct/efct_e_square.h"

#include <bit>
#include <cmath>

#include "src/sys/s_main.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr float PI = 3.14159265358979f;

}  // namespace

// 1 / 65535 as the float 1.5259022e-05.
float EfctEmitterUnitRand() { return static_cast<float>(Rand(65535)) * std::bit_cast<float>(0x37800080u); }

// Negative for a positive birthVel: with birthVel 2 and birthVelChange 0.5 the result lies between
// -2.5 and -1.5.
float EfctEmitterBirthSpeed(const EfctEmitterFuncParam* param) {
    if (param->birthVelChange > 0.0f)
        return (1.0f - 2.0f * EfctEmitterUnitRand()) * param->birthVelChange - param->birthVel;
    return -param->birthVel;
}

int EfctEmitterPlaceParticle(const EfctEmitterFuncParam* param, const zuMat* ltm, zuFVec pos, zuFVec vel,
                             zuFVec* particlePos, zuFVec* particleVel) {
    if (param->pType != 1 && ltm) {
        zuVu0ApplyMatrixXYZ1(&pos, ltm, &pos);
        zuVu0ApplyMatrixXYZ0(&vel, ltm, &vel);
    }
    // Added after the matrix, so the emitter's own velocity is not rotated by its frame.
    const zuFVec& add = param->emitterWork->vel;
    *particlePos = pos;
    *particleVel = {vel.x + add.x, vel.y + add.y, vel.z + add.z, vel.w + add.w};
    return 1;
}

int EfctSpecialSquareEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = emitterParam->emitterWork;
    if (!ew) return 0;
    const zuMat* ltm = EfctFrameGetLTM(ew->emitterFrame);
    zuMat m;
    if (ltm) m = *ltm;
    const EfctEmitterInitData* data = ew->initData;
    float size[2] = {0.0f, 0.0f};
    EfctEmitterShapeKeyLookup(data->paramKey.get(), sizeof(EfctEmitterSizeKey), data->paramKeyNums,
                              emitterParam->time, 2, size);
    float w[2];
    EfctEmitterWorkGetRndReal(ew, w, 2, 65535);
    // Centred on the origin: with width 4, w[0] of 0 gives x = -2 and 0.5 gives x = 0.
    const zuFVec pos = {-size[0] / 2.0f + w[0] * size[0], 0.0f, -size[1] / 2.0f + w[1] * size[1], 1.0f};
    const float s = EfctEmitterBirthSpeed(emitterParam);
    zuFVec vel = {0.0f, -s, 0.0f, 0.0f};
    if (emitterParam->birthVelEmission != 0.0f) {
        const float phi = 2.0f * PI * (1.0f - 2.0f * EfctEmitterUnitRand());
        // birthVelEmission is in degrees: theta lies within plus or minus that angle of the Y
        // axis, and phi turns the tilt around it.
        const float theta = (1.0f - 2.0f * EfctEmitterUnitRand()) * emitterParam->birthVelEmission * PI / 180.0f;
        vel = {s * sinf(theta) * cosf(phi), s * cosf(theta), s * sinf(theta) * sinf(phi), 0.0f};
    }
    return EfctEmitterPlaceParticle(emitterParam, ltm ? &m : nullptr, pos, vel, particlePos, particleVel);
}
