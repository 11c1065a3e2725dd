/*
 * Adds noise-driven forces to particles. A step samples amplitude, frequency and octaves from the
 * keys and picks one of three variants by the field's type; the variants share one loop and differ
 * in the noise function and in how mass and timer enter. That loop writes each noise result to a
 * file-level vector before adding it, so it is not reentrant. Loading refuses a whole record over
 * one key with too many octaves.
 */
#include "src/game/efct/efct_f_turbulence.h"

#include <algorithm>
#include <cmath>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "zu/sys/zu_memory.h"

namespace {

typedef void (*VariantFunc)(EfctParticle*, int, float, float, float);
// Indexed by the field's type, so the order is part of the data format, and the length must agree
// with the type test in ForceTurbulenceParticles.
const VariantFunc forceCulcFuncW[3] = {EfctForceTurbulenceParticles, EfctForceTurbulenceParticles_plane,
                                       EfctForceTurbulenceParticles_2};

// The turbulence of one particle before it is added; w stays 0.
zuFVec force;

// Chooses two things at once: the extra input of the noise and the scale of the result. Timer
// feeds the particle's timer and divides by mass; Mass feeds the mass and multiplies by it.
enum class Factor { Timer, Mass };

void turbulence(EfctParticle* p, int n, float octaves, float frequency, float amp, bool plane, Factor h) {
    const int oct = std::min(EfctFloatToInt(octaves), EFCT_TURBULENCE_OCTAVES_MAX);
    for (int i = 0; i < n; i++) {
        if (!EfctForceParticleActive(&p[i])) continue;
        float scale;
        if (h == Factor::Timer) {
            // A massless particle has no acceleration to give it.
            if (p[i].m == 0.0f) continue;
            // Heavier particles are pushed less: a mass of 4 takes a quarter of the noise value.
            scale = 1.0f / p[i].m;
        } else {
            scale = p[i].m;
        }
        const float factor = h == Factor::Timer ? p[i].timer : p[i].m;
        if (plane)
            EfctCulcTurbulence_plane(&force, &p[i].pos, factor, oct, frequency, amp);
        else
            EfctCulcTurbulence(&force, &p[i].pos, factor, oct, frequency, amp);
        p[i].force.x += force.x * scale;
        p[i].force.y += force.y * scale;
        p[i].force.z += force.z * scale;
        p[i].force.w += force.w * scale;
    }
}

}  // namespace

int EfctFTurbulenceAttach() {
    EfctForceFieldRegisterKind(FF_TURBULENCE, ForceTurbulenceInit, ForceTurbulenceParticles, ForceTurbulenceDestroy,
                               EfctFTurbulenceRender, EfctTurbulenceFieldUnserialize, ForceTurbulenceInvalidCheck);
    return 1;
}

EfctForceField* ForceTurbulenceInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void ForceTurbulenceParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input) return;
    float v[3];
    if (!EfctForceFieldSample(ff, sizeof(EfctTurbulenceField), t, 3, v)) return;
    // Written as a negated comparison so that a NaN amplitude returns too.
    if (!(std::fabs(v[0]) > 0.001f) || ff->type >= 3) return;
    // The sample order is amp, frequency, octaves; the variants take them the other way round.
    forceCulcFuncW[ff->type](input->particle, input->particleNum, v[2], v[1], v[0]);
}

void ForceTurbulenceDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFTurbulenceRender(EfctForceField*) {}

void* EfctTurbulenceFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    auto* keys = static_cast<EfctTurbulenceField*>(
        EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctTurbulenceField)));
    for (int k = 0; keys && k < keyNums; k++) {
        // A key of exactly 64 passes, 64.5 does not.
        if (!(keys[k].octaves > static_cast<float>(EFCT_TURBULENCE_OCTAVES_MAX))) continue;
        scePrintf("EfctTurbulenceFieldUnserialize: key %d asks for more than %d octaves, record refused\n", k,
                  EFCT_TURBULENCE_OCTAVES_MAX);
        // Not charged: the loader's copy of stored data, no instance's.
        if (allocFlg) zuFree(keys);
        return nullptr;
    }
    return keys;
}

int ForceTurbulenceInvalidCheck(void* keys, int keyNums) {
    // Value 0 is amp: without amplitude, frequency and octaves make no difference.
    return EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctTurbulenceField), 0);
}

void EfctForceTurbulenceParticles(EfctParticle* particles, int particleNums, float octaves, float frequency,
                                  float amp) {
    turbulence(particles, particleNums, octaves, frequency, amp, false, Factor::Timer);
}

void EfctForceTurbulenceParticles_plane(EfctParticle* particles, int particleNums, float octaves, float frequency,
                                        float amp) {
    turbulence(particles, particleNums, octaves, frequency, amp, true, Factor::Timer);
}

void EfctForceTurbulenceParticles_2(EfctParticle* particles, int particleNums, float octaves, float frequency,
                                    float amp) {
    turbulence(particles, particleNums, octaves, frequency, amp, false, Factor::Mass);
}
