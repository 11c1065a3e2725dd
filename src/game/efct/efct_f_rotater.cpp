/*
 * Steers the rotation of particles toward a keyed target angle. The first rotater changes the
 * rotation speed dRot step by step, scaled by power, dt and mass, and its type 1 adds damping near
 * the target. The second waits until the angle cRot comes within a range of the target, then sets
 * both angle and speed outright. Keys hold degrees and the arithmetic uses radians, while
 * particles store s16 values at 256 units per radian, so each read divides by 256 and each write
 * goes through add_angle() or angle_of().
 */
#include <bit>
#include <cmath>

#include "src/game/efct/efct_f_rotater.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"

namespace {

constexpr float DEG_TO_RAD = std::bit_cast<float>(0x3C8EFA34u);
constexpr float PI = std::bit_cast<float>(0x40490FDAu);
// Compared with dRot / 256; below this the damped rotater stops the particle.
constexpr float REST_SPEED = 0.1f;

typedef void (*RotaterFunc)(EfctParticle*, int, float, float, float, float);
const RotaterFunc forceCulcFuncW[2] = {EfctForceRotaterParticles, EfctForceResistRotaterParticles};

typedef void (*Rotater2Func)(EfctParticle*, int, zuMat*, float, float, float);
const Rotater2Func forceCulcFuncW2[1] = {EfctForceRotater2Particles};

// The stored angles wrap as 16-bit integers.
s16 add_angle(s16 a, float step) {
    // The sum is made unsigned so that overflow wraps instead of being undefined: 32767 plus one
    // unit becomes -32768. A step of 0.5 adds 128 units.
    return static_cast<s16>(
        static_cast<u16>(static_cast<u32>(static_cast<s32>(a)) + static_cast<u32>(EfctFloatToInt(step * 256.0f))));
}

s16 angle_of(float radians) {
    return static_cast<s16>(static_cast<u16>(static_cast<u32>(EfctFloatToInt(radians * 256.0f))));
}

// Rotater 2's own check: every record can act.
int ForceNormalInvalidCheck(void*, int) { return 0; }

// Steps 1 to 3 of both rotaters: the step toward the target the shorter way
// round, without overshooting. False for a massless particle, whose step
// would divide by zero.
bool step_toward(const EfctParticle& p, float power, float targetRot, float* diff, float* step) {
    // Returns before the outputs are written, so callers must check the result before using them.
    if (p.m == 0.0f) return false;
    const float a = static_cast<float>(p.cRot) / 256.0f;
    const float d = targetRot - a;
    float s = power * p.dt / p.m;
    // Going up is shorter when the target is less than half a turn ahead or more than half a turn
    // behind. From 3 to -3, d is -6, so the step goes up through PI.
    const bool positive = (d > 0.0f && d < PI) || d < -PI;
    if (!positive) s = -s;
    // Each clamp acts only when step and distance have the same sign: a distance of 0.2 with a
    // step of 0.5 gives 0.2.
    if (d >= 0.0f && d < s) s = d;
    if (d < 0.0f && s < d) s = d;
    *diff = d;
    *step = s;
    return true;
}

}  // namespace

int EfctFRotaterAttach() {
    EfctForceFieldRegisterKind(FF_ROTATER, ForceRotaterInit, ForceRotaterParticles, ForceRotaterDestroy,
                               EfctFRotaterRender, EfctRotaterFieldUnserialize, ForceRotaterInvalidCheck);
    return 1;
}

int EfctFRotater2Attach() {
    // This ForceNormalInvalidCheck is the one in the unnamed namespace above, not the wind and
    // gravity check of the same name.
    EfctForceFieldRegisterKind(FF_ROTATER2, ForceRotater2Init, ForceRotater2Particles, ForceRotater2Destroy,
                               EfctFRotater2Render, EfctRotater2FieldUnserialize, ForceNormalInvalidCheck);
    return 1;
}

