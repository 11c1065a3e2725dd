/*
 * Turns a list of live particles into sparks, gathered on the scratch stack and handed to the
 * packet builder up to 88 at a time. Creation builds the key controllers and the texture tags from
 * the stored record, and installs the render function only if everything it reads without checking
 * is there. Each frame the renderer takes fresh texture tags, writes the drawing state, then fills
 * one batch slot per visible particle from its age, position and velocity. The colour and
 * animation positions are kept in the particle itself, so each frame's search resumes where the
 * last one stopped. The controller, texture and position helpers have external linkage, so a
 * change to them can reach other renderers.
 */
#include "src/game/efct/efct_p_r_spark.h"


#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_test.h"
#include "src/game/efct/efct_control.h"
#include "src/game/sys/g_graphics.h"
#include "zu/sys/zu_memory.h"

namespace {

// Bits of the record's flg. NO_TEX also changes what creation demands: without it the record needs
// a texture and animation keys before anything is drawn.
constexpr u32 SPARK_FLG_ZWRITE = 1u << 0;
constexpr u32 SPARK_FLG_NO_TEX = 1u << 1;
constexpr u64 SPARK_CLAMP = 0;     // repeat both ways
constexpr u64 SPARK_TEX1 = 0x61;   // bilinear both ways, fixed LOD
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// One batch of builder arguments, pushed whole on the scratch stack.
struct SparkBatch {
    zuFVec pos[EFCT_SPARK_BATCH];
    zuFVec normal[EFCT_SPARK_BATCH];
    zuFVec st[EFCT_SPARK_BATCH];
    u32 rgba[EFCT_SPARK_BATCH];
    u64 tag[EFCT_SPARK_BATCH];
    float upperSheeta[EFCT_SPARK_BATCH];
    float lowerSheeta[EFCT_SPARK_BATCH];
    float upperH[EFCT_SPARK_BATCH];
    float upperFStartH[EFCT_SPARK_BATCH];
    float lowerH[EFCT_SPARK_BATCH];
    float lowerFStartH[EFCT_SPARK_BATCH];
    float sSheeta[EFCT_SPARK_BATCH];
};
// One spark takes 88 bytes: three vectors (48), a colour (4), a tag (8) and seven floats (28).
// With 88 sparks that makes 7744, leaving 448 of the 8192 scratch bytes for the builder, so a new
// field means a smaller batch.
static_assert(sizeof(SparkBatch) == 7744);

}  // namespace

// The search starts at the current key and never goes back. With keys at 0, 10 and 20 and dispNo
// 0, age 10 stays on key 0, age 15 gives key 1 and age 20 gives key 2.
void EfctSparkSelectAnimKey(EfctParticle* p, const EfctAnimKey* keys, int keyNums) {
    if (!p || !keys || keyNums < 1) return;
    const float timer = p->timer;
    // Written as a negated test so that an age that is not a number leaves here too, as does one
    // past the last key.
    if (!(timer <= keys[keyNums - 1].time)) return;
    const int k0 = p->dispNo < keyNums ? p->dispNo : keyNums - 1;
    const int n = keyNums - k0;
    // j counts from k0, not from the start of the list. It begins at the last key, which stands
    // when only one key is left or the age equals the last key's time.
    int j = n - 1;
    if (n > 1 && keys[keyNums - 1].time > timer) {
        for (int i = 0; i <= n - 2; i++) {
            if (timer <= keys[k0 + i + 1].time) {
                j = i;
                break;
            }
        }
    }
    p->dispNo = static_cast<u8>(k0 + j);
    p->noIndex = static_cast<u8>(keys[k0 + j].objNo & 0xFF);
}

