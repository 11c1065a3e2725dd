/*
 * Draws particles as points through the gParticle pass. Create attaches a work, installs the draw
 * function once the colour keys are usable and then looks up an optional texture. Drawing opens
 * the pass, sets blending and texture once, and for each visible particle sets the colour and
 * fills the shared vertex template with position, size and, in blur mode, velocity before kicking
 * it. The end calls after the list close the pass.
 */
#include "src/game/efct/efct_p_r_point.h"

#include <cmath>

#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_particle.h"
#include "zu/sys/zu_memory.h"

void* EfctPPointRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctPPointRenderWork>(renderWork);
    if (!work) return nullptr;
    work->type = EFCT_P_POINT;
    // Without colour keys there is no colour to draw, and each particle looks
    // its colour up among the keys every frame: keys past the work's budget
    // leave it silent too.
    if (!work->initData || work->initData->colorKeyNums == 0 || !work->initData->colorKey ||
        !EfctPRenderElementsFit(renderWork, work->initData->colorKeyNums, "EfctPPointRenderWorkCreate"))
        return work;
    // Installed before the texture lookup because the texture is optional: with texid 0 the points
    // draw without a bind.
    renderWork->renderFunc = EfctPPointRender;
    if (const char* name = work->initData->texDataName.get()) {
        EfctCtrl2DObjInit(&work->efctCtrl2D, name);
        work->texid = EfctCtrl2DGetObjectTexID(&work->efctCtrl2D, 0);
    }
    return work;
}

void* EfctPPointRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    // The references were taken by name whether or not a texture came of
    // them.
    return EfctPRenderWorkDestroy2D<EfctPPointRenderWork>(renderWork);
}

char* EfctPointUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctPPointRenderInitDataUnserializeMain, "EfctPPointRenderInitData");
}

int EfctPPointRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctPPointRenderWork*>(renderWork);
    if (!work || !work->initData) return 0;
    const EfctPPointRenderInitData* d = work->initData;
    const int keyNums = d->colorKeyNums;
    if (keyNums < 1) return 0;
    gParticleDrawPre();
    if (d->testMode == 1) gParticlePixelTest(0, 1, 0, 0, 0, 0, 1);
    EfctgParticleAlphaModeSet(d->blendMode);
    if (work->texid) gParticleBindTexture(work->texid);
    const bool blur = d->particleMode != EFCT_POINT_PARTICLE_NORMAL;
    gParticleMakePacketBegin(blur ? G_PARTICLE_WITH_VELOCITY : G_PARTICLE_SIMPLE);
    const float blurScale = static_cast<float>(d->blurRate) / 512.0f;
    PART_W* w = gParticleTemplate();
    w->uv = zuFVec{0.0f, 0.0f, 1.0f, 1.0f};
    int count = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        // colNo is read as the search start but not written back; the clamp keeps it on the last
        // key if it lies past the end.
        const int k = p->colNo < keyNums ? p->colNo : keyNums - 1;
        zuFVec color;
        EfctGetRGBAVecFromKey(d->colorKey.get() + k, keyNums - k, p->timer, &color);
        // A fadeAlpha of 255 keeps the key's alpha and 51 scales it to a fifth. Points left
        // practically transparent are skipped and not counted.
        color.w *= static_cast<float>(p->fadeAlpha) / 255.0f;
        if (std::fabs(color.w) <= 5.0e-6f) continue;
        gParticleColor4fv(&color.x);
        zuFVec pos = p->pos, vel = p->vel;
        if (lMat) {
            // Vectors are rows here, so the translation sits in row 3. It is added to the position
            // but not to the velocity, which is a direction; w is left as it was in both.
            const auto& m = lMat->m;
            const zuFVec s = p->pos, v = p->vel;
            pos.x = s.x * m[0][0] + s.y * m[1][0] + s.z * m[2][0] + m[3][0];
            pos.y = s.x * m[0][1] + s.y * m[1][1] + s.z * m[2][1] + m[3][1];
            pos.z = s.x * m[0][2] + s.y * m[1][2] + s.z * m[2][2] + m[3][2];
            vel.x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0];
            vel.y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1];
            vel.z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2];
        }
        if (blur) {
            // A blurRate of 512 is a factor of 1, so 256 gives half of velocity times dt.
            const float k2 = p->dt * blurScale;
            w->velo = zuFVec{vel.x * k2, vel.y * k2, vel.z * k2, vel.w * k2};
        }
        // w carries the point size: a baseScale of 512 gives 1.0, 1024 gives 2.0.
        pos.w = static_cast<float>(p->baseScale) / 512.0f;
        w->pos = pos;
        gParticleMakePacketVertexKick();
        count++;
    }
    gParticleMakePacketEnd();
    gParticleDrawPost();
    return count;
}
