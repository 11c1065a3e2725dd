/*
 * Slows particles by adding a force against their velocity. EfctFAirResistAttach registers the
 * callbacks for this kind of force field; for each batch, ForceAirResistParticles samples the keys
 * at the given time, varies the coefficient once at random and passes it to the function chosen by
 * the field's type.
 */
#include <cmath>

#include "src/game/efct/efct_f_rotater.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "src/sys/s_main.h"

namespace {

typedef void (*VariantFunc)(EfctParticle*, int, float, float);
// Indexed by the field's type; the caller skips types past the end, so its limit must grow with
// the table.
const VariantFunc forceCulcFuncW[1] = {EfctForceAirResistParticles};

constexpr float FORCE_ZERO = 5e-6f;

}  // namespace

int EfctFAirResistAttach() {
    EfctForceFieldRegisterKind(FF_AIR_RESIST, ForceAirResistInit, ForceAirResistParticles, ForceAirResistDestroy,
                               EfctFAirResistRender, EfctAirResistFieldUnserialize, ForceAirResistInvalidCheck);
    return 1;
}

EfctForceField* ForceAirResistInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void ForceAirResistParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input) return;
    float v[3];
    if (!EfctForceFieldSample(ff, sizeof(EfctAirResistField), t, 3, v)) return;
    const float c = v[0], minVel = v[1], change = v[2];
    // Nothing is drawn from the random generator when both coefficient and variation are
    // negligible.
    if (!(std::fabs(c) > 0.001f) && !(std::fabs(change) > 0.001f)) return;
    // One draw per batch, whatever the variant.
    const float c2 = c + (1.0f - RandF(2.0f)) * change;
    if (ff->type < 1) forceCulcFuncW[ff->type](input->particle, input->particleNum, c2, minVel);
}

void ForceAirResistDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFAirResistRender(EfctForceField*) {}

void* EfctAirResistFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctAirResistField));
}

// Checks floats 0 and 2, the coefficient and its variation, because a minimum speed alone produces
// no force.
int ForceAirResistInvalidCheck(void* keys, int keyNums) {
    return EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctAirResistField), 0) &&
           EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctAirResistField), 2);
}

void EfctForceAirResistParticles(EfctParticle* particles, int particleNums, float c, float minVel) {
    for (int i = 0; i < particleNums; i++) {
        EfctParticle& p = particles[i];
        if (!EfctForceParticleActive(&p)) continue;
        // Squared lengths against squared limits: no root per particle.
        const float speed2 = p.vel.x * p.vel.x + p.vel.y * p.vel.y + p.vel.z * p.vel.z;
        // A negative minVel switches the limit off. With minVel 3, velocity (3, 4, 0) passes as 25
        // > 9, while a speed of exactly 3 is skipped.
        if (minVel >= 0.0f && !(speed2 > minVel * minVel)) continue;
        // Added to forces already gathered: c 0.5 at velocity 4 contributes -2.
        p.force.x += -c * p.vel.x;
        p.force.y += -c * p.vel.y;
        p.force.z += -c * p.vel.z;
        p.force.w += -c * p.vel.w;
        const zuFVec& f = p.force;
        // Tests the sum of all forces so far, and clears w as well.
        if (f.x * f.x + f.y * f.y + f.z * f.z <= FORCE_ZERO * FORCE_ZERO) p.force = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    }
}
