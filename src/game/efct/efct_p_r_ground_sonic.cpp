/*
 * Draws a ring for each particle, its heights, widths, angles and two colours read from key tracks
 * by the particle's age. Create builds the nine key controls, sizes a batch to fit one packet,
 * allocates its arrays and sets the render function last. Rendering sends the textures first, then
 * fills one array slot per ring and hands the arrays to draw_batch whenever they are full, and
 * once more for the rest. The arrays belong to the work and are reused by every batch, so their
 * contents matter only until the batch is drawn.
 */
#include "src/game/efct/efct_p_r_ground_sonic.h"

#include <type_traits>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "src/game/efct/efct_control.h"
#include "src/sys/s_buf.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u16 GS_FLG_ZWRITE = 0x8000;
constexpr u16 GS_FLG_NO_TEX = 0x4000;
constexpr u16 GS_FLG_TOP_FADE = 0x2000;
constexpr u16 GS_FLG_BOTTOM_FADE = 0x1000;
constexpr u16 GS_FLG_LAP = 0x0800;
constexpr u16 GS_FLG_SECOND = 0x0200;
constexpr size_t GS_PACKET_SLACK = 64;
// With GS_PACKET_SLACK added this comes to exactly 0x20000 bytes, the target size of a packet that
// had to be cut.
constexpr size_t GS_CUT_BYTES = 0x1FFC0;
constexpr size_t GS_POOL_BLOCK_MAX = size_t{1} << BUF_MAX_EXPONENT;
constexpr int GS_UPLOAD_PACKET = 0x20000;

// Per ring: three vectors, two colours, a crop, nine floats, a tag, two
// pointers.
constexpr size_t RING_BYTES = 3 * sizeof(zuFVec) + 2 * sizeof(EfctColorVector) + sizeof(zuSVec) + 9 * sizeof(float) +
                              sizeof(u64) + 2 * sizeof(zuFVec*);

// The batch arrays laid out in one block of n rings.
void batch_layout(EfctGroundSonicBatch* b, char* at, int n) {
    // The block must hold RING_BYTES * n bytes. That sum has no room for padding, so the 16-byte
    // vectors come first, then tags and pointers, then the floats. A new field needs a line here
    // and its size in RING_BYTES.
    const size_t un = static_cast<size_t>(n);
    auto take = [&](auto*& field) {
        using T = std::remove_reference_t<decltype(*field)>;
        field = reinterpret_cast<T*>(at);
        at += sizeof(T) * un;
    };
    take(b->pos);
    take(b->st);
    take(b->right);
    take(b->tag);
    take(b->normal);
    take(b->at);
    take(b->frontH);
    take(b->backH);
    take(b->frontSheeta);
    take(b->backSheeta);
    take(b->frontOmega);
    take(b->backOmega);
    take(b->vSheeta);
    take(b->wide);
    take(b->vWide);
    take(b->front);
    take(b->back);
    take(b->crop);
}

// The value starts at zero, so a control that writes nothing yields 0.
float key_at(gKeyControl* ctrl, float timer) {
    float v = 0.0f;
    gKeyControlGetKeyValue(ctrl, &v, timer);
    return v;
}

float rad_at(gKeyControl* ctrl, float timer) {
    float v = 0.0f;
    EfctSphereSheetaGetRadSheetaFromGradKey(ctrl, &v, timer);
    return v;
}

void draw_batch(const EfctGroundSonicWork* work, int num, int texFlg, int uMode, int vMode) {
    const EfctGroundSonicInitData* d = work->initData;
    const EfctGroundSonicBatch& b = work->batch;
    EfctGifPacket pk;
    // packetSize was worked out for renderNums rings, so num must not exceed that count.
    EfctGifPacketInit(&pk, static_cast<int>(work->packetSize));
    EfctPacketOpenGifTag(&pk);
    // Blend, depth write and test state go into every packet, so a batch does not lean on what the
    // one before it set.
    EfctAlphaBlendPacketSet(&pk, d->blendMode);
    EfctZWritePacketSet(&pk, d->flg & GS_FLG_ZWRITE);
    EfctTestModePacketSet(&pk);
    auto* draw = (d->flg & GS_FLG_SECOND) ? EfctGroundSonicPacketSet2 : EfctGroundSonicPacketSet;
    draw(&pk, b.normal, b.at, b.pos, b.frontH, b.backH, b.frontSheeta, b.backSheeta, b.frontOmega, b.backOmega,
         b.vSheeta, b.vWide, b.wide, b.st, b.crop, b.front, b.back, static_cast<u32>(num), d->w_seg, d->h_seg, b.tag,
         texFlg, d->flg & GS_FLG_TOP_FADE, d->flg & GS_FLG_BOTTOM_FADE, uMode, vMode);
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
}

}  // namespace

