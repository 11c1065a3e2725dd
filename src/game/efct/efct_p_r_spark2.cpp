/*
 * Draws each live particle as a blade along its direction of travel, through one of two render
 * forms that share their set-up and gathering. Opening a render call pushes a batch on the scratch
 * stack, starts the packet with the texture uploads and sets the test mode. Each particle then
 * fills one slot, and the batch goes to a packet builder when it is full or the list ends. The
 * installed entry point uses the newer form, which loads the view matrices itself, writes the
 * drawing state once and gives each blade a width axis. The older form repeats the state before
 * each batch and passes no width axis. Both finish by closing the packet and then popping the
 * stack.
 */
#include "src/game/efct/efct_p_r_spark2.h"


#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_test.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// Stands only while there is no record: with one, creation replaces it by bit 0 of the record's
// flags.
constexpr int SPARK2_TYPE = 15;
constexpr int PACKET_SIZE = 0x8000;
// Packet bytes asked per blade by the older form (its packet is not capped).
constexpr int BLADE_BYTES = 4704;
constexpr u64 TEX1_LINEAR = 0x61;

// One batch, on the effect scratchpad stack.
struct Batch {
    zuMat mat;
    zuFVec pos[EFCT_SPARK2_BATCH];
    zuFVec st[EFCT_SPARK2_BATCH];
    zuFVec normalVec[EFCT_SPARK2_BATCH];
    zuFVec rightVec[EFCT_SPARK2_BATCH];
    u64 tex0[EFCT_SPARK2_BATCH];
    // Points at this batch's normalVec entry for local particles, otherwise straight at the
    // particle's own velocity. The particles must therefore stay alive and unchanged until the
    // batch has been handed over.
    zuFVec* normal[EFCT_SPARK2_BATCH];
    // Null in the older form, the slot's rightVec when blades face the camera, or the one fixed
    // axis shared by the whole render call.
    zuFVec* right[EFCT_SPARK2_BATCH];
    u32 rgba[EFCT_SPARK2_BATCH];
    float upperWide[EFCT_SPARK2_BATCH], lowerWide[EFCT_SPARK2_BATCH];
    float upperH[EFCT_SPARK2_BATCH], lowerH[EFCT_SPARK2_BATCH];
    float upperFStartH[EFCT_SPARK2_BATCH], lowerFStartH[EFCT_SPARK2_BATCH];
    float angle[EFCT_SPARK2_BATCH];
};

// Key values at t; a list without keys gives 0.
void key_values(gKeyControl* k, float t, float* out, int nums) {
    // Cleared first so that a missing controller gives zero width or height instead of leftover
    // stack values.
    for (int i = 0; i < nums; i++) out[i] = 0.0f;
    if (k) gKeyControlGetKeyValue(k, out, t);
}

// The drawing state as one direct block: blend, repeat, test, linear
// filtering and the depth-write mask.
void put_state(EfctGifPacket* pk, const EfctSpark2Work* w) {
    // The block carries its own DMA tag: the one left open (over the texture
    // uploads) is padded and closed first, or it would count the block in.
    sceVif1PkTerminate(&pk->packet);
    // Seven quadwords: the direct tag, then the six it counts, namely one GIF tag and five
    // register writes. Adding a register means raising the 7, the 6 and the loop count of 5
    // together.
    u_int* at = EfctKernelReserve(&pk->packet, 7);
    if (!at) return;
    EfctKernelPutDirectTag(at, 6);
    // Loop count 5, end of packet in bit 15 and one register per loop from bit 60; descriptor 0xE
    // is address plus data, so each quadword below names its own GS register.
    EfctKernelPutU64s(at, 5 | 1ul << 15 | 1ul << 60, 0xE);
    // A blend mode beyond the table falls back to entry 0.
    EfctKernelPutU64s(at, efct_alpha_table[w->blendMode < EFCT_BLEND_NUMS ? w->blendMode : 0], GS_ALPHA_1);
    EfctKernelPutU64s(at, 0, GS_CLAMP_1);
    // This reads the test state, so the record's test mode must already be set; the opening step
    // does that before this block is written.
    EfctKernelPutU64s(at, EfctControlWorkUpdateTestTag(), GS_TEST_1);
    EfctKernelPutU64s(at, TEX1_LINEAR, GS_TEX1_1);
    EfctKernelPutU64s(at, gGraphicGetZBufferMask((w->initData->flg & EFCT_SPARK2_ZWRITE) ? 0 : 1), GS_ZBUF_1);
}

