/*
 * Draws particles as stacks of textured layers taken from 2D animations, many particles to a
 * packet. At load, the unserializers turn the stored offsets into pointers. The create function
 * then builds one animation object per table entry and installs the render function only once the
 * keys and objects prove usable; particle setup may pick a random key or a mirrored image. Each
 * frame the render function walks the particle list, fills per-particle and per-layer arrays, and
 * hands them to draw whenever a batch is full and once more at the end.
 */
#include "src/game/efct/efct_p_r_overlap_anim.h"

#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_control.h"
#include "src/sys/s_main.h"
#include "src/sys/s_sprpk.h"
#include "zu/sys/zu_memory.h"

// Indexed by a two-bit field of animInitFlg. The first two values are exchanged: field 0 gives 1
// and field 1 gives 0, while 2 and 3 map to themselves.
const int efctP2DSceClampModeTable[4] = {1, 0, 2, 3};

namespace {

// Limits both the particles and the layers of one batch. It must not pass 255, the length of the
// OverlapBuffers arrays that are filled up to it.
constexpr int N = EFCT_P_OVERLAP_BATCH;

// The module's work block, shared by every render of this type, which never
// overlap: the layers' texture ids of one particle, and the layer counts and
// sizes of a batch.
struct OverlapBuffers {
    u32 texID[255];
    // Indexed by particle within the batch, like scale below; it tells the packet builders how
    // many layer entries belong to that particle.
    char overlapNums[255];
    float scale[255];
};
OverlapBuffers overlapBuffers;

enum SpriteForm { FORM_FACING, FORM_VIEW, FORM_VEL_X_Z, FORM_VEL_Z_Z, FORM_VEL_X_X };

// Picks how the sprites are oriented. normType counts only when the rotated flag is set; a value
// outside 1 to 3 then falls back to the view form.
SpriteForm sprite_form(const EfctPOverlap2DAnimRenderInitData* d) {
    if (!EfctPOverlap2DAnimRenderInitDataCheckInitFlg(d, EFCT_P_OVERLAP_ROTATED)) return FORM_FACING;
    switch (d->normType) {
    case 1: return FORM_VEL_X_Z;
    case 2: return FORM_VEL_Z_Z;
    case 3: return FORM_VEL_X_X;
    default: return FORM_VIEW;
    }
}

// Pointers to the batch's scratch arrays. pos, rgba, vels and sheeta hold one entry per particle;
// diff, st, tags and crop hold one per layer, packed without gaps in particle order.
struct LayerBatch {
    zuFVec* pos;
    zuFVec* diff;
    zuFVec* st;
    u32* rgba;
    u64* tags;
    zuSVec* crop;
    // Null unless the form follows the velocity. The entries point into the particles themselves,
    // so those must stay in place until the batch is drawn.
    zuFVec** vels;
    // Null for the facing form, which takes no rotation.
    float* sheeta;
};

void draw(EfctGifPacket* pk, const EfctPOverlap2DAnimRenderInitData* d, SpriteForm form, const LayerBatch& b, u32 index,
          int uClamp, int vClamp) {
    // Blend, depth write and test mode go out in a tag of their own ahead of the sprites, and
    // again for every batch, so a batch does not rely on the state left by the one before.
    EfctPacketOpenGifTag2(pk);
    EfctAlphaBlendPacketSet(pk, d->blendMode);
    EfctZWritePacketSet(pk, d->animInitFlg & EFCT_P_OVERLAP_Z_WRITE);
    EfctTestModePacketSet(pk);
    EfctSPadPacketCloseGifTag(pk);
    SprPkFlush();
    // The masked bit itself, so its set value need not be 1.
    const int quater = d->animInitFlg & EFCT_P_OVERLAP_QUATER;
    OverlapBuffers& m = overlapBuffers;
    switch (form) {
    case FORM_FACING:
        EfctOverlapSpritePacketSet(pk, b.pos, m.scale, b.rgba, m.overlapNums, b.diff, b.crop, b.st, index, quater,
                                   uClamp, vClamp, b.tags);
        break;
    case FORM_VIEW:
        EfctViewZRotOverlapSpritePacketSet(pk, b.pos, b.sheeta, m.scale, b.diff, b.crop, b.st, b.rgba, m.overlapNums,
                                           index, quater, uClamp, vClamp, b.tags);
        break;
    case FORM_VEL_X_Z:
        EfctVelXAxisZRotOverlapSpritePacketSet(pk, b.pos, b.sheeta, b.vels, m.scale, b.diff, b.crop, b.st, b.rgba,
                                               m.overlapNums, index, quater, uClamp, vClamp, b.tags);
        break;
    case FORM_VEL_Z_Z:
        EfctVelZAxisZRotOverlapSpritePacketSet(pk, b.pos, b.sheeta, b.vels, m.scale, b.diff, b.crop, b.st, b.rgba,
                                               m.overlapNums, index, quater, uClamp, vClamp, b.tags);
        break;
    case FORM_VEL_X_X:
        EfctVelXAxisXRotOverlapSpritePacketSet(pk, b.pos, b.sheeta, b.vels, m.scale, b.diff, b.crop, b.st, b.rgba,
                                               m.overlapNums, index, quater, uClamp, vClamp, b.tags);
        break;
    }
}

// The number of table entries before its null.
int table_count(const EePtr32<EfctPOverlap2DTexData>* table) {
    // Stopping at 255 keeps the count within the u8 objNoNums, even for a table without a null.
    int n = 0;
    while (n < 255 && table[n]) n++;
    return n;
}

}  // namespace

