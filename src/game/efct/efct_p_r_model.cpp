/*
 * Shows each particle as a model character in the scene, and steers these characters instead of
 * writing packets. Create makes a table with one slot per particle id, and a slot gets its
 * character when its first particle starts. From then on the character is reused: killing a
 * particle only hides it, and destroy deletes it. The render function sets position, alpha, scale,
 * rotation and motion each frame, while the pre and post callbacks set up and reset the model
 * environment around the character's drawing.
 */
#include "src/game/efct/efct_p_r_model.h"

#include <cstring>

#include "src/game/efct/efct_axis.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "src/sys/s_model_draw.h"
#include "zu/sys/zu_memory.h"

namespace {

// Types 0 to 7 are known; the render function treats a larger one as 0.
constexpr int NORM_TYPE_NUMS = 8;

const zuMat unit_matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
const zuFVec axis_y = {0.0f, 1.0f, 0.0f, 0.0f};
const zuFVec axis_z = {0.0f, 0.0f, 1.0f, 0.0f};

// Requires a list and a nonzero count for colour, animation and scale, because the render function
// reads the first key and clamps to count - 1 without asking again.
bool usable(const EfctPModelRenderInitData* d) {
    if (!d) return false;
    const EfctPRAnimKeyGroups& k = d->keys;
    return k.colorKey && k.colorKeyNums && k.animNoKey && k.animNoKeyNums && k.scaleKey && k.scaleKeyNums;
}

// The particle's id is its index in the table. Null comes back for an id past the end or when the
// table was not made, so callers test the result.
EfctPModel* slot_of(EfctPModelRenderWork* w, const EfctParticle* p) {
    return w && w->pModelTable && p && p->id < w->nums ? &w->pModelTable[p->id] : nullptr;
}

// Restarts allowed under a key: its repeats plus the first play, or without
// end for a negative count.
s16 loops_of(const EfctAnimKey& key) {
    // No repeats gives 1 and three repeats give 4. The cap keeps a large count from turning
    // negative in an s16, where it would mean endless.
    const int n = key.loopNums < 0 ? key.loopNums : key.loopNums + 1;
    return static_cast<s16>(n > 32767 ? 32767 : n);
}

// The spin about the model's own axis taken through the base orientation.
zuMat oriented(const zuMat& rot, const zuMat& base) {
    // The product applies the spin first and the base second. The fourth row and column stay those
    // of the unit matrix, since the position is set separately.
    zuMat r = unit_matrix;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r.m[i][j] = rot.m[i][0] * base.m[0][j] + rot.m[i][1] * base.m[1][j] + rot.m[i][2] * base.m[2][j];
    return r;
}

}  // namespace

void* EfctPModelRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctPModelRenderWork>(renderWork);
    if (!work) return nullptr;
    // A slot a particle: past the work's budget the table is not made and
    // nothing is drawn.
    work->nums = renderWork->nums;
    // The slots have to start zeroed: a null scp is how the start of a particle knows that a
    // character must be made.
    if (work->nums && EfctPRenderElementsFit(renderWork, EFCT_P_RENDER_SLOT_ELEMENTS, "EfctPModelRenderWorkCreate"))
        work->pModelTable = static_cast<EfctPModel*>(EfctControlWorkCalloc(work->nums, sizeof(EfctPModel), __func__));
    EfctModelDataInit(&work->modelData, work->initData ? work->initData->modelInitData.get() : nullptr);
    // Colour, motion and scale keys are read for every particle: without any
    // of them there is nothing sound to show.
    if (usable(work->initData) && work->pModelTable) renderWork->renderFunc = EfctPModelRenderWorkRender;
    return work;
}

// The order matters: the callbacks go before their character, the characters before the model
// data, and the work last, because it holds the table pointer and the model data and is what the
// pre-render callback points to. The returned address only tells that there was a work and must
// not be read.
void* EfctPModelRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkDetach<EfctPModelRenderWork>(renderWork);
    if (!work) return nullptr;
    // nums can be set while the table is null, so the loop tests the table too.
    for (u32 i = 0; work->pModelTable && i < work->nums; i++) {
        EfctPModel& s = work->pModelTable[i];
        if (!s.scp) continue;
        if (s.preRenderList) EfctClearCharaPreRender(s.preRenderList);
        if (s.postRenderList) EfctClearCharaPostRender(s.postRenderList);
        EfctModelDataDeleteChara(&work->modelData, s.scp);
    }
    if (work->pModelTable) EfctControlWorkFree(work->pModelTable);
    EfctModelDataClear(&work->modelData, work->initData ? work->initData->modelInitData.get() : nullptr);
    EfctControlWorkFree(work);
    return work;
}

void EfctPModelRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    if (!renderWork) return;
    auto* work = static_cast<EfctPModelRenderWork*>(renderWork->renderWork);
    EfctPModel* s = slot_of(work, particle);
    if (!s || !usable(work->initData)) return;
    const EfctPModelRenderInitData* d = work->initData;
    // A character is made once per slot and kept for later particles with the same id, so the
    // callbacks are also set just once.
    if (!s->scp) {
        s->scp = EfctModelDataCreateSubCharacter(&work->modelData);
        // The scene is full: this slot tries again at its next particle.
        if (!s->scp) return;
        s->preRenderList = EfctSetCharaPreRender(s->scp, EfctPModelPreRender, reinterpret_cast<EfctHeader*>(work), 0);
        s->postRenderList = EfctSetCharaPostRender(s->scp, EfctPModelPostRender, nullptr, 0);
    }
    // Hidden until the render function has placed it, so it does not show for a moment where the
    // last particle ended.
    SCDisplaySwitch(s->scp, 0);
    SCSetScale(s->scp, 1.0f);
    const EfctAnimKey& first = d->keys.animNoKey.get()[0];
    if (d->flg & EFCT_P_MODEL_ANIM) {
        EfctModelDataStartMotion(s->scp, &work->modelData, first.objNo, 1);
        s->loop = loops_of(first);
    }
    SCSemitransSwitch(s->scp, (d->flg & EFCT_P_MODEL_SEMITRANS) ? 1 : 0);
    // Both bits must be set, because a random frame makes sense only within a motion that was
    // started above.
    if ((d->flg & (EFCT_P_MODEL_ANIM | EFCT_P_MODEL_RANDOM_FRAME)) == (EFCT_P_MODEL_ANIM | EFCT_P_MODEL_RANDOM_FRAME))
        SCSetAnimeFrame(s->scp, Rand(EfctModelDataGetAnimFrame(&work->modelData, first.objNo)));
    // The builders fill a fixed basis for a degenerate velocity.
    s->mat = unit_matrix;
    // Types 4 to 7 take their direction from the velocity at birth and keep it. Types 0 to 3 are
    // rebuilt from the current velocity in the render function.
    if (d->normType == 4 || d->normType == 5)
        EfctAtToMatrix(&particle->vel, &s->mat);
    else if (d->normType == 6 || d->normType == 7)
        EfctNormalToMatrix(&particle->vel, &s->mat);
}

// The character stays in its slot, hidden and with scale and rotation reset, ready for the next
// particle with this id.
int EfctPModelRenderWorkKillParticle(void* work, EfctParticle* particle) {
    EfctPModel* s = slot_of(static_cast<EfctPModelRenderWork*>(work), particle);
    if (s && s->scp) {
        SCDisplaySwitch(s->scp, 0);
        SCSetScale(s->scp, 1.0f);
        SCSetRotXYZ(s->scp, 0.0f, 0.0f, 0.0f);
    }
    return 1;
}

int EfctPModelRenderWorkRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctPModelRenderWork*>(renderWork);
    if (!work || !usable(work->initData)) return 0;
    const EfctPModelRenderInitData* d = work->initData;
    const EfctRGBAKey* colorKey = d->keys.colorKey.get();
    const int colorKeyNums = d->keys.colorKeyNums;
    const EfctAnimKey* animKey = d->keys.animNoKey.get();
    const int animKeyNums = d->keys.animNoKeyNums;
    const int normType = d->normType < NORM_TYPE_NUMS ? d->normType : 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        EfctPModel* s = slot_of(work, p);
        if (!s) continue;
        const float timer = p->timer;

        // The colour search resumes at the key reached last; the clamp leaves it at least one key.
        if (p->colNo >= colorKeyNums) p->colNo = static_cast<u8>(colorKeyNums - 1);
        EfctColorVector col{};
        p->colNo = static_cast<u8>(p->colNo + EfctGetColorVecFromKey(colorKey + p->colNo, colorKeyNums - p->colNo,
                                                                       timer, &col));
        // A fadeAlpha of 128 leaves the key's alpha as it is: 200 with a fade of 64 gives 100.
        const int alpha = col.a * p->fadeAlpha / 128;

        // The motion key is looked for every frame, past the last key too.
        if (p->dispNo >= animKeyNums) p->dispNo = static_cast<u8>(animKeyNums - 1);
        // The returned step counts from k0. Reaching a new key refills the motion's start count,
        // so going from key 1 to a key 2 without repeats sets loop to 1. This runs before the
        // alpha test, so a transparent particle still moves on through its keys.
        const int k0 = p->dispNo;
        p->dispNo = static_cast<u8>(k0 + EfctPKeySegment(animKey, k0, animKeyNums - k0, timer));
        const EfctAnimKey& key = animKey[p->dispNo];
        if (p->dispNo != k0) s->loop = loops_of(key);

        // A transparent particle keeps its character hidden rather than
        // showing it with what the slot's last particle left.
        if (alpha <= 0) {
            if (s->scp) SCDisplaySwitch(s->scp, 0);
            continue;
        }
        if (s->scp) SCDisplaySwitch(s->scp, 1);

        const zuFVec pos = EfctSparkWorldPos(lMat, p->pos);
        // noIndex keeps the place in the scale keys between frames. The low 16 bits of the value
        // are in 1/1024 and baseScale is in 1/512, so 2048 with a baseScale of 256 gives 2.0 * 0.5
        // = 1.0.
        const int i = EfctPIntKeyAt(d->keys.scaleKey.get(), d->keys.scaleKeyNums, &p->noIndex, timer);
        const float scale = static_cast<float>(i & 0xFFFF) / 1024.0f * static_cast<float>(p->baseScale) / 512.0f;

        const float a = static_cast<float>(p->cRot) / 256.0f;
        // Types 0 and 1 use the velocity as the facing direction, 2 and 3 as the normal. Types 4
        // to 7 skip this and keep the matrix from the particle's start.
        if (normType <= 3) {
            zuMat m = unit_matrix;
            const int built = normType <= 1 ? EfctAtToMatrix(&p->vel, &m) : EfctNormalToMatrix(&p->vel, &m);
            // A degenerate direction keeps the orientation the slot had.
            if (built) s->mat = m;
        }
        // The other types, 0, 3, 4 and 7, spin about z.
        const bool spinY = normType == 1 || normType == 2 || normType == 5 || normType == 6;
        zuMat rot = unit_matrix;
        EfctSetRotateMatrix(&rot, spinY ? &axis_y : &axis_z, a);
        const zuMat rotation = oriented(rot, s->mat);

        // Tested this late so that a particle without a character still advances its colour,
        // motion and scale keys.
        if (!s->scp) continue;
        // A loop of 0 means the key's starts are used up. The count changes only when the call
        // reports that a motion was started.
        if ((d->flg & EFCT_P_MODEL_ANIM) && s->loop != 0) {
            if (EfctModelDataStartMotion(s->scp, &work->modelData, key.objNo, 0)) s->loop = static_cast<s16>(s->loop - 1);
        }
        // An alpha of 255 or more is held at 1.0, and 51 gives 0.2.
        const float fAlpha = alpha > 254 ? 1.0f : static_cast<float>(alpha) / 255.0f;
        SCSetPos(s->scp, &pos);
        SCSetAlpha(s->scp, fAlpha);
        SCSetScale(s->scp, scale);
        SCSetRotMat(s->scp, &rotation);
    }
    return 0;
}

// The argument is the work itself, cast to EfctHeader when the callback was set, so it must be
// cast back and not read as a header. Without a model record, blend mode 0 is used.
int EfctPModelPreRender(EfctHeader* data) {
    const auto* work = reinterpret_cast<const EfctPModelRenderWork*>(data);
    ModelEnvSetNormalizeNormal(1);
    ModelEnvResetBackclip();
    const EfctModelInitData* model = work && work->initData ? work->initData->modelInitData.get() : nullptr;
    ModelEnvSetALPHA(EfctGetAlphaBlendTag(model ? model->blendMode : 0));
    if (work && work->initData && (work->initData->flg & EFCT_P_MODEL_NO_ATEST)) ModelEnvSetATST(0);
    return 1;
}

// Undoes the settings of the pre-render callback so they do not carry over to what is drawn next.
int EfctPModelPostRender(EfctHeader*) {
    ModelEnvReset();
    return 1;
}

// Offset 0 means there is no record and gives null. Both records are located first, then the outer
// one is unserialized, and last its model reference is replaced by the unserialized model.
char* EfctPModelUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset) return nullptr;
    auto* stored = static_cast<EfctPModelRenderInitData*>(EfctRecordAt(top, offset, sizeof(EfctPModelRenderInitData), "EfctPModelRenderInitData"));
    if (!stored) return nullptr;
    // The model's record is checked before anything is fixed, so a refusal
    // leaves the stored data as it was.
    const u32 modelOffset = stored->modelInitData.addr;
    void* model = nullptr;
    if (modelOffset && top) {
        model = EfctRecordAt(top, modelOffset, sizeof(EfctModelInitData), "EfctModelInitData");
        if (!model) return nullptr;
    }
    EfctPModelRenderInitData* d = EfctPModelRenderInitDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    // A record without a model passes null on here.
    d->modelInitData.set(static_cast<EfctModelInitData*>(EfctModelUnserialize(model, allocFlg)));
    return reinterpret_cast<char*>(d);
}