// The animation key the particle shows at its age; the part is kept once the
// age passes the last key.
void anim_key(const EfctSpark2InitData* d, EfctParticle* p) {
    const EfctAnimKey* K = d->animNoKey.get();
    const int N = d->animNoKeyNums;
    if (!K || N < 1) return;
    int cur = p->dispNo < N ? p->dispNo : N - 1;
    const float t = p->timer;
    // Past the last key only dispNo is rewritten, to bring an out-of-range value back into the
    // list; noIndex keeps the part shown before.
    if (t > K[N - 1].time) {
        p->dispNo = static_cast<u8>(cur);
        return;
    }
    // The exact end needs its own case because the loop below compares strictly. With keys at 0,
    // 10 and 20, age 20 would stop at key 1; age 10 does stay on key 0 and age 15 gives key 1.
    if (t == K[N - 1].time) {
        cur = N - 1;
    } else {
        while (cur < N - 1 && K[cur + 1].time < t) cur++;
    }
    p->dispNo = static_cast<u8>(cur);
    p->noIndex = static_cast<u8>(K[cur].objNo);
}

// What a render call keeps while it walks the particles.
struct Render {
    Batch* b = nullptr;
    // Kept here and not in a slot because the batch stores its address, so this object has to
    // outlive the last hand-over.
    zuFVec fixedRight{};   // the frame's z axis: every blade's width axis without bit 3
    const zuMat* camera = nullptr;
    int texFlg = 0;
};

// The batch block on the effect stack, the fixed width axis, the packet
// opened with its texture uploads and the test mode set; false (nothing
// opened) when the stack is full.
bool begin(EfctSpark2Work* w, EfctGifPacket* pk, int size, const char* who, Render* r) {
    const EfctSpark2InitData* d = w->initData;
    r->camera = CameraMatrixR();
    r->b = static_cast<Batch*>(EfctKernelPushSPad(sizeof(Batch), who));
    // Nothing has been opened yet, so a caller that gets false returns without destroying a packet
    // or popping the stack.
    if (!r->b) return false;
    // The matrix is copied afresh on each render call, so a frame that has moved is followed.
    // Without a frame the unit matrix makes the fixed axis (0, 0, 1).
    if (w->mat)
        r->b->mat = *w->mat;
    else
        sceVu0UnitMatrix(r->b->mat.m);
    r->fixedRight = r->b->mat.v[2];
    r->fixedRight.w = 0.0f;
    // Textured only with a texture animation of at least one part.
    r->texFlg = !(d->flg & EFCT_SPARK2_NO_TEX) && w->efctCtrl2D && w->objNoNums > 0 ? 1 : 0;
    EfctSpadPacketInit(pk, size);
    // The tags are renewed on each call, and the uploads they need enter the packet before any
    // blade.
    if (r->texFlg) {
        EfctCtrl2DCheckRefresh(w->efctCtrl2D);
        for (int k = 0; k < w->objNoNums; k++)
            w->texTransTag[k] = EfctTexTransferGetTag(pk, EfctCtrl2DGetObjectTexID(w->efctCtrl2D, k));
    }
    EfctBasicTestModeSet(d->testMode);
    return true;
}