void EfctPOverlap2DAnimRenderInit() { std::memset(&overlapBuffers, 0, sizeof overlapBuffers); }
void EfctPOverlap2DAnimRenderQuit() { EfctPOverlap2DAnimRenderInit(); }

// The U mode sits in bits 5 and 6: a flag word of 0x40 gives (0x40 >> 5) & 3 = 2, which the table
// maps to 2.
int EfctPOverlap2DAnimRenderGetUClampParam(const EfctPOverlap2DAnimRenderInitData* initData) {
    return efctP2DSceClampModeTable[(initData->animInitFlg >> 5) & 3];
}

// The V mode sits in bits 7 and 8: 0x80 gives field 1, which the table maps to 0.
int EfctPOverlap2DAnimRenderGetVClampParam(const EfctPOverlap2DAnimRenderInitData* initData) {
    return efctP2DSceClampModeTable[(initData->animInitFlg >> 7) & 3];
}

// Once the work is attached, the early exits still return it, so that the destroy function can
// release whatever was built by then.
void* EfctPOverlap2DAnimRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkAttach<EfctPOverlap2DAnimRenderWork>(renderWork);
    if (!w) return nullptr;
    w->type = EFCT_P_OVERLAP_ANIM;
    EfctPOverlap2DAnimRenderInitData* d = w->initData;
    // Without animation, scale or colour to read, or animations to show, the
    // work stays silent.
    if (!d || !d->keys.animNoKey || !d->keys.animNoKeyNums || !d->keys.scaleKey || !d->keys.scaleKeyNums ||
        !d->texDataTable)
        return w;
    // With this flag the colour comes from the animation, so the record may lack colour keys.
    const bool color2D = d->animInitFlg & EFCT_P_OVERLAP_2D_COLOR;
    if (!color2D && (!d->keys.colorKey || !d->keys.colorKeyNums)) return w;
    const EfctAnimKey* keys = d->keys.animNoKey.get();
    w->animNoKeyMaxTime = keys[d->keys.animNoKeyNums - 1].time;
    const EePtr32<EfctPOverlap2DTexData>* table = d->texDataTable.get();
    const int n = table_count(table);
    if (n == 0) return w;
    w->efctCtrl2D = static_cast<EfctCtrl2DObj**>(
        EfctControlWorkAlloc(static_cast<int>(sizeof(EfctCtrl2DObj*)) * (n + 1), __func__));
    // Blocks refused by the effects' budget: nothing is drawn.
    if (!w->efctCtrl2D) return w;
    for (int i = 0; i < n; i++) {
        const EfctPOverlap2DTexData* tex = table[i].get();
        // An entry without a name, or whose object cannot be made, stays null. That only matters
        // if a key refers to it, which the check below catches.
        w->efctCtrl2D[i] = tex && tex->texDataName ? EfctCtrl2DObjCreate(tex->texDataName.get()) : nullptr;
    }
    w->efctCtrl2D[n] = nullptr;
    // Set before the remaining exits, because the destroy function uses this count to find the
    // objects it must free.
    w->objNoNums = static_cast<u8>(n);
    // Keys naming no loaded animation would index past the table: the work
    // draws nothing rather than guess.
    for (int k = 0; k < d->keys.animNoKeyNums; k++)
        if (keys[k].objNo >= n || !w->efctCtrl2D[keys[k].objNo]) return w;
    w->texTransTag = static_cast<u_long*>(EfctControlWorkAlloc(8 * n, __func__));
    if (!w->texTransTag) return w;
    // Installed last, so the render function can rely on non-empty keys and on every key naming a
    // live object.
    renderWork->renderFunc = EfctPOverlap2DAnimRender;
    return w;
}

