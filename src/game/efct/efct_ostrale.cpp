/*
 * Keeps a ribbon trail as a ring of point pairs and draws it as one strip.
 * EfctOstraleSetPointDirect only stores the newest pair and raises a pending count;
 * EfctOstraleUpdate then adopts that count, moves the head one slot back, writes the pair there
 * and recomputes the coordinates and colours that EfctOstraleRender reads. Pairs are counted only
 * while RUN is set, so EfctOstraleStart comes first. Clearing RUN shortens the trail by one pair
 * per update, while a fade out that reaches zero empties it at once.
 */
#include "src/game/efct/efct_ostrale.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_basic_ostrale_render.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

// The captured screen a distortion ribbon samples.
constexpr int CAPTURE_W = 320;
constexpr int CAPTURE_H = 224;
// Displacement of the distortion ribbons' screen samples, in band widths.
constexpr float DIST_RATE = 2.0f;

// Shared by all ribbons drawn here, so the lowering is printed once per module init and not once
// per frame.
struct OstraleModule {
    bool roomReported;   // a curve ribbon was lowered to fit its packet
};

OstraleModule ostraleModule;

// Only the member chosen by DAR_ID counts: a name set beside an id of 0 still means untextured.
bool has_tex_name(const EfctOstraleInitData* d) {
    return (d->flg & EFCT_OSTRALE_INIT_DAR_ID) ? d->texDataName.darId != 0 : d->texDataName.name != nullptr;
}

// Run at creation and again at each start, so that a restart undoes what a fade did to alpha.
void copy_init(EfctOstraleWork* w) {
    const EfctOstraleInitData* d = w->initData;
    w->alpha = d->alpha;
    w->blendMode = d->blendMode;
    w->topColor = d->topColor;
    w->bottomColor = d->bottomColor;
}

// Float to the low byte of its integer, as the fade and colour sums are cut.
u32 low_byte(float f) { return static_cast<u32>(EfctKernelFtoi(f)) & 0xFFu; }

// The pairs inserted per segment that keep a curve ribbon of n pairs inside
// the room left in its packet; reported the first time it lowers them.
int fitted_inter_nums(const EfctGifPacket& pk, int n, int maxInterNums) {
    const int m = EfctInteredOstraleFitInterNums(&pk, n, maxInterNums);
    if (m != maxInterNums && !ostraleModule.roomReported) {
        ostraleModule.roomReported = true;
        scePrintf("EfctOstraleRender: %d pairs inserted per segment of %d lowered to %d to fit the packet\n",
                  maxInterNums, n, m);
    }
    return m;
}

}  // namespace

// Zeroing the module state also allows the lowering to be reported again.
void EfctOstraleModuleInit() { std::memset(static_cast<void*>(&ostraleModule), 0, sizeof(ostraleModule)); }
void EfctOstraleModuleQuit() { EfctOstraleModuleInit(); }

EfctOstraleWork* EfctOstraleCreate(EfctOstraleInitData* initData) {
    // A ring needs a slot: every slot index is taken modulo its size.
    if (!initData || initData->pointNums == 0) return nullptr;
    const size_t p = initData->pointNums;
    const size_t head = EfctOstraleRound16(sizeof(EfctOstraleWork));
    // One block holds the work, then point1, point2, st and rgba, so freeing the work frees its
    // arrays. With 10 points the vectors take 480 bytes and the colours 40, rounded up to 48.
    const size_t size = head + 3 * p * sizeof(zuFVec) + EfctOstraleRound16(p * sizeof(u_int));
    char* block = static_cast<char*>(EfctControlWorkAlloc(static_cast<int>(size), __func__));
    if (!block) return nullptr;
    // EfctOstraleDestroy relies on this: a key control that was not created must read as null.
    std::memset(block, 0, size);
    auto* w = reinterpret_cast<EfctOstraleWork*>(block);
    w->point1 = reinterpret_cast<zuFVec*>(block + head);
    w->point2 = w->point1 + p;
    w->st = w->point2 + p;
    w->rgba = reinterpret_cast<u_int*>(w->st + p);
    w->initData = initData;
    w->fadeRate = 1.0f;
    copy_init(w);
    if (initData->interType == 1) {
        w->flg |= EFCT_OSTRALE_FLG_CURVE;
        // Each key holds three values, x, y and z, and there is room for one key per ring slot.
        w->point1Inter = gKeyControlCreate(initData->pointNums, 3);
        w->point2Inter = gKeyControlCreate(initData->pointNums, 3);
    }
    if (has_tex_name(initData)) {
        if (initData->flg & EFCT_OSTRALE_INIT_DAR_ID) {
            w->efctCtrl2D = EfctCtrl2DObjCreateDirect(static_cast<int>(initData->texDataName.darId));
            // An archive id may yield no object, and then the TEX flag stays clear.
            if (w->efctCtrl2D)
                w->flg |= EFCT_OSTRALE_FLG_TEX;
            else
                w->flg &= ~EFCT_OSTRALE_FLG_TEX;
        } else {
            w->efctCtrl2D = EfctCtrl2DObjCreate(initData->texDataName.name);
            w->flg |= EFCT_OSTRALE_FLG_TEX;
        }
    }
    // Update and Render use this alias, while Destroy releases only efctCtrl2D; the alias owns
    // nothing.
    w->fakeEfctCtrl2D = w->efctCtrl2D;
    return w;
}