int EfctGroundSonicBatchSize(int w_seg, int h_seg, size_t* packetSize) {
    // Sizes in 64 bits: a fine grid's band must not wrap.
    const size_t cell = size_t{384} * EfctPRenderGridVertices(w_seg, h_seg);
    size_t nums = EFCT_GROUND_SONIC_BATCH;
    size_t bytes = cell * nums + GS_PACKET_SLACK;
    if (bytes > EFCT_GROUND_SONIC_PACKET_BOUND) {
        nums = GS_CUT_BYTES / cell;
        // A single ring larger than the cut size still gets a packet of its own, as long as the
        // pool can supply the block.
        if (nums < 1) nums = 1;
        bytes = cell * nums + GS_PACKET_SLACK;
    }
    // Zero rings means that not even this packet fits in a pool block. Create then leaves the
    // render function unset.
    if (bytes > GS_POOL_BLOCK_MAX) nums = 0;
    if (packetSize) *packetSize = nums ? bytes : 0;
    return static_cast<int>(nums);
}

void* EfctGroundSonicCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctGroundSonicWork>(renderWork);
    if (!work) return nullptr;
    const EfctGroundSonicInitData* d = work->initData;
    // From here on each early return hands back the partly built work, so that Destroy can release
    // what was made.
    if (!d) return work;
    // The pointer is kept, not a copy, so each draw reads the frame's matrix as it stands then.
    work->mat = renderWork->frame ? EfctFrameGetLTM(renderWork->frame) : nullptr;
    work->frontHControl = EfctSonicBoomHKeyCreate(d->frontHKey.get(), d->frontHKeyNums);
    work->backHControl = EfctSonicBoomHKeyCreate(d->backHKey.get(), d->backHKeyNums);
    work->wideControl = EfctSonicBoomWKeyCreate(d->wideKey.get(), d->wideKeyNums);
    work->frontSheetaControl = EfctSphereSheetaKeyCreate(d->frontSheetaKey.get(), d->frontSheetaKeyNums);
    work->backSheetaControl = EfctSphereSheetaKeyCreate(d->backSheetaKey.get(), d->backSheetaKeyNums);
    work->frontOmegaControl = EfctSphereSheetaKeyCreate(d->frontOmegaKey.get(), d->frontOmegaKeyNums);
    work->backOmegaControl = EfctSphereSheetaKeyCreate(d->backOmegaKey.get(), d->backOmegaKeyNums);
    work->vSheetaControl = EfctSphereSheetaKeyCreate(d->vSheetaKey.get(), d->vSheetaKeyNums);
    work->vWideControl = EfctSonicBoomWKeyCreate(d->vWideKey.get(), d->vWideKeyNums);
    if (const char* name = d->texDataName.get()) {
        work->efctCtrl2D = EfctSparkTexObjCreate(name, &work->objNoNums, &work->texTransTag);
    }
    // A ring without one of its keys, textured without objects or keys to
    // pick them, too fine for one packet or past the work's budget, has
    // nothing to draw.
    const bool keys = work->frontHControl && work->backHControl && work->wideControl && work->frontSheetaControl &&
                      work->backSheetaControl && work->frontOmegaControl && work->backOmegaControl &&
                      work->vSheetaControl && work->vWideControl && d->frontColorKey.get() &&
                      d->frontColorKeyNums > 0 && d->backColorKey.get() && d->backColorKeyNums > 0;
    // Only a textured ring needs 2D objects and animation keys; the no-texture flag lifts both
    // demands.
    const bool texture =
        (d->flg & GS_FLG_NO_TEX) || (work->texTransTag && d->animNoKey.get() && d->animNoKeyNums > 0);
    // This has to come before the allocation below, because renderNums sets the size of the arrays
    // and packetSize that of every packet.
    work->renderNums = EfctGroundSonicBatchSize(d->w_seg, d->h_seg, &work->packetSize);
    if (!keys || !texture || work->renderNums < 1) return work;
    if (!EfctPRenderElementsFit(renderWork, EfctPRenderGridVertices(d->w_seg, d->h_seg), "EfctGroundSonicCreate"))
        return work;
    // The batch arrays outgrow the scratch stack, so they are made once here
    // and drawing allocates nothing.
    work->batchBlock =
        EfctControlWorkAlloc(static_cast<int>(RING_BYTES * static_cast<size_t>(work->renderNums)), __func__);
    if (!work->batchBlock) return work;
    batch_layout(&work->batch, static_cast<char*>(work->batchBlock), work->renderNums);
    // Set last, once the arrays exist, since the render call writes straight into them.
    renderWork->renderFunc = EfctGroundSonicRender;
    return work;
}