void* EfctPOverlap2DAnimRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkDetach<EfctPOverlap2DAnimRenderWork>(renderWork);
    if (!w) return nullptr;
    if (w->efctCtrl2D) {
        for (int i = 0; i < w->objNoNums; i++)
            if (w->efctCtrl2D[i]) EfctCtrl2DObjDestroy(w->efctCtrl2D[i]);
        EfctControlWorkFree(w->efctCtrl2D);
    }
    if (w->texTransTag) EfctControlWorkFree(w->texTransTag);
    EfctControlWorkFree(w);
    // The block is already freed; the returned pointer can only be compared with null.
    return w;
}

void EfctPOverlap2DAnimRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    auto* w = renderWork ? static_cast<EfctPOverlap2DAnimRenderWork*>(renderWork->renderWork) : nullptr;
    if (!w || !particle) return;
    const EfctPOverlap2DAnimRenderInitData* d = w->initData;
    // Cleared first, so a mirror bit left in the particle does not survive when no new one is
    // drawn.
    particle->renderFlag &= static_cast<u8>(~EFCT_P_OVERLAP_MIRROR);
    if (!d || !d->keys.animNoKey || !d->keys.animNoKeyNums) return;
    const EfctAnimKey* keys = d->keys.animNoKey.get();
    const int m = d->keys.animNoKeyNums - 1;
    const float last = keys[m].time;
    if (d->animInitFlg & EFCT_P_OVERLAP_RANDOM_START) {
        particle->dispNo = 0;
        // Written as a negation so that a NaN time is refused along with a negative one.
        if (!(last >= 0.0f)) return;
        const float r = RandF(last);
        // Picks the first key whose time is not below r, or the last key if none is found. With
        // times 10, 20 and 30, r = 12 gives key 1 and r = 25 gives key 2.
        particle->dispNo = static_cast<u8>(m);
        for (int j = 0; j < m; j++)
            if (r <= keys[j].time) {
                particle->dispNo = static_cast<u8>(j);
                break;
            }
    } else if (d->animInitFlg & EFCT_P_OVERLAP_RANDOM_MIRROR) {
        if (!(last >= 0.0f) || m < 1) return;
        // The time before the last key sets the odds: with key times 10 and 40, a draw of 10 or
        // less mirrors the particle and a larger one leaves it plain.
        if (RandF(last) <= keys[m - 1].time) particle->renderFlag |= EFCT_P_OVERLAP_MIRROR;
    }
}

EePtr32<EfctPOverlap2DTexData>* EfctPOverlap2DAnimTexDataTableUnserialize(u32 texDataTable, char* top, int allocFlg) {
    if (!texDataTable || !top) return nullptr;
    // The table's words are rewritten in place, and so is each entry's name
    // word: all are claimed before they are written, so that a table or an
    // entry lying over the record's own fields (its key counts) is refused.
    u32 nums = 0;
    auto* stored = EfctBasicUnserializeZeroTable(top, texDataTable, 254, &nums, "texture table");
    if (!stored) return nullptr;
    const int n = static_cast<int>(nums);
    // Without allocFlg the result overlays the stored words. The loop reads stored[i] before it
    // sets out[i], so no offset is lost.
    auto* out = reinterpret_cast<EePtr32<EfctPOverlap2DTexData>*>(stored);
    // Not charged: the loader's copy of stored data, no instance's.
    if (allocFlg) out = static_cast<EePtr32<EfctPOverlap2DTexData>*>(zuMalloc(4 * (n + 1)));
    if (!out) return nullptr;
    // An entry outside the binary, or sharing words claimed already, ends the
    // table there.
    int i = 0;
    for (; i < n; i++) {
        auto* rec = static_cast<u8*>(EfctRecordAt(top, stored[i], sizeof(EfctPOverlap2DTexData), "EfctPOverlap2DTexData"));
        if (!rec || !EfctBasicUnserializeClaim(rec, sizeof(EfctPOverlap2DTexData), 1, "EfctPOverlap2DTexData")) break;
        EfctPOverlap2DTexData* tex = EfctPOverlap2DTexDataUnserializeMain(rec, allocFlg);
        if (!tex) break;
        out[i].set(tex);
    }
    // Ends the table at the first entry that failed, or at index n, which is why the copy has n +
    // 1 words.
    out[i].addr = 0;
    return out;
}