// The init data is still read here, so it must outlive the work. Its DAR_ID bit must be the same
// as at creation, because it picks the release call that matches the create call.
void EfctOstraleDestroy(EfctOstraleWork* work) {
    if (!work) return;
    if (work->initData->flg & EFCT_OSTRALE_INIT_DAR_ID)
        EfctCtrl2DObjDestroyDirect(work->efctCtrl2D);
    else
        EfctCtrl2DObjDestroy(work->efctCtrl2D);
    if (work->point1Inter) gKeyControlDestroy(work->point1Inter);
    if (work->point2Inter) gKeyControlDestroy(work->point2Inter);
    // Comes last, since the pointers released above lie inside this block.
    EfctControlWorkFree(work);
}

void EfctOstraleStart(EfctOstraleWork* work) {
    if (!work) return;
    // The mask covers RUN, DISP and both fade bits; TEX and CURVE survive a restart. Setting RUN
    // next also puts the head back to slot 0.
    EfctOstraleSetFlg(work, EFCT_OSTRALE_FLG_STOP_MASK, 0);
    EfctOstraleSetFlg(work, EFCT_OSTRALE_FLG_RUN | EFCT_OSTRALE_FLG_DISP, 1);
    // Only the held count is cleared. The next update adopts nextPointNums as it stands, unless a
    // new pair sets it to 1 first.
    work->currentPointNums = 0;
    work->timer = 0.0f;
    work->fadeRate = 1.0f;
    copy_init(work);
}

// The pending count is derived from the held count, not from itself, so two calls before one
// update add one pair and the later one wins: with 5 held, both calls set 6. In a full ring the
// count stays and the update overwrites the oldest pair.
void EfctOstraleSetPointDirect(EfctOstraleWork* work, zuFVec* point1, zuFVec* point2) {
    if (!work || !point1 || !point2) return;
    work->newPoint1 = *point1;
    work->newPoint2 = *point2;
    if ((work->flg & EFCT_OSTRALE_FLG_RUN) && work->currentPointNums < work->initData->pointNums)
        work->nextPointNums = static_cast<u_char>(work->currentPointNums + 1);
}