// Entry n of the batch from particle p; false when the particle adds nothing
// (no colour keys, or alpha 0). With `right` the width axis is set too (the
// New form's).
bool gather(EfctSpark2Work* w, zuMat* lMat, EfctParticle* p, Render& r, int n, bool right) {
    const EfctSpark2InitData* d = w->initData;
    Batch* b = r.b;
    const EfctRGBAKey* keys = d->colorKey.get();
    // No keys leaves the colour at 0, whose zero alpha then rejects the particle below.
    const int keyNums = keys ? d->colorKeyNums : 0;
    u32 colour = 0;
    if (keyNums > 0) {
        const int from = p->colNo < keyNums ? p->colNo : keyNums - 1;
        // The search returns a step counted from the key it was given, hence the addition. From
        // key 1 of 4 it sees 3 keys, and a step of 2 leads to key 3.
        p->colNo =
            static_cast<u8>(from + EfctGetRGBATagFromKey(keys + from, keyNums - from, p->timer, &colour, p->fadeAlpha));
    }
    // Leaves before the slot is written, so the caller can offer the same n to the next particle.
    if ((colour >> 24) == 0) return false;
    b->rgba[n] = colour;
    if (lMat) {
        const zuMat& m = *lMat;
        const zuFVec& q = p->pos;
        const zuFVec& v = p->vel;
        b->pos[n] = zuFVec{q.x * m.m[0][0] + q.y * m.m[1][0] + q.z * m.m[2][0] + m.m[3][0],
                           q.x * m.m[0][1] + q.y * m.m[1][1] + q.z * m.m[2][1] + m.m[3][1],
                           q.x * m.m[0][2] + q.y * m.m[1][2] + q.z * m.m[2][2] + m.m[3][2], 1.0f};
        // The velocity is turned and scaled but not translated, since it is a direction; the
        // position above takes row 3 as well.
        b->normalVec[n] = zuFVec{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                                 v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                                 v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2], 0.0f};
        b->normal[n] = &b->normalVec[n];
    } else {
        b->pos[n] = p->pos;
        b->normal[n] = &p->vel;
    }
    b->right[n] = nullptr;
    if (right && (d->flg & EFCT_SPARK2_FACE_CAMERA)) {
        // The cross product is perpendicular to both the camera's z row and the blade's direction,
        // so the width lies across the view. Normalizing removes the speed from it, leaving the
        // width to the keys.
        b->rightVec[n] = EfctKernelNormalize(EfctKernelCross(r.camera->v[2], *b->normal[n]));
        b->right[n] = &b->rightVec[n];
    } else if (right) {
        b->right[n] = &r.fixedRight;
    }
    // Starting values for an untextured blade; the texture step below overwrites them when there
    // is one.
    b->st[n] = zuFVec{0.0f, 0.0f, 1.0f, 1.0f};
    b->tex0[n] = 0;
    if (r.texFlg) {
        anim_key(d, p);
        const EfctAnimKey* K = d->animNoKey.get();
        const int N = d->animNoKeyNums;
        // With no animation keys the 2D data is still sampled, with loop count and loop times of
        // 0.
        const EfctAnimKey* cur = K && N > 0 ? &K[p->dispNo < N ? p->dispNo : N - 1] : nullptr;
        EfctCtrl2DGetSTAnimData4(w->efctCtrl2D, p->noIndex, p->timer, cur ? cur->loopNums : 0,
                                 cur ? cur->loopStartTime : 0.0f, cur ? cur->loopEndTime : 0.0f, &b->st[n]);
        // A part number out of range uses tag 0, which exists because texturing is on only with at
        // least one object. The plain spark renderer skips such a particle instead.
        b->tex0[n] = w->texTransTag[p->noIndex < w->objNoNums ? p->noIndex : 0];
    }
    // 0.001953125 is 1/512, so a baseScale of 512 leaves widths and heights as keyed and 1024
    // doubles them.
    const float scale = static_cast<float>(p->baseScale) * 0.001953125f;
    float v2[2];
    // The top keys feed the lower arrays and the bottom keys the upper ones. Widths and heights
    // must keep the same crossing, or the two ends of a blade would mix. Width lists give one
    // value, height lists two.
    key_values(w->topWideControl, p->timer, v2, 1);
    b->lowerWide[n] = v2[0] * scale;
    key_values(w->topHControl, p->timer, v2, 2);
    b->lowerH[n] = v2[0] * scale;
    b->lowerFStartH[n] = v2[1] * scale;
    key_values(w->bottomWideControl, p->timer, v2, 1);
    b->upperWide[n] = v2[0] * scale;
    key_values(w->bottomHControl, p->timer, v2, 2);
    b->upperH[n] = v2[0] * scale;
    b->upperFStartH[n] = v2[1] * scale;
    // 1/256 per unit: a cRot of 64 gives 0.25.
    b->angle[n] = static_cast<float>(p->cRot) * 0.00390625f;
    return true;
}