namespace {

// The registers must be written between the opening and the closing of the GIF tag. The depth mask
// argument is 0 when the record asks for depth writes and 1 when it does not.
void state_block(EfctGifPacket* pk, const EfctSparkInitData* d) {
    EfctPacketOpenGifTag2(pk);
    EfctAlphaBlendPacketSet(pk, d->blendMode);
    sceVif1PkAddGsAD(&pk->packet, GS_CLAMP_1, SPARK_CLAMP);
    EfctTestModePacketSet(pk);
    sceVif1PkAddGsAD(&pk->packet, GS_TEX1_1, SPARK_TEX1);
    sceVif1PkAddGsAD(&pk->packet, GS_ZBUF_1, gGraphicGetZBufferMask((d->flg & SPARK_FLG_ZWRITE) ? 0 : 1));
    EfctSPadPacketCloseGifTag(pk);
}

// Passes whole arrays; only the first num entries hold sparks. The builder takes normals before
// positions and upper values before lower ones, and many arguments share a type, so a swapped pair
// would still compile.
void send_batch(EfctGifPacket* pk, const SparkBatch& b, int num, int texFlg) {
    EfctSparkPacketSetNew(pk, b.normal, b.pos, b.upperSheeta, b.lowerSheeta, b.upperH, b.upperFStartH, b.lowerH,
                          b.lowerFStartH, b.sSheeta, b.st, b.rgba, static_cast<u32>(num), b.tag, texFlg);
}

}  // namespace

gKeyControl* EfctSparkSheetaKeyCreate(const EfctSparkSheetaKeyData* keys, int nums) {
    // The last argument is the number of floats per key: one angle here, two values (h and
    // fStartH) for the height keys. Whoever reads a controller must supply room for that many.
    return EfctBezierKeyControlCreate(keys, nums, sizeof(EfctSparkSheetaKeyData), 1);
}

gKeyControl* EfctSparkHKeyCreate(const EfctSparkHKeyData* keys, int nums) {
    return EfctBezierKeyControlCreate(keys, nums, sizeof(EfctSparkHKeyData), 2);
}

// Null is accepted because a list with fewer than one key has no controller.
void EfctSparkSheetaKeyDestroy(gKeyControl* ctrl) {
    if (ctrl) gKeyControlDestroy(ctrl);
}

void EfctSparkHKeyDestroy(gKeyControl* ctrl) {
    if (ctrl) gKeyControlDestroy(ctrl);
}

EfctCtrl2DObj* EfctSparkTexObjCreate(const char* name, u8* objNoNums, u64** texTransTag) {
    EfctCtrl2DObj* obj = EfctCtrl2DObjCreate(name);
    // A missing object or a negative count is taken as 0, and then no tag table is made. A null
    // table therefore means either no objects or a refused allocation.
    const int objs = obj ? obj->obj_num : 0;
    *objNoNums = static_cast<u8>(objs > 0 ? objs : 0);
    *texTransTag = *objNoNums ? static_cast<u64*>(
        EfctControlWorkAlloc(static_cast<int>(sizeof(u64)) * *objNoNums, __func__)) : nullptr;
    return obj;
}

void EfctSparkTexObjDestroy(EfctCtrl2DObj* obj, u64* texTransTag) {
    if (obj) EfctCtrl2DObjDestroy(obj);
    if (texTransTag) EfctControlWorkFree(texTransTag);
}

// The refresh comes before the tags are read. Entry o belongs to object o, which is how the
// renderer later looks it up by the particle's noIndex.
void EfctSparkTexObjTags(EfctGifPacket* pk, EfctCtrl2DObj* obj, int objNoNums, u64* texTransTag) {
    EfctCtrl2DCheckRefresh(obj);
    for (int o = 0; o < objNoNums; o++) texTransTag[o] = EfctTexTransferGetTag(pk, EfctCtrl2DGetObjectTexID(obj, o));
}

