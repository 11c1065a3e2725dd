/*
 * Adds wind and gravity to the particles' accumulated force. Both kinds run through particles(),
 * which samples strength and decay, builds the field's frame matrix and picks a shape function by
 * the field's type. The public shape functions only fix the axis, the sign and the use of mass
 * before entering the shared planar, spherical or pillar loop, which calls one force function per
 * active particle. Forces are added rather than assigned, so several fields can act on the same
 * particle, and no state is kept between calls.
 */
#include "src/game/efct/efct_f_normal.h"

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_particle.h"

namespace {

typedef void (*ShapeFunc)(EfctParticle*, int, zuMat*, float, float);
// Indexed by ff->type, so both tables must keep the order planar, spherical, pillar.
const ShapeFunc forceCulcFuncW[3] = {EfctForceWindPlanarParticles, EfctForceWindSphericalParticles,
                                     EfctForceWindPillarParticles};
const ShapeFunc forceCulcFuncG[3] = {EfctForceGravityPlanarParticles, EfctForceGravitySphericalParticles,
                                     EfctForceGravityPillarParticles};

// Strength 10 with decay 0.5 at distance 2 gives 10 * e^-1, about 3.7. Zero decay means the same
// strength everywhere and skips the exponential.
float falloff(float s, float decay, float distance) { return decay != 0.0f ? s * expf(-decay * distance) : s; }

void add(zuFVec* force, const zuFVec& f) {
    force->x += f.x;
    force->y += f.y;
    force->z += f.z;
    force->w += f.w;
}

// Takes one axis row of the frame and removes its scale, so that a scaled frame does not change
// the strength or the measured distance. A zero row stays zero and yields no force.
zuFVec normalized_axis(const zuMat& tm, int row) {
    zuFVec n = tm.v[row];
    n.w = 0.0f;
    const float l = EfctForceLength(n);
    if (l != 0.0f) n = zuFVec{n.x / l, n.y / l, n.z / l, 0.0f};
    return n;
}

// Planar: the strength along the axis, falling off with the distance from
// the plane through the frame's origin.
void planar(EfctParticle* p, int n, zuMat* tm, float strength, float decay, int axis, bool byMass) {
    // The axis is the same for the whole batch, so it is worked out once.
    zuFVec eAt = normalized_axis(*tm, axis);
    for (int i = 0; i < n; i++) {
        if (!EfctForceParticleActive(&p[i])) continue;
        // Gravity's strength grows with the mass so its acceleration does not.
        EfctForcePlanarCulcFuncCore(&p[i].pos, &p[i].vel, &p[i].force, &eAt, tm, byMass ? strength * p[i].m : strength,
                                    decay);
    }
}

void spherical(EfctParticle* p, int n, zuMat* tm, float strength, float decay, bool gravity) {
    // Row 3 of the frame matrix holds its origin, which is the centre of the sphere.
    zuFVec c = tm->v[3];
    for (int i = 0; i < n; i++) {
        if (!EfctForceParticleActive(&p[i])) continue;
        // Wind pushes outward; gravity is negated to pull inward and multiplied by the mass.
        // Strength 10 on a particle of mass 2 becomes 10 for wind and -20 for gravity.
        EfctForceSphericalCulcFunc(&p[i].pos, &p[i].vel, &p[i].force, &c, gravity ? -strength * p[i].m : strength,
                                   decay);
    }
}

void pillar(EfctParticle* p, int n, zuMat* tm, float strength, float decay, bool gravity) {
    zuMat inv;
    // The force function works in the frame's own space, and one inverse serves the whole batch.
    sceVu0InversMatrix(inv.m, tm->m);
    for (int i = 0; i < n; i++) {
        if (!EfctForceParticleActive(&p[i])) continue;
        EfctForcePillarCulcFunc(&p[i].pos, &p[i].vel, &p[i].force, tm, &inv, gravity ? -strength * p[i].m : strength,
                                decay);
    }
}

void particles(ForceFieldInputParticle* input, EfctForceField* ff, float t, const ShapeFunc* table) {
    if (!input) return;
    float v[2];
    if (!EfctForceFieldSample(ff, sizeof(EfctNormalField), t, 2, v)) return;
    const float strength = v[0];
    // Strengths within 0.001 of zero do nothing. Written as a negated comparison, the test also
    // rejects NaN. Negative strengths pass and reverse the force.
    if (!(std::fabs(strength) > 0.001f)) return;
    // A negative decay would make the exponential grow with distance, so it is treated as no
    // decay.
    const float decay = v[1] < 0.0f ? 0.0f : v[1];
    // Each shape table has three entries, so higher types must stop before the lookup.
    if (ff->type >= 3) return;
    zuMat tm;
    EfctForceFrameTransform(ff, input, &tm);
    table[ff->type](input->particle, input->particleNum, &tm, strength, decay);
}

}  // namespace