void flush(EfctGifPacket* pk, Batch* b, int n, bool sideFade, int texFlg) {
    // The two builders take the same arguments, so they can be swapped here; any change to one
    // parameter list has to be made to the other.
    auto builder = sideFade ? EfctSpark2PacketSetNew : EfctSpark2NoFadePacketSetNew;
    builder(pk, b->normal, b->right, b->pos, b->upperWide, b->lowerWide, b->upperH, b->upperFStartH, b->lowerH,
            b->lowerFStartH, b->angle, b->st, b->rgba, static_cast<u32>(n), b->tex0, texFlg);
}

}  // namespace

void* EfctSpark2Create(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkAttach<EfctSpark2Work>(renderWork);
    if (!w) return nullptr;
    // Installed first and taken back at the end if a block was refused. A work without a record
    // keeps it, and the renderer then returns at once.
    renderWork->renderFunc = EfctSpark2Render;
    const EfctSpark2InitData* d = w->initData;
    w->type = SPARK2_TYPE;
    // Only the pointer is kept, so the frame has to outlive this work or be detached from it
    // before the next render.
    w->mat = renderWork->frame ? EfctFrameGetLTM(renderWork->frame) : nullptr;
    w->fadeRate = 1.0f;
    if (d) {
        // Widths use the ring renderer's key controllers and heights the spark renderer's, so
        // destruction must pair each with the matching destroy function.
        w->topWideControl = EfctSonicBoomWKeyCreate(d->topWide.get(), d->topWideKeyNums);
        w->bottomWideControl = EfctSonicBoomWKeyCreate(d->bottomWide.get(), d->bottomWideKeyNums);
        w->topHControl = EfctSparkHKeyCreate(d->topH.get(), d->topHKeyNums);
        w->bottomHControl = EfctSparkHKeyCreate(d->bottomH.get(), d->bottomHKeyNums);
        w->blendMode = d->blendMode;
        w->type = static_cast<int>(d->flg & 1);
        if (d->texDataName.get()) {
            w->efctCtrl2D = EfctCtrl2DObjCreate(d->texDataName.get());
            w->objNoNums =
                static_cast<u_char>(w->efctCtrl2D && w->efctCtrl2D->obj_num > 0 ? w->efctCtrl2D->obj_num : 0);
            // The extra entry keeps the request above zero bytes even without objects, so null can
            // only mean a refusal. Three objects ask for four tags, 32 bytes.
            w->texTransTag = static_cast<u_long*>(
                EfctControlWorkAlloc(static_cast<int>(sizeof(u_long)) * (w->objNoNums + 1), __func__));
        }
    }
    w->rgba = static_cast<u_int*>(EfctControlWorkAlloc(static_cast<int>(sizeof(u_int)) * (w->objNoNums + 1), __func__));
    // Blocks refused by the effects' budget: nothing is drawn.
    if (!w->rgba || (w->efctCtrl2D && !w->texTransTag)) renderWork->renderFunc = nullptr;
    return w;
}

// Frees the parts before the work block that points to them. The record and the frame's matrix are
// only borrowed and stay. The returned address is already freed and serves just as a sign that
// there was a work.
void* EfctSpark2Destroy(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkDetach<EfctSpark2Work>(renderWork);
    if (!w) return nullptr;
    EfctCtrl2DObjDestroy(w->efctCtrl2D);
    if (w->topWideControl) EfctSonicBoomWKeyDestroy(w->topWideControl);
    if (w->bottomWideControl) EfctSonicBoomWKeyDestroy(w->bottomWideControl);
    if (w->topHControl) EfctSparkHKeyDestroy(w->topHControl);
    if (w->bottomHControl) EfctSparkHKeyDestroy(w->bottomHControl);
    if (w->texTransTag) EfctControlWorkFree(w->texTransTag);
    if (w->rgba) EfctControlWorkFree(w->rgba);
    EfctControlWorkFree(w);
    return w;
}