EfctForceField* ForceRotaterInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void ForceRotaterParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input) return;
    // In order: target in degrees, power, resist, and range in degrees. Types other than 0 and 1
    // leave the particles alone.
    float v[4];
    if (!EfctForceFieldSample(ff, sizeof(EfctRotaterField), t, 4, v)) return;
    const float targetRot = EfctForceWrapAngle(v[0] * DEG_TO_RAD);
    if (ff->type == 0)
        forceCulcFuncW[0](input->particle, input->particleNum, v[1], targetRot, 0.0f, 0.0f);
    else if (ff->type == 1)
        forceCulcFuncW[1](input->particle, input->particleNum, v[1], targetRot, v[2], v[3] * DEG_TO_RAD);
}

void ForceRotaterDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFRotaterRender(EfctForceField*) {}

void* EfctRotaterFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctRotaterField));
}

int ForceRotaterInvalidCheck(void*, int) { return 0; }

// The two unnamed floats are there so that the signature fits the table shared with the damped
// version.
void EfctForceRotaterParticles(EfctParticle* particles, int particleNums, float power, float targetRot, float, float) {
    for (int i = 0; i < particleNums; i++) {
        EfctParticle& p = particles[i];
        if (!(p.flag & PARTICLE_UPDATE)) continue;
        float diff, step;
        // The step goes into the speed, not the angle, so the turn builds up over successive
        // calls.
        if (step_toward(p, power, targetRot, &diff, &step)) p.dRot = add_angle(p.dRot, step);
    }
}

void EfctForceResistRotaterParticles(EfctParticle* particles, int particleNums, float power, float targetRot,
                                     float resist, float range) {
    for (int i = 0; i < particleNums; i++) {
        EfctParticle& p = particles[i];
        if (!(p.flag & PARTICLE_UPDATE)) continue;
        float diff, step;
        if (!step_toward(p, power, targetRot, &diff, &step)) continue;
        // Damping applies only within range of the target, judged by the distance before this
        // step; a range of 0 switches it off.
        if (range > 0.0f && -range <= diff && diff <= range) {
            const float w = static_cast<float>(p.dRot) / 256.0f;
            const float s = w + step;
            // Nearly at rest, the particle is stopped dead: speed 0.3 with step -0.25 leaves 0.05,
            // below the limit. Clearing step keeps the add below from starting it again.
            if ((s > 0.0f && s < REST_SPEED) || (s > -REST_SPEED && s < 0.0f)) {
                p.dRot = 0;
                step = 0.0f;
            } else {
                // Resistance grows with the current speed and opposes it. Speed 1, dt 1, resist
                // 0.5 and mass 1 turn a step of 0.1 into -0.4.
                step = step - w * p.dt * resist / p.m;
            }
        }
        p.dRot = add_angle(p.dRot, step);
    }
}

EfctForceField* ForceRotater2Init(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void ForceRotater2Particles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input || !ff || !ff->initData || ff->type == 1) return;
    float v[3];
    if (!EfctForceFieldSample(ff, sizeof(EfctRotater2Field), t, 3, v)) return;
    const float targetRot = EfctForceWrapAngle(v[0] * DEG_TO_RAD);
    const float range = EfctForceWrapAngle(v[1] * DEG_TO_RAD);
    const float nextDRot = EfctForceWrapAngle(v[2] * DEG_TO_RAD);
    // The matrix argument may be null because EfctForceRotater2Particles does not read it.
    if (ff->type == 0) forceCulcFuncW2[0](input->particle, input->particleNum, nullptr, targetRot, range, nextDRot);
}

void ForceRotater2Destroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFRotater2Render(EfctForceField*) {}

void* EfctRotater2FieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctRotater2Field));
}

void EfctForceRotater2Particles(EfctParticle* particles, int particleNums, zuMat*, float targetRot,
                                float targetRotRange, float nextDRot) {
    for (int i = 0; i < particleNums; i++) {
        EfctParticle& p = particles[i];
        if (!(p.flag & PARTICLE_UPDATE)) continue;
        const float a = static_cast<float>(p.cRot) / 256.0f;
        // Both ends are included. With target 1.0 and range 0.25, an angle of 1.2 snaps to 1.0,
        // stored as 256. Neither mass nor dt plays a part, so the change is immediate.
        if (targetRot - targetRotRange <= a && a <= targetRot + targetRotRange) {
            p.cRot = angle_of(targetRot);
            p.dRot = angle_of(nextDRot);
        }
    }
}
