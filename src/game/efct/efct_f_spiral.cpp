/*
 * Moves particles around the Y axis of a force field's frame and toward or away from its centre by
 * rewriting their positions. The attach function registers the callbacks for the field kind; a
 * step then samples the keys, carries each position into the frame, turns it, pulls it and carries
 * it back. Key loading and the check for keys without effect go through helpers that take the
 * record size.
 */
#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_f_rotater.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float SPIRAL_ZERO = 5e-6f;

}  // namespace

int EfctFSpiralAttach() {
    EfctForceFieldRegisterKind(FF_SPIRAL, ForceSpiralInit, ForceSpiralParticles, ForceSpiralDestroy, EfctFSpiralRender,
                               EfctSpiralFieldUnserialize, ForceSpiralInvalidCheck);
    return 1;
}

EfctForceField* ForceSpiralInit(EfctForceFieldInitData*) {
    EfctForceField* ff = EfctForceFieldAlloc();
    if (ff) ff->work = EfctControlWorkCalloc(1, sizeof(FFSpiralWork), __func__);
    EfctNoiseInit(1000);
    return ff;
}

void ForceSpiralParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    // The count test also makes the read of particle[0] below valid.
    if (!input || !ff || !ff->initData || input->particleNum < 1) return;
    float v[4];
    if (!EfctForceFieldSample(ff, sizeof(EfctSpiralField), t, 4, v)) return;
    const float radian = v[0], toCenter = v[1], r1 = v[2], r2 = v[3];
    if (!(std::fabs(radian) > SPIRAL_ZERO) && !(std::fabs(toCenter) > SPIRAL_ZERO)) return;
    // One step time serves the whole batch.
    const float T = input->particle[0].dt;
    const float pull = -toCenter * T;
    zuMat reconv, conv;
    EfctForceFrameTransform(ff, input, &reconv);
    // conv takes world positions into the frame, reconv takes them back.
    sceVu0InversMatrix(conv.m, reconv.m);
    for (int i = 0; i < input->particleNum; i++) {
        EfctParticle& p = input->particle[i];
        zuFVec q = EfctForceApplyPoint(conv, zuFVec{p.pos.x, p.pos.y, p.pos.z, 1.0f});
        const float d = EfctForceLength(q);
        float angle = radian * T;
        if (ff->type == 0) {
            // With r1 = 100 and r2 = 300, a particle at 200 turns by (300 - 200) / 200, half the
            // angle. The r2 - r1 test keeps the division from a zero width.
            if (r2 <= d && d > r1)
                angle = 0.0f;
            else if (r1 < d && d < r2 && r2 - r1 > 0.0f)
                angle = radian * T * (r2 - d) / (r2 - r1);
        }
        zuMat rot;
        sceVu0UnitMatrix(rot.m);
        sceVu0RotMatrixY(rot.m, rot.m, angle);
        q = EfctForceApplyPoint(rot, zuFVec{q.x, q.y, q.z, 1.0f});
        // This tests the distance per step, not the rate: 0.0002 units per second at a step of
        // 1/60 is about 3.3e-6 and is skipped.
        if (std::fabs(pull) > SPIRAL_ZERO) {
            const float d2 = EfctForceLength(q);
            // The d2 > 0 test guards the divisions when r1 is negative.
            if (d2 > r1 && d2 > 0.0f) {
                q.x += q.x * pull / d2;
                q.z += q.z * pull / d2;
            }
        }
        const zuFVec w = EfctForceApplyPoint(reconv, zuFVec{q.x, q.y, q.z, 1.0f});
        p.pos.x = w.x;
        p.pos.y = w.y;
        p.pos.z = w.z;
    }
}

void ForceSpiralDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFSpiralRender(EfctForceField*) {}

void* EfctSpiralFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctSpiralField));
}

int ForceSpiralInvalidCheck(void* keys, int keyNums) {
    // The keys count as without effect when both the turn (value 0) and the pull (value 1) are
    // small.
    return EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctSpiralField), 0) &&
           EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctSpiralField), 1);
}