// Nothing to advance here: widths, heights, colours and parts are all worked out from each
// particle's timer while rendering.
void EfctSpark2Update(EfctSpark2Work*, float) {}

int EfctSpark2Render(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    return EfctSpark2RenderNew(renderWork, lMat, particleTable, particleNums);
}

int EfctSpark2RenderNew(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctSpark2Work*>(renderWork);
    if (!w || !w->initData) return 0;
    // Loads the view, screen and clip matrices before any batch is built; the older form has no
    // such call.
    EfctVuLoadBatch(zuGetWorldViewMatrix(), zuGetViewScreenMatrix24(), EfctClipMat24());
    EfctGifPacket pk{};
    Render r;
    if (!begin(w, &pk, PACKET_SIZE, "EfctSpark2RenderNew", &r)) return 0;
    // Must follow the opening step, which starts the packet and sets the test mode. Written once,
    // the state serves all the batches of this call.
    put_state(&pk, w);
    SprPkFlush();
    const bool sideFade = !(w->initData->flg & EFCT_SPARK2_NO_SIDE_FADE);
    int n = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        if (gather(w, lMat, p, r, n, true)) n++;
        // Goes on while there is room and another particle. The last particle always reaches the
        // hand-over, even when it was not drawn, so n can be 0 there.
        if (n < EFCT_SPARK2_BATCH && p->next) continue;
        flush(&pk, r.b, n, sideFade, r.texFlg);
        n = 0;
    }
    EfctSPadPacketDestroy(&pk);
    EfctPopSPad();
    return 0;
}

int EfctSpark2RenderOrg(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctSpark2Work*>(renderWork);
    if (!w || !w->initData) return 0;
    EfctGifPacket pk{};
    Render r;
    // The packet is sized for one full batch of blades, plus a fixed 64 and 20 for each texture
    // object, while the newer form asks for a fixed 0x8000.
    if (!begin(w, &pk, EFCT_SPARK2_BATCH * BLADE_BYTES + 64 + 20 * w->objNoNums, "EfctSpark2RenderOrg", &r)) return 0;
    const int zWrite = (w->initData->flg & EFCT_SPARK2_ZWRITE) ? 1 : 0;
    // The drawing state goes before every batch, as A+D writes.
    auto hand_over = [&](int n) {
        EfctPacketOpenGifTag2(&pk);
        EfctAlphaBlendPacketSet(&pk, w->blendMode);
        EfctZWritePacketSet(&pk, zWrite);
        EfctTestModePacketSet(&pk);
        EfctSPadPacketCloseGifTag(&pk);
        Batch* b = r.b;
        // The width axes are passed as null, matching the gathering step, which is told here not
        // to set them.
        EfctSpark2PacketSet(&pk, b->normal, nullptr, b->pos, b->upperWide, b->lowerWide, b->upperH, b->upperFStartH,
                            b->lowerH, b->lowerFStartH, b->angle, b->st, b->rgba, static_cast<u32>(n), b->tex0,
                            r.texFlg);
    };
    int n = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        if (gather(w, lMat, p, r, n, false)) n++;
        // Only full batches go out inside the loop; the rest follows after it, and only if n is
        // above 0, so this form never sends an empty batch.
        if (n < EFCT_SPARK2_BATCH) continue;
        hand_over(n);
        n = 0;
    }
    if (n > 0) hand_over(n);
    EfctSPadPacketDestroy(&pk);
    EfctPopSPad();
    return 0;
}

char* EfctSpark2Unserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctSpark2InitDataUnserializeMain, "EfctSpark2InitData");
}
