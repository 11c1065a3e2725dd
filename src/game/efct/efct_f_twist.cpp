/*
 * Pushes particles around the Y axis of a force field's frame. A step samples the angular speed,
 * builds the frame's transform and hands both to the particle loop, which works out where each
 * particle should be on its circle after its own step and adds the force that leads there.
 * Positions and velocities are handled in the frame, and the result is turned back to world space.
 */
#include <bit>
#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_f_rotater.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "zu/misc/zu_fmath.h"
#include "zu/misc/zu_imath.h"

namespace {

// 4096 / 2pi: radians to integer-cosine steps.
constexpr float RAD_TO_TABLE = std::bit_cast<float>(0x4422F983u);

typedef void (*TwistFunc)(EfctParticle*, int, zuMat*, float);
const TwistFunc forceCulcFuncW[1] = {EfctForceTwistParticles};

}  // namespace

int EfctFTwistAttach() {
    EfctForceFieldRegisterKind(FF_TWIST, ForceTwistInit, ForceTwistParticles, ForceTwistDestroy, EfctFTwistRender,
                               EfctTwistFieldUnserialize, ForceTwistInvalidCheck);
    return 1;
}

EfctForceField* ForceTwistInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void ForceTwistParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input) return;
    float omega;
    if (!EfctForceFieldSample(ff, sizeof(EfctTwistField), t, 1, &omega)) return;
    // Negated so that a NaN speed returns as well.
    if (!(std::fabs(omega) > 0.001f)) return;
    zuMat tm;
    EfctForceFrameTransform(ff, input, &tm);
    if (ff->type == 0) forceCulcFuncW[0](input->particle, input->particleNum, &tm, omega);
}

void ForceTwistDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFTwistRender(EfctForceField*) {}

void* EfctTwistFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctTwistField));
}

int ForceTwistInvalidCheck(void* keys, int keyNums) {
    return EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctTwistField), 0);
}

void EfctForceTwistParticles(EfctParticle* particles, int particleNums, zuMat* tm, float vel) {
    if (!tm || vel == 0.0f) return;
    zuMat inv;
    sceVu0InversMatrix(inv.m, tm->m);
    for (int i = 0; i < particleNums; i++) {
        EfctParticle& p = particles[i];
        if (!(p.flag & PARTICLE_UPDATE)) continue;
        // A particle that has not stepped yet has no step to reach the circle in.
        const float dt = p.dt;
        if (dt == 0.0f) continue;
        zuFVec lp = EfctForceApplyPoint(inv, zuFVec{p.pos.x, p.pos.y, p.pos.z, 1.0f});
        zuFVec lv = EfctForceApplyVector(inv, p.vel);
        // Dropping height and vertical speed makes r the distance from the Y axis and leaves the
        // force without a part along it.
        lp.y = 0.0f;
        lv.y = 0.0f;
        const float r = EfctForceLength(lp);
        const float theta = zuAtan2fFast(lp.z, lp.x);
        // A quarter turn, pi/2, becomes 1024 steps of the 4096 in a circle.
        const int k = EfctFloatToInt((theta + vel * dt) * RAD_TO_TABLE);
        // zuCos and zuSin results are scaled by 16384, which stands for 1.0.
        const zuFVec target{r * static_cast<float>(zuCos(k)) / 16384.0f, 0.0f,
                            r * static_cast<float>(zuSin(k)) / 16384.0f, 0.0f};
        // The velocity needed to reach the target in one step, less the present one, over the
        // step. A gap of 0.5 with dt 0.5 and lv.x 0.2 gives (1.0 - 0.2) / 0.5 = 1.6. Existing
        // speed is thus corrected, not added to.
        const zuFVec a{((target.x - lp.x) / dt - lv.x) / dt, 0.0f, ((target.z - lp.z) / dt - lv.z) / dt, 0.0f};
        const zuFVec f = EfctForceApplyVector(*tm, a);
        p.force.x += f.x;
        p.force.y += f.y;
        p.force.z += f.z;
        p.force.w += f.w;
    }
}