void EfctOstraleUpdate(EfctOstraleWork* work, float realTime) {
    if (!work) return;
    const EfctOstraleInitData* d = work->initData;
    const int ring = d->pointNums;
    // Only the count falls, so the pairs nearest the head go last. The fade code below is not
    // reached, so a fade makes no progress while RUN is clear.
    if (!(work->flg & EFCT_OSTRALE_FLG_RUN)) {
        // Stopped: the tail shortens by one pair per update.
        if (work->currentPointNums) work->currentPointNums--;
        work->timer += realTime;
        return;
    }
    zuFVec st = {};
    if (work->fakeEfctCtrl2D) {
        zuSVec crop;
        EfctCtrl2DGetSTAnimData2_1(work->fakeEfctCtrl2D, work->objNo, work->timer, 0, 0.0f, 0.0f, &st, &crop);
    }
    // S steps over the pairs held before this update: none after a start,
    // when the pending count may still be large, which makes the step
    // st.z - st.x; with one held the step is never read.
    const int c = work->currentPointNums;
    // S runs from st.z at the tail to st.x at the head. With st.x 0, st.z 1 and a full ring of 5,
    // the step is -0.25 and positions 4 to 1 get 1, 0.75, 0.5 and 0.25. While the trail grows, c
    // is one behind: 4 held before and 5 now give a step of -1/3, so position 1 already reaches 0,
    // like the head.
    const float dS = c != 1 ? (st.x - st.z) / static_cast<float>(c - 1) : 0.0f;

    // The fraction is dropped and not carried over. An alpha of 128 faded over 0.5 s has a rate of
    // 256, and a step of 1/60 s, 4.27, takes off 4.
    const u32 dA = low_byte(work->fadeRate * realTime);
    if (work->flg & EFCT_OSTRALE_FLG_FADE_OUT) {
        if (dA < work->alpha) {
            work->alpha = static_cast<u_char>(work->alpha - dA);
        } else {
            work->alpha = 0;
            work->flg &= ~EFCT_OSTRALE_FLG_STOP_MASK;
            work->currentPointNums = 0;
            // Without this the adoption of nextPointNums below would bring the old pairs back in
            // the same update.
            work->nextPointNums = 0;
        }
    } else if (work->flg & EFCT_OSTRALE_FLG_FADE_IN) {
        // The byte wraps past 255 and the fade goes on from there.
        work->alpha = static_cast<u_char>(work->alpha + dA);
        if (work->alpha >= d->alpha) {
            work->alpha = d->alpha;
            work->flg &= ~EFCT_OSTRALE_FLG_FADE_IN;
        }
    }

    // Every update takes a new head slot, one back in the ring.
    const int n = work->nextPointNums;
    work->currentPointNums = static_cast<u_char>(n);
    // Moving the head back leaves the older pairs in their slots, one strip position further
    // along. In a ring of 10 the head goes 0, 9, 8; at 8, position 1 is slot 9 and position 2 is
    // slot 0. If no new pair was set, the last one is written again.
    if (n)
        work->startNo = static_cast<u_short>(work->startNo ? work->startNo - 1 : ring - 1);
    else
        work->startNo = 0;

    const EfctColorVector& top = work->topColor;
    const EfctColorVector& bottom = work->bottomColor;
    // Multiplies by 1/128, since an alpha of 0x80 stands for 1.0.
    const float alphaScale = static_cast<float>(work->alpha) * 0.0078125f;
    float s = st.z, inv = 0.0f;
    bool graded = false;
    // Runs from the tail to position 1; the head is written afterwards. With n = 5 the rates are
    // 1, 0.8, 0.6 and 0.4, so the tail has the pure bottom colour, and inv leaves the loop at 0.6
    // for the head's alpha.
    for (int i = n - 1; i >= 1; i--) {
        const int j = (work->startNo + i) % ring;
        const float rate = static_cast<float>(i + 1) / static_cast<float>(n);
        inv = 1.0f - rate;
        graded = true;
        work->st[j] = zuFVec{s, st.y, s, st.w};
        s += dS;
        const auto mix = [&](short a, short b) {
            return EfctKernelFtoi(static_cast<float>(a) * inv + static_cast<float>(b) * rate);
        };
        // The mask keeps a channel outside 0 to 255 from spilling into its neighbours when they
        // are packed.
        const u32 r = static_cast<u32>(mix(top.r, bottom.r)) & 0xFFu;
        const u32 g = static_cast<u32>(mix(top.g, bottom.g)) & 0xFFu;
        const u32 b = static_cast<u32>(mix(top.b, bottom.b)) & 0xFFu;
        // Only A's low byte survives: 255 x 255 / 128 gives 252.
        const u32 a = low_byte(static_cast<float>(mix(top.a, bottom.a)) * alphaScale);
        work->rgba[j] = r | g << 8 | b << 16 | a << 24;
    }
    // With no pairs held the new pair still goes to slot 0, which is where EfctOstraleGetPos then
    // looks.
    const int head = n ? work->startNo % ring : 0;
    work->point1[head] = work->newPoint1;
    work->point2[head] = work->newPoint2;
    work->st[head] = zuFVec{st.x, st.y, st.x, st.w};
    // The head keeps the pure top colour but takes the inv of position 1 for its alpha: with n =
    // 5, top.a 128 and alpha 128 it is 76. A lone pair gets alpha 0.
    const u32 headA =
        graded ? low_byte(static_cast<float>(top.a) * static_cast<float>(work->alpha) * inv / 128.0f) : 0u;
    work->rgba[head] = (static_cast<u32>(top.r) & 0xFFu) | (static_cast<u32>(top.g) & 0xFFu) << 8 |
                       (static_cast<u32>(top.b) & 0xFFu) << 16 | headA << 24;

    // Three pairs are also the least that EfctOstraleRender draws, and they keep n - 1 above zero.
    // The keys are written in strip order, which unrolls the ring.
    if (n >= 3 && (work->flg & EFCT_OSTRALE_FLG_CURVE) && work->point1Inter && work->point2Inter) {
        gKeyControlSetKeyNum(work->point1Inter, n);
        gKeyControlSetKeyNum(work->point2Inter, n);
        // Time 0 is the head, 1 the tail.
        const float step = 1.0f / static_cast<float>(n - 1);
        float t = 0.0f;
        for (int i = 0; i < n; i++) {
            const int j = (work->startNo + i) % ring;
            for (gKeyControl* k : {work->point1Inter, work->point2Inter}) {
                gKeyControlSetKeyValue3(k, i, k == work->point1Inter ? &work->point1[j].x : &work->point2[j].x);
                gKeyControlSetKeyInTanType(k, i, 0);
                gKeyControlSetKeyOutTanType(k, i, 0);
                gKeyControlSetKeyTime(k, i, t);
            }
            t += step;
        }
        // Summing the step may miss 1 by a rounding error, so the last time is set exactly before
        // the tables are updated.
        gKeyControlSetKeyTime(work->point1Inter, n - 1, 1.0f);
        gKeyControlSetKeyTime(work->point2Inter, n - 1, 1.0f);
        gKeyControlUpdateKeyTable(work->point1Inter);
        gKeyControlUpdateKeyTable(work->point2Inter);
    }
    // Advanced last, so the first update after a start samples the animation at time 0.
    work->timer += realTime;
}