void* EfctGroundSonicDestroy(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkDetach<EfctGroundSonicWork>(renderWork);
    if (work) {
        EfctSparkTexObjDestroy(work->efctCtrl2D, work->texTransTag);
        EfctSonicBoomHKeyDestroy(work->frontHControl);
        EfctSonicBoomHKeyDestroy(work->backHControl);
        EfctSonicBoomWKeyDestroy(work->wideControl);
        gKeyControl* sheetas[] = {work->frontSheetaControl, work->backSheetaControl, work->frontOmegaControl,
                                  work->backOmegaControl, work->vSheetaControl};
        for (gKeyControl* c : sheetas)
            if (c) EfctSphereSheetaKeyDestroy(c);
        EfctSonicBoomWKeyDestroy(work->vWideControl);
        // One free covers all the batch arrays, because they are slices of this block.
        if (work->batchBlock) EfctControlWorkFree(work->batchBlock);
        EfctControlWorkFree(work);
    }
    // The work is already freed here, so the returned address must not be dereferenced.
    return work;
}

char* EfctGroundSonicUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctGroundSonicInitDataUnserializeMain, "EfctGroundSonicInitData");
}

void EfctGroundSonicInitParticle(EfctParticleRenderWork*, EfctParticle* particle) {
    // In this renderer renderFlag holds no flags: it is the cursor into the back colour keys, as
    // colNo is for the front ones. Zero starts it at the first key.
    if (particle) particle->renderFlag = 0;
}

int EfctGroundSonicRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctGroundSonicWork*>(renderWork);
    if (!work || !work->initData || !work->batchBlock) return 0;
    const EfctGroundSonicInitData* d = work->initData;
    const EfctGroundSonicBatch& b = work->batch;
    const int texFlg = (d->flg & GS_FLG_NO_TEX) ? 0 : 1;
    int uMode = 2, vMode = 2;
    // Rings that do not follow their velocity take their directions from this matrix: row 1 is the
    // normal and row 2 the facing. Without a frame the unit matrix gives plain Y and Z.
    zuMat frame = work->mat ? *work->mat : zu_unit_matrix;
    zuFVec up = frame.v[1];
    zuFVec forward = frame.v[2];
    forward.w = 0.0f;
    if (texFlg) {
        // The textures go out in a packet of their own before the loop, which copies entries of
        // texTransTag into the ring slots.
        EfctGifPacket pk;
        EfctGifPacketInit(&pk, GS_UPLOAD_PACKET);
        EfctSparkTexObjTags(&pk, work->efctCtrl2D, work->objNoNums, work->texTransTag);
        EfctGifPacketDestroy(&pk);
    }
    EfctBasicTestModeSet(d->testMode);

    const EfctRGBAKey* frontKey = d->frontColorKey.get();
    const EfctRGBAKey* backKey = d->backColorKey.get();
    const int frontNums = d->frontColorKeyNums, backNums = d->backColorKeyNums;
    const EfctAnimKey* animKey = d->animNoKey.get();
    const int animKeyNums = d->animNoKeyNums;
    int num = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float timer = p->timer;
        if (texFlg) {
            // After this call noIndex is read as the number of the 2D object to draw, and dispNo
            // as the current key.
            EfctSparkSelectAnimKey(p, animKey, animKeyNums);
            // An object the 2D data does not have draws nothing.
            if (p->noIndex >= work->objNoNums) continue;
            const EfctAnimKey& key = animKey[p->dispNo < animKeyNums ? p->dispNo : animKeyNums - 1];
            zuFVec diff;
            // The flag belongs to the record, so all rings of a batch agree on the mode and a
            // single uMode and vMode pair is enough.
            if (d->flg & GS_FLG_LAP) {
                EfctCtrl2DGetSTAnimData3(work->efctCtrl2D, p->noIndex, timer, key.loopNums, key.loopStartTime,
                                         key.loopEndTime, &b.st[num], &diff, &b.crop[num], d->u_lap_nums,
                                         d->v_lap_nums);
                uMode = vMode = 3;
            } else {
                EfctCtrl2DGetSTAnimData2(work->efctCtrl2D, p->noIndex, timer, key.loopNums, key.loopStartTime,
                                         key.loopEndTime, &b.st[num], &diff, &b.crop[num]);
                uMode = vMode = 2;
            }
            b.tag[num] = work->texTransTag[p->noIndex];
        } else {
            // Cleared because the slot may still hold values from an earlier batch.
            b.st[num] = zuFVec{};
            b.crop[num] = zuSVec{};
            b.tag[num] = 0;
        }
        b.pos[num] = EfctSparkWorldPos(lMat, p->pos);
        // A baseScale of 512 is 1.0, so 768 turns a height of 2 into 3. Heights and widths are
        // scaled; the angles are not.
        const float scale = static_cast<float>(p->baseScale) / 512.0f;
        b.frontH[num] = key_at(work->frontHControl, timer) * scale;
        b.frontSheeta[num] = rad_at(work->frontSheetaControl, timer);
        b.frontOmega[num] = rad_at(work->frontOmegaControl, timer);
        b.backH[num] = key_at(work->backHControl, timer) * scale;
        b.backSheeta[num] = rad_at(work->backSheetaControl, timer);
        b.backOmega[num] = rad_at(work->backOmegaControl, timer);
        b.wide[num] = key_at(work->wideControl, timer) * scale;
        b.vSheeta[num] = rad_at(work->vSheetaControl, timer);
        b.vWide[num] = key_at(work->vWideControl, timer) * scale;
        // Key cursors kept in range whatever a reused particle carried.
        if (p->colNo >= frontNums) p->colNo = static_cast<u8>(frontNums - 1);
        if (p->renderFlag >= backNums) p->renderFlag = static_cast<u8>(backNums - 1);
        // The search covers the keys from the cursor on, and its return value is added to the
        // cursor. With four keys and a cursor of 1 it sees three keys, and a return of 1 moves the
        // cursor to 2.
        p->colNo = static_cast<u8>(
            p->colNo + EfctGetColorVecFromKey(frontKey + p->colNo, frontNums - p->colNo, timer, &b.front[num]));
        p->renderFlag = static_cast<u8>(p->renderFlag + EfctGetColorVecFromKey(backKey + p->renderFlag,
                                                                                 backNums - p->renderFlag, timer,
                                                                                 &b.back[num]));
        // Type 1 lays the ring across the particle's path, with the velocity as its normal. Type 2
        // swaps the two vectors so that the ring faces along the path. Other values give every
        // ring the frame's directions.
        switch (d->normType) {
        case 1:
            EfctNormalToRight(&p->vel, &b.right[num]);
            // The slots store addresses, not copies: into the particle, the batch or this
            // function's locals. They hold because each batch is drawn before the function
            // returns.
            b.normal[num] = &p->vel;
            b.at[num] = &b.right[num];
            break;
        case 2:
            EfctNormalToRight(&p->vel, &b.right[num]);
            b.normal[num] = &b.right[num];
            b.at[num] = &p->vel;
            break;
        default:
            b.normal[num] = &up;
            b.at[num] = &forward;
            break;
        }
        // A full batch is drawn at once and filling restarts at slot 0. With renderNums at 3,
        // seven drawable particles go out as 3, 3 and, after the loop, 1.
        if (++num == work->renderNums) {
            draw_batch(work, num, texFlg, uMode, vMode);
            num = 0;
        }
    }
    if (num > 0) draw_batch(work, num, texFlg, uMode, vMode);
    return 0;
}