char* EfctPOverlap2DAnimUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset) return nullptr;
    char* base = static_cast<char*>(EfctRecordAt(top, offset, sizeof(EfctPOverlap2DAnimRenderInitData), "EfctPOverlap2DAnimRenderInitData"));
    // The record's key and table fields are rewritten in place: its words
    // are claimed whole.
    if (!base || !EfctBasicUnserializeClaim(base, sizeof(EfctPOverlap2DAnimRenderInitData), 1, "EfctPOverlap2DAnimRenderInitData")) return nullptr;
    // Taken from the stored record while the field still holds an offset; further down it is
    // replaced by a pointer.
    const u32 tableOffset = reinterpret_cast<EfctPOverlap2DAnimRenderInitData*>(base)->texDataTable.addr;
    EfctPOverlap2DAnimRenderInitData* d = EfctPOverlap2DAnimRenderInitDataUnserializeMain(base, allocFlg);
    if (!d) return nullptr;
    // base is passed as top, so the table offset and the offsets inside the table count from the
    // start of this record.
    d->texDataTable.set(EfctPOverlap2DAnimTexDataTableUnserialize(tableOffset, base, allocFlg));
    return reinterpret_cast<char*>(d);
}

int EfctPOverlap2DAnimRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctPOverlap2DAnimRenderWork*>(renderWork);
    if (!w || !w->initData || !w->efctCtrl2D) return 0;
    const EfctPOverlap2DAnimRenderInitData* d = w->initData;
    EfctPSpadBlocks spad;
    LayerBatch b{};
    b.pos = spad.Push<zuFVec>(N);
    b.diff = spad.Push<zuFVec>(N);
    b.st = spad.Push<zuFVec>(N);
    b.rgba = spad.Push<u32>(N);
    b.tags = spad.Push<u64>(N);
    b.crop = spad.Push<zuSVec>(N);
    const int uClamp = EfctPOverlap2DAnimRenderGetUClampParam(d);
    const int vClamp = EfctPOverlap2DAnimRenderGetVClampParam(d);
    for (int i = 0; i < w->objNoNums; i++)
        if (w->efctCtrl2D[i]) EfctCtrl2DCheckRefresh(w->efctCtrl2D[i]);
    // draw passes no mode to EfctTestModePacketSet, so the record's test mode has to be set before
    // the first batch.
    EfctBasicTestModeSet(d->testMode);
    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, 0x1000);
    const SpriteForm form = sprite_form(d);
    const bool velForm = form == FORM_VEL_X_Z || form == FORM_VEL_Z_Z || form == FORM_VEL_X_X;
    if (velForm) b.vels = spad.Push<zuFVec*>(N);
    if (form != FORM_FACING) b.sheeta = spad.Push<float>(N);
    // Covers all the pushes above, including the optional ones. The packet is already initialised
    // by now and must be destroyed on this exit.
    if (spad.Failed()) {
        EfctSPadPacketDestroy(&pk);
        return 0;
    }

    OverlapBuffers& m = overlapBuffers;
    const EfctAnimKey* keys = d->keys.animNoKey.get();
    const int keyNums = d->keys.animNoKeyNums;
    const EfctRGBAKey* colorKey = d->keys.colorKey.get();
    const int colorNums = d->keys.colorKeyNums;
    // index counts particles and num counts layers. They advance separately: two particles of 3
    // and 4 layers leave index at 2 and num at 7. Both return to 0 after a draw.
    u32 index = 0;
    int num = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float t = p->timer;
        const EfctAnimKey* key = &keys[std::min<int>(p->dispNo, keyNums - 1)];
        // A random start keeps the key chosen at particle setup for good; otherwise the key
        // follows the particle's timer.
        if (!(d->animInitFlg & EFCT_P_OVERLAP_RANDOM_START)) key = EfctPAnimKeyAdvance(keys, keyNums, p, t);
        EfctCtrl2DObj* obj = w->efctCtrl2D[key->objNo];
        // The low byte is read as signed, so 3 means three layers, while 0x85 becomes -123 and is
        // clamped to none.
        const int overlapNum = std::clamp<int>(static_cast<s8>(obj->obj_num & 0xFF), 0, N);
        // A particle whose layers would pass the batch draws the batch first.
        if (num + overlapNum > N && index > 0) {
            draw(&pk, d, form, b, index, uClamp, vClamp);
            index = 0;
            num = 0;
        }
        // Without a matrix the position is used as it stands.
        b.pos[index] = lMat ? EfctPLocalToWorld(zuFVec{p->pos.x, p->pos.y, p->pos.z, 1.0f}, *lMat) : p->pos;
        m.overlapNums[index] = static_cast<char>(overlapNum);
        // The buffer is reused for each particle, so ids of the previous one are wiped first.
        std::memset(m.texID, 0, sizeof m.texID);
        EfctCtrl2DGetObjectTexIDs(obj, m.texID, overlapNum);
        // A loop ending at 0 or before plays to the animation's last frame;
        // the stored key is shared and stays as stored.
        const float loopEnd = key->loopEndTime > 0.0f ? key->loopEndTime : Efct2DAnimGetLastFrameTime(obj);
        // Particles with the same key share one object. It is therefore moved to this particle's
        // time just before its layer data and colour are read.
        EfctCtrl2DObjUpdate(obj, t, key->loopNums, key->loopStartTime, loopEnd, 1);
        EfctTexTransferGetTags(&pk, m.texID, &b.tags[num], overlapNum);
        const int endFlg = EfctCtrl2DGetSTAnimDatas(obj, overlapNum, t, key->loopNums, key->loopStartTime,
                                                    loopEnd, &b.st[num], &b.diff[num], &b.crop[num]);
        if (p->renderFlag & EFCT_P_OVERLAP_MIRROR)
            for (int l = 0; l < overlapNum; l++) std::swap(b.st[num + l].x, b.st[num + l].z);
        if (d->animInitFlg & EFCT_P_OVERLAP_2D_COLOR) {
            EfctCtrl2DGetCurrentColorAnimDataTag(obj, 0, &b.rgba[index], p->fadeAlpha);
        } else {
            // The search resumes at the particle's last colour key, and the result is relative to
            // it: with k = 2 a return of 1 stores 3. A colNo past the end is pulled back to the
            // last key.
            const int k = p->colNo < colorNums ? p->colNo : colorNums - 1;
            p->colNo = static_cast<u8>(
                k + EfctGetRGBATagFromKey(colorKey + k, colorNums - k, t, &b.rgba[index], p->fadeAlpha));
        }
        const int scale = EfctPIntKeyAt(d->keys.scaleKey.get(), d->keys.scaleKeyNums, &p->noIndex, t);
        // The sense is inverted: zero from EfctCtrl2DGetSTAnimDatas marks the animation as ended,
        // and any other value clears the mark.
        if (endFlg)
            p->flag &= static_cast<u8>(~EFCT_P_OVERLAP_ANIM_END);
        else
            p->flag |= EFCT_P_OVERLAP_ANIM_END;
        // A key value of 1024 and a baseScale of 512 each stand for 1.0, so 1536 with 256 gives
        // 1.5 * 0.5 = 0.75. The key is cut to 16 unsigned bits, so a negative one turns large.
        m.scale[index] =
            static_cast<float>(static_cast<u16>(scale)) / 1024.0f * static_cast<float>(p->baseScale) / 512.0f;
        if (b.sheeta) b.sheeta[index] = static_cast<float>(p->cRot) / 256.0f;
        if (b.vels) b.vels[index] = &p->vel;
        num += overlapNum;
        index++;
        // index is tested too, because particles without layers raise it while num stands still,
        // and the per-particle arrays have only N entries.
        if (num >= N || index >= static_cast<u32>(N)) {
            draw(&pk, d, form, b, index, uClamp, vClamp);
            index = 0;
            num = 0;
        }
    }
    const int left = static_cast<int>(index);
    if (num > 0) {
        draw(&pk, d, form, b, index, uClamp, vClamp);
    }
    EfctSPadPacketDestroy(&pk);
    // Gives 0 when the last batch was drawn or nothing was left over; otherwise the number of
    // trailing particles that had no layers to draw.
    return num > 0 ? 0 : left;
}