void EfctOstraleRender(EfctOstraleWork* work) {
    if (!work || !(work->flg & EFCT_OSTRALE_FLG_DISP) || work->currentPointNums < 3) return;
    const EfctOstraleInitData* d = work->initData;
    EfctGifPacket pk{};
    EfctGifPacketInit(&pk, EFCT_OSTRALE_PACKET_REQUEST);
    const bool distortion = (d->flg & EFCT_OSTRALE_INIT_DISTORTION) != 0;
    u64 tag = 0;
    int textured = 0;
    // Distortion takes precedence: the ribbon then samples the captured screen, and an animation
    // it may hold is not used.
    if (distortion) {
        tag = EfctControlWorkSetCurrentCapturedTex(CAPTURE_W, CAPTURE_H);
        textured = 1;
    } else if (work->fakeEfctCtrl2D) {
        EfctCtrl2DCheckRefresh(work->fakeEfctCtrl2D);
        tag = EfctTexTransferGetTag(&pk, EfctCtrl2DGetObjectTexID(work->fakeEfctCtrl2D, d->objNo));
        EfctTexTransfer();
        textured = 1;
    }
    EfctPacketOpenGifTag(&pk);
    EfctAlphaBlendPacketSet(&pk, d->blendMode);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    const int n = work->currentPointNums, ring = d->pointNums, start = work->startNo;
    const bool curve = (work->flg & EFCT_OSTRALE_FLG_CURVE) != 0;
    // Fitted only now, because the texture upload and the state writes above have already used
    // part of the packet.
    const int m = curve ? fitted_inter_nums(pk, n, d->maxInterNums) : 0;
    // These are the masked bits, so a set flag arrives as 4 or 8, not as 1.
    const int topFade = d->flg & EFCT_OSTRALE_INIT_TOP_FADE, bottomFade = d->flg & EFCT_OSTRALE_INIT_BOTTOM_FADE;
    // The curve writers take positions from keys in strip order, but still need ring and start to
    // find the slots of the colours. Both edges share one colour array.
    if (!distortion && !curve)
        EfctOstralePacketSet2_(&pk, work->point1, work->point2, work->st, work->rgba, work->rgba, n, ring, start,
                               tag, textured);
    else if (!distortion)
        EfctInteredOstralePacketSet_(&pk, work->point1Inter, work->point2Inter, work->st, work->rgba, work->rgba, n,
                                     m, ring, start, tag, textured);
    else if (!curve)
        EfctDistOstralePacketSet2_(&pk, work->point1, work->point2, work->rgba, work->rgba, n, ring,
                                   static_cast<u_int>(start), tag, textured, topFade, bottomFade, DIST_RATE);
    else
        EfctInteredDistOstralePacketSet_(&pk, work->point1Inter, work->point2Inter, work->rgba, work->rgba, n, m,
                                         ring, start, tag, textured, topFade, bottomFade, DIST_RATE);
    // Pairs with the capture call above and waits until the strip that samples the capture is
    // written.
    if (distortion) EfctControlWorkReleaseCurrentCapturedTex();
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
}

