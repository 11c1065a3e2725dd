/*
 * Four kinds of force field that act on particle batches: a sphere that pushes, a ground that
 * bounces, a height that pins, and a snap to a null emitter. The attach functions register each
 * kind's init, particle, destroy, draw and key-reading callbacks, and the force field code then
 * drives them through that table. Except for the null kind, each particle callback first samples
 * its keyed values at time t and leaves the batch alone when there is no sample. The sphere adds
 * to the particles' force, while the others write positions directly. World +y points down, so
 * "below ground" means a larger y.
 */
#include "src/game/efct/efct_d_deflector.h"

#include <cmath>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_map_hit.h"

namespace {

// Set on the control work while the battle's status effects are set up:
// the ground is then the keyed height alone.
constexpr u32 EFCT_CONTROL_STATUS_INIT = 0x1000;
// With the length below, the probe runs from 25 above the particle to 25 below it: at y = 100 it
// sweeps from 75 to 125. Starting above lets it find ground that the particle has already sunk
// into.
constexpr float PROBE_LIFT = 25.0f;
constexpr float PROBE_LENGTH = 50.0f;

// Gives the shared key reader this kind's record size; the other kinds do the same in their public
// unserializers.
void* sphere_keys(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctSphereDeflector));
}

// Fills the draw callback's place for the sphere, which has nothing to draw.
void do_nothing(EfctForceField*) {}

// The map's ground under a particle (+y points down), or DEFLECT_NO_GROUND.
float probe_ground(const zuFVec& pos, float hight) {
    zuFVec from{pos.x, pos.y - PROBE_LIFT, pos.z, pos.w};
    zuFVec sweep{0.0f, PROBE_LENGTH, 0.0f, 0.0f};
    float ground = DEFLECT_NO_GROUND;
    if (gMapHitDetectByPoint(&from, &sweep, gMapHitGetCallbackFunc(3))) {
        HitResult hit{};
        gMapHitGetResultNear(&hit, 0);
        ground = hit.vecPoint.y + hight;
    }
    // The hit result is shared state: it must be read before this line, and it is cleared on a
    // miss as well.
    gMapHitResultClear();
    return ground;
}

}  // namespace

int EfctDSphereAttach() {
    EfctForceFieldRegisterKind(FF_SPHERE_DEFLECTOR, DeflectSphereInit, DeflectSphereParticles, DeflectSphereDestroy,
                               do_nothing, sphere_keys, nullptr);
    return 1;
}

int EfctDGroundAttach() {
    EfctForceFieldRegisterKind(FF_GROUND_DEFLECTOR, DeflectGroundInit, DeflectGroundParticles, DeflectGroundDestroy,
                               nullptr, EfctGroundDeflectorUnserialize, nullptr);
    return 1;
}

int EfctDSeaHeightAttach() {
    EfctForceFieldRegisterKind(FF_SEA_HEIGHT, DeflectSeaHeightInit, DeflectSeaHeightParticles, DeflectSeaHeightDestroy,
                               EfctDSeaHeightRender, EfctSeaHeightDeflectorUnserialize, nullptr);
    return 1;
}

int EfctDNullPosAttach() {
    EfctForceFieldRegisterKind(FF_NULL_POS_SET, DeflectNullPosInit, DeflectNullPosParticles, DeflectNullPosDestroy,
                               nullptr, EfctNullPosDeflectorUnserialize, nullptr);
    return 1;
}

// ---- sphere ----

EfctForceField* DeflectSphereInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void DeflectSphereParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input || !ff) return;
    // The centre in the particles' own space: a local work's positions are
    // local to it.
    zuMat tm;
    EfctForceFrameTransform(ff, input, &tm);
    const zuFVec c = tm.v[3];
    float v[2];
    // The samples come in record order after interType and time, so v[0] is the radius and v[1]
    // the bounce.
    if (!EfctForceFieldSample(ff, sizeof(EfctSphereDeflector), t, 2, v)) return;
    const float r = v[0], bounce = v[1];
    // Written as a negated test so that a NaN radius is refused too; it also keeps the division by
    // r valid.
    if (!(r > 0.0f)) return;
    for (int i = 0; i < input->particleNum; i++) {
        EfctParticle& p = input->particle[i];
        const zuFVec d{p.pos.x - c.x, p.pos.y - c.y, p.pos.z - c.z, 0.0f};
        const float len = EfctForceLength(d);
        // A particle exactly on the centre has no direction to be pushed in, and dividing by its
        // zero length would give NaN.
        if (!(len < r) || len == 0.0f) continue;
        const float push = (r - len) / r * bounce / len;
        p.force.x += d.x * push;
        p.force.y += d.y * push;
        p.force.z += d.z * push;
    }
}

void DeflectSphereDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

// ---- ground ----

EfctForceField* DeflectGroundInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void DeflectGroundParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt) {
    if (!input) return;
    float v[3];
    if (!EfctForceFieldSample(ff, sizeof(EfctGroundDeflector), t, 3, v)) return;
    const float hight = v[0], bounce = v[1], friction = v[2];
    bool probe = false;
    float ground = hight;
    // During status effect setup neither the map nor the emitter is consulted. Otherwise the probe
    // flag wins over the emitter child flag.
    if (!EfctControlWorkCheckFlg(EFCT_CONTROL_STATUS_INIT)) {
        if (ff->initData->flg & FF_FLG_GROUND_PROBE) {
            probe = true;
        } else if (ff->initData->flg & FF_FLG_EMITTER_CHILD) {
            zuFVec w{};
            EfctBasicGetWorldPos(&ff->header, &w);
            ground = w.y + hight;
        }
    }
    for (int i = 0; i < input->particleNum; i++) {
        EfctParticle& p = input->particle[i];
        // The height is replaced for each particle. Where no map is found it is 50000, so far down
        // that the test below normally skips the particle.
        if (probe) ground = probe_ground(p.pos, hight);
        // Tests where the particle will be after this step. With ground 10, y = 9, speed 20 and dt
        // = 0.1 it would reach 11, so it is put at 10; a bounce of 0.5 then gives it speed -10.
        if (!(ground < p.pos.y + p.vel.y * dt)) continue;
        // Kept because the friction below needs the speed of the impact, not the reversed one.
        const float vy = p.vel.y;
        p.pos.y = ground;
        p.vel.y = -vy * bounce;
        // A massless particle has no friction term.
        if (!(friction > 0.0f) || p.m == 0.0f) continue;
        const float L = std::sqrt(p.vel.x * p.vel.x + p.vel.z * p.vel.z);
        if (L == 0.0f) continue;
        const float nx = p.vel.x / L, nz = p.vel.z / L;
        // Friction grows with the impact speed and shrinks with mass. For horizontal speed (3, 4),
        // vy = 10, friction 0.2 and mass 1, k is 2, so the length drops from 5 to 3 and the speed
        // becomes (1.8, 2.4).
        const float k = vy * friction / p.m;
        const float cut = std::fabs(k) < L ? k : L;
        p.vel.x += nx * -cut;
        p.vel.z += nz * -cut;
        // Friction at least as large as the horizontal speed stops the particle; setting zero
        // outright leaves no rounding residue.
        if (!(std::fabs(k) < L)) p.vel.x = p.vel.z = 0.0f;
    }
}

void DeflectGroundDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void* EfctGroundDeflectorUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctGroundDeflector));
}

// ---- sea height ----

EfctForceField* DeflectSeaHeightInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void DeflectSeaHeightParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input) return;
    float offset;
    if (!EfctForceFieldSample(ff, sizeof(EfctSeaHeightDeflector), t, 1, &offset)) return;
    float y = offset;
    // Particles of a local emitter are stored in its own space, so the point at the keyed height
    // is carried there and its y used. Without the matrix the height applies as it is.
    if (input->invEmitterLTM) y = EfctForceApplyPoint(*input->invEmitterLTM, zuFVec{0.0f, offset, 0.0f, 1.0f}).y;
    // Only the position is pinned; the velocity is left as it was.
    for (int i = 0; i < input->particleNum; i++) input->particle[i].pos.y = y;
}

void DeflectSeaHeightDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctDSeaHeightRender(EfctForceField*) {}

void* EfctSeaHeightDeflectorUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctSeaHeightDeflector));
}

// ---- null position ----

EfctForceField* DeflectNullPosInit(EfctForceFieldInitData*) { return EfctForceFieldAlloc(); }

// Uses neither the keys nor the time. The batch must belong to a null emitter, since the attach
// call works from that emitter's work; other emitter types are left alone.
void DeflectNullPosParticles(ForceFieldInputParticle* input, EfctForceField*, float, float) {
    if (!input || !input->particleWork) return;
    EfctEmitterWork* ew = input->particleWork->emitterWork;
    if (!ew || !ew->initData || ew->initData->emitterType != EMITTER_TYPE_NULL) return;
    EfctNullEmitterParticleAttachNull(ew, input->particle, input->particleNum);
}

void DeflectNullPosDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void* EfctNullPosDeflectorUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctNullPosDeflector));
}