zuFVec EfctSparkWorldPos(const zuMat* lMat, const zuFVec& s) {
    // Without a matrix the vector goes back untouched, its w included.
    if (!lMat) return s;
    const auto& m = lMat->m;
    // Row vector times matrix, with the translation in row 3. If row 0 is (0, 1, 0) and row 3 is
    // (5, 0, 0), the point (1, 0, 0) becomes (5, 1, 0).
    return zuFVec{s.x * m[0][0] + s.y * m[1][0] + s.z * m[2][0] + m[3][0],
                  s.x * m[0][1] + s.y * m[1][1] + s.z * m[2][1] + m[3][1],
                  s.x * m[0][2] + s.y * m[1][2] + s.z * m[2][2] + m[3][2], 1.0f};
}

void* EfctSparkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctSparkWork>(renderWork);
    if (!work) return nullptr;
    const EfctSparkInitData* d = work->initData;
    // The work is still returned without a record, but no render function is installed.
    if (!d) return work;
    work->topSheetaControl = EfctSparkSheetaKeyCreate(d->topSheeta.get(), d->topSheetaKeyNums);
    work->bottomSheetaControl = EfctSparkSheetaKeyCreate(d->bottomSheeta.get(), d->bottomSheetaKeyNums);
    work->topHControl = EfctSparkHKeyCreate(d->topH.get(), d->topHKeyNums);
    work->bottomHControl = EfctSparkHKeyCreate(d->bottomH.get(), d->bottomHKeyNums);
    if (const char* name = d->texDataName.get()) {
        work->efctCtrl2D = EfctSparkTexObjCreate(name, &work->objNoNums, &work->texTransTag);
    }
    // A spark without one of its keys, or textured without objects to show or
    // keys to pick them, has nothing to draw: it stays silent.
    const bool keys = work->topSheetaControl && work->bottomSheetaControl && work->topHControl &&
                      work->bottomHControl && d->colorKey.get() && d->colorKeyNums > 0;
    const bool textured = !(d->flg & SPARK_FLG_NO_TEX);
    // An untextured spark passes at once. A textured one needs the tag table, which also proves
    // that the 2D object exists, and at least one animation key.
    const bool texture = !textured || (work->texTransTag && d->animNoKey.get() && d->animNoKeyNums > 0);
    // This is the guard for the renderer, which reads the four controllers with no null checks and
    // indexes colour key colorKeyNums - 1.
    if (keys && texture) renderWork->renderFunc = EfctSparkRender;
    return work;
}

// The parts are released before the work block that holds their pointers. The record is not freed
// here because the work does not own it. The address returned is that of a freed block, so use it
// only to tell whether there was one.
void* EfctSparkDestroy(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkDetach<EfctSparkWork>(renderWork);
    if (work) {
        EfctSparkTexObjDestroy(work->efctCtrl2D, work->texTransTag);
        EfctSparkSheetaKeyDestroy(work->topSheetaControl);
        EfctSparkSheetaKeyDestroy(work->bottomSheetaControl);
        EfctSparkHKeyDestroy(work->topHControl);
        EfctSparkHKeyDestroy(work->bottomHControl);
        EfctControlWorkFree(work);
    }
    return work;
}

char* EfctSparkUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctSparkInitDataUnserializeMain, "EfctSparkInitData");
}

int EfctSparkRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctSparkWork*>(renderWork);
    if (!work || !work->initData) return 0;
    const EfctSparkInitData* d = work->initData;
    const int texFlg = (d->flg & SPARK_FLG_NO_TEX) ? 0 : 1;
    // The scratch stack has to be popped on every path after this succeeds. The early returns all
    // come before that point.
    auto* b = static_cast<SparkBatch*>(EfctPushSPad(sizeof(SparkBatch)));
    if (!b) return 0;
    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, 0x8000);
    // The texture uploads go into the packet ahead of the state and the batches that use them.
    if (texFlg) EfctSparkTexObjTags(&pk, work->efctCtrl2D, work->objNoNums, work->texTransTag);
    EfctBasicTestModeSet(d->testMode);
    state_block(&pk, d);

    const EfctRGBAKey* colorKey = d->colorKey.get();
    const int colorKeyNums = d->colorKeyNums;
    const EfctAnimKey* animKey = d->animNoKey.get();
    const int animKeyNums = d->animNoKeyNums;
    int num = 0;
    // The list is walked by its next links; the count passed by the caller is not used.
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float timer = p->timer;
        if (p->colNo >= colorKeyNums) p->colNo = static_cast<u8>(colorKeyNums - 1);
        // The search gets the list from the current key on and returns a step relative to it. At
        // key 2 of 5 it sees 3 keys, and a result of 1 moves colNo to 3.
        p->colNo = static_cast<u8>(p->colNo + EfctGetRGBATagFromKey(colorKey + p->colNo, colorKeyNums - p->colNo,
                                                                      timer, &b->rgba[num], p->fadeAlpha));
        // The top byte is alpha. Skipping without raising num leaves the slot to be overwritten by
        // the next particle.
        if ((b->rgba[num] >> 24) == 0) continue;
        b->st[num] = zuFVec{};
        b->tag[num] = 0;
        if (texFlg) {
            EfctSparkSelectAnimKey(p, animKey, animKeyNums);
            // An object the 2D data does not have draws nothing.
            if (p->noIndex >= work->objNoNums) continue;
            // Past the last key's time the selection returns without touching dispNo, so the index
            // is limited again here.
            const EfctAnimKey& key = animKey[p->dispNo < animKeyNums ? p->dispNo : animKeyNums - 1];
            EfctCtrl2DGetSTAnimData4(work->efctCtrl2D, p->noIndex, timer, key.loopNums, key.loopStartTime,
                                     key.loopEndTime, &b->st[num]);
            b->tag[num] = work->texTransTag[p->noIndex];
        }
        const zuFVec v = p->vel;
        b->pos[num] = EfctSparkWorldPos(lMat, p->pos);
        if (lMat) {
            const auto& m = lMat->m;
            // A direction takes only the rotation and scale rows, not the translation, and its w
            // is 0.
            b->normal[num] = zuFVec{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                                    v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], 0.0f};
        } else {
            b->normal[num] = v;
        }
        // baseScale is fixed point with 512 as one: 256 halves the lengths. The angles are left
        // unscaled.
        const float scale = static_cast<float>(p->baseScale) / 512.0f;
        float h[2], sheeta;
        // The top keys fill the lower arrays and the bottom keys the upper ones, for angles and
        // heights alike. Keep the crossing the same in all of them, or a spark's angle and length
        // would come from different ends.
        gKeyControlGetKeyValue(work->topSheetaControl, &sheeta, timer);
        b->lowerSheeta[num] = sheeta * DEG_TO_RAD;
        gKeyControlGetKeyValue(work->topHControl, h, timer);
        b->lowerH[num] = h[0] * scale;
        b->lowerFStartH[num] = h[1] * scale;
        gKeyControlGetKeyValue(work->bottomSheetaControl, &sheeta, timer);
        b->upperSheeta[num] = sheeta * DEG_TO_RAD;
        gKeyControlGetKeyValue(work->bottomHControl, h, timer);
        b->upperH[num] = h[0] * scale;
        b->upperFStartH[num] = h[1] * scale;
        b->sSheeta[num] = static_cast<float>(p->cRot) / 256.0f;
        // Sending as soon as the batch is full keeps num below 88 whenever it is used as an index.
        if (++num == EFCT_SPARK_BATCH) {
            send_batch(&pk, *b, num, texFlg);
            num = 0;
        }
    }
    // A batch still open is sent even when the list ends on a particle that
    // was not drawn.
    if (num > 0) send_batch(&pk, *b, num, texFlg);
    // Released in reverse order of set-up: the packet first, then the batch memory under it.
    EfctSPadPacketDestroy(&pk);
    EfctPopSPad();
    return 0;
}