int EfctFNormalAttach() {
    // The two kinds differ only in their particle callback; allocation, key reading and the
    // validity check are shared, so a change to one of those affects both.
    EfctForceFieldRegisterKind(FF_WIND, ForceWindInit, ForceWindParticles, ForceNormalDestroy, EfctFNormalRender,
                               EfctNormalFieldUnserialize, ForceNormalInvalidCheck);
    EfctForceFieldRegisterKind(FF_GRAVITY, ForceWindInit, ForceGravityParticles, ForceNormalDestroy, EfctFNormalRender,
                               EfctNormalFieldUnserialize, ForceNormalInvalidCheck);
    return 1;
}

EfctForceField* ForceWindInit(EfctForceFieldInitData*) { return EfctForceFieldAlloc(); }

void ForceWindParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    particles(input, ff, t, forceCulcFuncW);
}

void ForceGravityParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    particles(input, ff, t, forceCulcFuncG);
}

void ForceNormalDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFNormalRender(EfctForceField*) {}

void* EfctNormalFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctNormalField));
}

int ForceNormalInvalidCheck(void* keys, int keyNums) {
    return EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctNormalField), 0);
}

void EfctForceWindPlanarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay) {
    // Wind blows along the frame's Z row, and its force does not depend on mass.
    planar(particles, particleNums, tm, strength, decay, 2, false);
}

void EfctForceWindSphericalParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength,
                                     float decay) {
    spherical(particles, particleNums, tm, strength, decay, false);
}

void EfctForceWindPillarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay) {
    pillar(particles, particleNums, tm, strength, decay, false);
}

void EfctForceGravityPlanarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength,
                                     float decay) {
    // Gravity acts along the frame's Y row. Unlike the other two gravity shapes the sign is not
    // flipped, so a positive strength pushes toward +Y of the frame.
    planar(particles, particleNums, tm, strength, decay, 1, true);
}

void EfctForceGravitySphericalParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength,
                                        float decay) {
    spherical(particles, particleNums, tm, strength, decay, true);
}

void EfctForceGravityPillarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength,
                                     float decay) {
    pillar(particles, particleNums, tm, strength, decay, true);
}

void EfctForcePlanarCulcFuncCore(zuFVec* pos, zuFVec*, zuFVec* force, zuFVec* eAt, zuMat* fMat, float strength,
                                 float decay) {
    const zuFVec& o = fMat->v[3];
    // Needs eAt at unit length to be a true distance. The absolute value makes both sides of the
    // plane fall off alike while the push keeps one direction: with the origin at y = 1 and a Y
    // axis, a particle at y = -2 is at distance 3.
    const float distance = std::fabs(eAt->x * (pos->x - o.x) + eAt->y * (pos->y - o.y) + eAt->z * (pos->z - o.z));
    const float s = falloff(strength, decay, distance);
    add(force, zuFVec{eAt->x * s, eAt->y * s, eAt->z * s, eAt->w * s});
}

void EfctForceSphericalCulcFunc(zuFVec* pos, zuFVec*, zuFVec* force, zuFVec* fPos, float strength, float decay) {
    zuFVec v{pos->x - fPos->x, pos->y - fPos->y, pos->z - fPos->z, pos->w - fPos->w};
    const float r = EfctForceLength(v);
    // At the exact centre there is no direction to push in, so the division is skipped.
    if (r != 0.0f) v = zuFVec{v.x / r, v.y / r, v.z / r, 0.0f};
    const float s = falloff(strength, decay, r);
    add(force, zuFVec{v.x * s, v.y * s, v.z * s, v.w * s});
}

void EfctForcePillarCulcFunc(zuFVec* pos, zuFVec*, zuFVec* force, zuMat* tm, zuMat* invMat, float strength,
                             float decay) {
    // In the frame's space the pillar is simply the Y axis, so dropping y leaves the radial
    // offset: (3, 7, 4) has r = 5 and direction (0.6, 0, 0.8). r is in frame units, so a scaled
    // frame also scales the falloff.
    zuFVec q = EfctForceApplyPoint(*invMat, zuFVec{pos->x, pos->y, pos->z, 1.0f});
    q.y = 0.0f;
    const float r = std::sqrt(q.x * q.x + q.z * q.z);
    if (r != 0.0f) q = zuFVec{q.x / r, 0.0f, q.z / r, 0.0f};
    const float s = falloff(strength, decay, r);
    q = zuFVec{q.x * s, q.y * s, q.z * s, q.w * s};
    // The push is turned back to the particle's space as a direction, without the frame's
    // translation.
    add(force, EfctForceApplyVector(*tm, q));
}