// The rate comes from the current alpha, so a half-faded ribbon also takes the full time: 64 over
// 0.5 s gives 128 per second. A fade in may stay flagged, since the update tests FADE_OUT first. A
// time of 0 or less gives the end state of a finished fade at once.
void EfctOstraleFadeOut(EfctOstraleWork* work, float time) {
    if (!work) return;
    if (time > 0.0f) {
        work->flg |= EFCT_OSTRALE_FLG_FADE_OUT;
        work->fadeRate = static_cast<float>(work->alpha) / time;
    } else {
        work->flg &= ~EFCT_OSTRALE_FLG_STOP_MASK;
        work->alpha = 0;
        work->nextPointNums = 0;
        work->currentPointNums = 0;
    }
}

// A nonzero currentStart goes on from the present alpha. RUN and DISP are not set here, so a
// ribbon that has faded out fully needs EfctOstraleStart as well.
void EfctOstraleFadeIn(EfctOstraleWork* work, float time, int currentStart) {
    if (!work) return;
    if (time > 0.0f) {
        work->flg |= EFCT_OSTRALE_FLG_FADE_IN;
        work->flg &= ~EFCT_OSTRALE_FLG_FADE_OUT;
        if (!currentStart) work->alpha = 0;
        // Must follow the reset of alpha above, as the rate covers the distance still to go: from
        // 32 to 128 in 0.5 s is 192 per second.
        work->fadeRate = static_cast<float>(work->initData->alpha - work->alpha) / time;
    } else {
        EfctOstraleResetFade(work);
    }
}

// RUN and DISP are left alone, so a moving ribbon goes on at full alpha.
void EfctOstraleResetFade(EfctOstraleWork* work) {
    if (!work) return;
    work->flg &= ~EFCT_OSTRALE_FLG_FADE_MASK;
    work->alpha = work->initData->alpha;
}

// A pNo inside the ring but past the held count returns a slot that holds no current pair. The
// pointer leads into the ring, so after the next update it belongs to another strip position.
zuFVec* EfctOstraleGetPos(EfctOstraleWork* work, int no, int pNo) {
    if (!work) return nullptr;
    const int ring = work->initData->pointNums;
    // Positions outside the ring read the head.
    if (pNo < 0 || pNo >= ring) pNo = 0;
    const int j = work->currentPointNums ? (work->startNo + pNo) % ring : 0;
    return no == 1 ? &work->point2[j] : &work->point1[j];
}

// Gives the pair waiting for the next update, which may not be in the ring yet.
zuFVec* EfctOstraleGetNewPos(EfctOstraleWork* work, int pNo) {
    if (!work) return nullptr;
    return pNo == 1 ? &work->newPoint2 : &work->newPoint1;
}

void EfctOstraleSetFlg(EfctOstraleWork* work, int flg, int mode) {
    if (!work) return;
    if (mode) {
        work->flg |= flg;
        // The head moves to slot 0 even if RUN was already set, so setting it while pairs are held
        // changes the slots the strip covers.
        if (flg & EFCT_OSTRALE_FLG_RUN) work->startNo = 0;
    } else {
        work->flg &= ~flg;
    }
}

// Returns the masked bits. TEX is the sign bit, so test the result against zero and not for being
// positive.
int EfctOstraleCheckFlg(EfctOstraleWork* work, int flg) { return work ? work->flg & flg : 0; }
