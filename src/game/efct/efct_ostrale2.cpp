/*
 * Keeps a ribbon trail in plain strip order, index 0 being the newest pair, and shifts the pairs
 * one place toward the tail on each running update. A new head comes through EfctOstrale2CulcPos,
 * which derives the second point from the path, or straight through EfctOstrale2SetPointDirect;
 * EfctOstrale2Update then stores it and rebuilds coordinates, colours and curve keys. Drawing
 * follows the update, either in a packet per trail or through a batch that is begun, given trails
 * and ended. In billboard mode point2 holds directions instead of a second edge, and the height h
 * is applied when drawing.
 */
#include "src/game/efct/efct_ostrale2.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_basic_ostrale_render.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_kernel_lanes.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

// Two segments nearer parallel than this keep the path's normal (the single
// one unit below the float nearest 0.001).
constexpr float PARALLEL_EPS = std::bit_cast<float>(0x3A83126Eu);

// Shared by all trails drawn here, so the message appears once per module init.
struct Ostrale2Module {
    bool roomReported;   // a curve ribbon was lowered to fit its packet
};

Ostrale2Module ostrale2Module;

float dot3(const zuFVec& a, const zuFVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The w lanes take part too: two points of equal w differ by w 0, so adding that difference to a
// point leaves its w alone.
zuFVec sub4(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
zuFVec add4(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
zuFVec scale4(const zuFVec& a, float s) { return zuFVec{a.x * s, a.y * s, a.z * s, a.w * s}; }
// Normalised over x, y, z with w 0; a zero vector stays zero.
zuFVec normalize3(const zuFVec& a) {
    const float l = std::sqrt(dot3(a, a));
    // The negated test also sends a NaN length to the zero vector.
    if (!(l > 0.0f)) return zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    return zuFVec{a.x / l, a.y / l, a.z / l, 0.0f};
}

// Drops the fraction and keeps the low eight bits without clamping: 300.7 gives 44.
u32 low_byte(float f) { return static_cast<u32>(EfctKernelFtoi(f)) & 0xFFu; }

// A channel-wise blend top x inv + bottom x rate (r, g, b, a a lane), each
// channel cut as EfctKernelFtoi cuts it to its low byte, the alpha scaled
// by alphaScale first.
u32 blend(EfctF4 top, EfctF4 bottom, float inv, float rate, float alphaScale) {
    const EfctF4 m = top * inv + bottom * rate;
    EfctI4 c;
    // The vector conversion is defined only for values that fit an int. A lane out of range, or
    // NaN, fails the test and sends all four through EfctKernelFtoi one by one.
    if (EfctLanesAll((m > -2147483648.0f) & (m < 2147483648.0f))) {
        c = __builtin_convertvector(m, EfctI4);
    } else {
        for (int l = 0; l < 4; l++) c[l] = EfctKernelFtoi(m[l]);
    }
    // Alpha is cut twice, before and after scaling: 100.9 at a scale of 0.5 becomes 100 and then
    // 50.
    const u32 a = low_byte(static_cast<float>(c[3]) * alphaScale);
    return (static_cast<u32>(c[0]) & 0xFFu) | (static_cast<u32>(c[1]) & 0xFFu) << 8 |
           (static_cast<u32>(c[2]) & 0xFFu) << 16 | a << 24;
}

EfctF4 channels(const EfctColorVector& c) {
    return EfctF4{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)};
}

// The colour of a key list at t; no keys give (0, 0, 0, 0).
EfctColorVector key_colour(const EfctRGBAKey* keys, int nums, float t) {
    // Preset because the key lookup is skipped when there are no keys.
    EfctColorVector c{0, 0, 0, 0};
    if (keys && nums > 0) EfctGetColorVecFromKey(keys, nums, t, &c);
    return c;
}

bool billboard(const EfctOstrale2Work* w) { return (w->initData->flg & EFCT_OSTRALE2_INIT_BILLBOARD) != 0; }

// Init sets point1 only once the array block exists, so this one pointer vouches for point2, st
// and rgba as well.
bool usable(const EfctOstrale2Work* w) { return w && w->initData && w->point1; }

// Walks from the head, which stays in place, toward the tail and stretches a segment shorter than
// L to L along its own direction. The changed points remain in the arrays, so the next update
// shifts and measures them again.
void min_length(EfctOstrale2Work* w, int n) {
    // A minLength of 0.2 gives an L of 10.
    const float L = w->initData->minLength * 5.0f * 10.0f;
    const bool bb = billboard(w);
    zuFVec v{0.0f, 0.0f, 0.0f, 0.0f};
    bool moved = false;
    for (int i = 1; i < n; i++) {
        if (moved) {
            w->point1[i] = add4(w->point1[i], v);
            if (bb) {
                w->point2[i] = normalize3(add4(w->point2[i], v));
                continue;
            }
            w->point2[i] = add4(w->point2[i], v);
        }
        const zuFVec d = sub4(w->point1[i], w->point1[i - 1]);
        const float len = std::sqrt(dot3(d, d));
        if (!(len < L)) continue;
        // A segment of length 0 has no direction to stretch along.
        v = len > 0.0f ? scale4(d, L / len) : zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
        w->point1[i] = add4(w->point1[i - 1], v);
        if (bb)
            w->point2[i - 1] = normalize3(v);
        else
            w->point2[i] = add4(w->point2[i - 1], v);
        moved = true;
    }
}

// Needs n of at least 2 for the division; the update calls it with 3 or more. Billboard trails
// fill only the first key control, because their point2 holds directions and their curve writer
// takes only the first path.
void set_curve_keys(EfctOstrale2Work* w, int n) {
    const bool both = !billboard(w);
    const float step = 1.0f / static_cast<float>(n - 1);
    float t = 0.0f;
    for (gKeyControl* k : {w->point1Inter, w->point2Inter}) {
        if (!k || (k == w->point2Inter && !both)) continue;
        gKeyControlSetKeyNum(k, n);
    }
    for (int i = 0; i < n; i++) {
        for (gKeyControl* k : {w->point1Inter, w->point2Inter}) {
            if (!k || (k == w->point2Inter && !both)) continue;
            gKeyControlSetKeyValue3(k, i, k == w->point1Inter ? &w->point1[i].x : &w->point2[i].x);
            gKeyControlSetKeyInTanType(k, i, 0);
            gKeyControlSetKeyOutTanType(k, i, 0);
            gKeyControlSetKeyTime(k, i, t);
        }
        t += step;
    }
    for (gKeyControl* k : {w->point1Inter, w->point2Inter}) {
        if (!k || (k == w->point2Inter && !both)) continue;
        // Set exactly, since the summed step may miss 1 by a rounding error, and before the table
        // update so that it sees the final time.
        gKeyControlSetKeyTime(k, n - 1, 1.0f);
        gKeyControlUpdateKeyTable(k);
    }
}

}  // namespace

namespace {

// What the pool serves a ribbon's request of 128 KiB with.
constexpr int RIBBON_SERVED = 0x8000;

// The bytes a trail's packet takes: a texture upload, the tag with its three
// state writes, the kernel's set-up and pairs and a margin for the lead and
// closing words; never more than a ribbon's request is served with, so long
// curve trails still have their inserted pairs fitted to the packet. A
// trail of a few points thus takes the pool's smallest block, not 32 KiB.
constexpr long MARGIN_QWC = 16;
int packet_request(int pointNums, int interNums, bool textured) {
    // An interNums of -1 stands for a straight trail. A quadword is 16 bytes, so the cap takes
    // effect at 2048 quadwords.
    const long qwc = MARGIN_QWC + (textured ? EFCT_TEX_UPLOAD_QWC : 0) + 3 + EfctInteredOstraleQwc(pointNums, interNums);
    return static_cast<int>(qwc * 16 < RIBBON_SERVED ? qwc * 16 : RIBBON_SERVED);
}

}  // namespace

// Gives an upper bound on the pairs one draw can write, at six quadwords a pair. The packet limit
// is (2048 - 16 - 3 - 4) / 6 = 337; a texture upload is not taken off. Fewer than two points give
// 0, as Init sets up no trail for them.
int EfctOstrale2PairsMax(const EfctOstrale2InitData* initData) {
    if (!initData || initData->pointNums < 2) return 0;
    const long pairs = EfctInteredOstraleQwc(initData->pointNums, initData->interType == 1 ? initData->maxInterNums : -1) / 6;
    const long served = (RIBBON_SERVED / 16 - MARGIN_QWC - 3 - 4) / 6;
    return static_cast<int>(pairs < served ? pairs : served);
}

void EfctOstrale2ModuleInit() { std::memset(static_cast<void*>(&ostrale2Module), 0, sizeof(ostrale2Module)); }
void EfctOstrale2ModuleQuit() { EfctOstrale2ModuleInit(); }

// Returns a work even when Init could not get its arrays. Such a work is accepted by the other
// calls but never updates or draws.
EfctOstrale2Work* EfctOstrale2Create(EfctOstrale2InitData* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctOstrale2Work*>(EfctControlWorkAlloc(sizeof(EfctOstrale2Work), __func__));
    if (!w) return nullptr;
    return EfctOstrale2Init(w, initData);
}

// Overwrites the work without releasing anything, so a work already in use must go through
// EfctOstrale2Clear first.
EfctOstrale2Work* EfctOstrale2Init(EfctOstrale2Work* work, EfctOstrale2InitData* initData) {
    if (!work) return nullptr;
    // Zeroing first means that an early return below leaves null pointers, which usable() rejects.
    std::memset(static_cast<void*>(work), 0, sizeof(*work));
    if (!initData) return work;
    // A trail needs two points: the newest and the one its segment runs to.
    const size_t p = initData->pointNums;
    if (p < 2) return work;
    const size_t size = 3 * p * sizeof(zuFVec) + EfctOstraleRound16(p * sizeof(u_int));
    auto* block = static_cast<char*>(EfctControlWorkAlloc(static_cast<int>(size), __func__));
    if (!block) return work;
    std::memset(block, 0, size);
    // point1 is the start of the block, so freeing it in EfctOstrale2Clear frees all four arrays.
    work->point1 = reinterpret_cast<zuFVec*>(block);
    work->point2 = work->point1 + p;
    work->st = work->point2 + p;
    work->rgba = reinterpret_cast<u_int*>(work->st + p);
    work->alpha = 0x80;
    work->fadeRate = 1.0f;
    // Set only after the arrays exist, so EfctOstrale2SetPointDirect ignores a work whose setup
    // stopped early.
    work->initData = initData;
    work->blendMode = initData->blendMode;
    if (initData->texDataName.get()) {
        work->efctCtrl2D = EfctCtrl2DObjCreate(initData->texDataName.get());
        work->flg |= EFCT_OSTRALE2_FLG_TEX;
    }
    if (initData->interType == 1) {
        work->flg |= EFCT_OSTRALE2_FLG_CURVE;
        work->point1Inter = gKeyControlCreate(initData->pointNums, 3);
        work->point2Inter = gKeyControlCreate(initData->pointNums, 3);
    }
    return work;
}

// Releases what Init acquired but not the work itself, which suits a work embedded in its owner.
// The pointers keep their old values, so the work needs a new Init before any further use.
void EfctOstrale2Clear(EfctOstrale2Work* work) {
    if (!work) return;
    if (work->point1) EfctControlWorkFree(work->point1);
    EfctCtrl2DObjDestroy(work->efctCtrl2D);
    if (work->point1Inter) gKeyControlDestroy(work->point1Inter);
    if (work->point2Inter) gKeyControlDestroy(work->point2Inter);
}

// Only for works from EfctOstrale2Create, because the work's own memory is freed too.
void EfctOstrale2Destroy(EfctOstrale2Work* work) {
    if (!work) return;
    EfctOstrale2Clear(work);
    EfctControlWorkFree(work);
}

void EfctOstrale2Start(EfctOstrale2Work* work) {
    if (!work) return;
    work->flg &= ~EFCT_OSTRALE2_FLG_STOP_MASK;
    work->flg |= EFCT_OSTRALE2_FLG_RUN | EFCT_OSTRALE2_FLG_DISP;
    // The old points stay in the arrays; the zero count is what hides them.
    work->currentPointNums = 0;
    work->alpha = 0x80;
    work->fadeRate = 1.0f;
    work->timer = 0.0f;
    // Gives EfctOstrale2CulcPos a direction to offset along until the path first bends.
    work->lastVec = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
    if (work->initData) work->blendMode = work->initData->blendMode;
}

// Measures from the head stored by the last update, so call it before the update of the same
// frame. An unmoved position keeps the previous normal, or in billboard mode gives a zero
// direction.
void EfctOstrale2CulcPos(EfctOstrale2Work* work, const zuFVec* newPos, float h) {
    if (!usable(work) || !newPos) return;
    work->h = h;
    zuFVec p2;
    if (billboard(work)) {
        // In billboard mode the second value is the unit direction of travel, not a position.
        p2 = normalize3(sub4(*newPos, work->point1[0]));
    } else {
        const zuFVec d1 = sub4(*newPos, work->point1[0]);
        const zuFVec d2 = sub4(work->point1[0], work->point1[1]);
        const float c = dot3(d1, d2);
        // The difference equals minus the squared length of the cross product. Steps (1,0,0) and
        // (0,1,0) give 1, so the normal is updated; (2,0,0) and (1,0,0) give 4 - 4 = 0, and the
        // old normal stays. Adding the new normal to the old one before normalising turns the
        // ribbon gradually.
        if (std::fabs(c * c - dot3(d1, d1) * dot3(d2, d2)) >= PARALLEL_EPS)
            work->lastVec = normalize3(add4(work->lastVec, normalize3(EfctKernelCross(d1, d2))));
        // lastVec has w 0, so the second edge keeps the w of newPos.
        p2 = add4(*newPos, scale4(work->lastVec, h));
    }
    EfctOstrale2SetPointDirect(work, newPos, &p2);
}

// The count rises here at once, while the pair waits for the update. Call it once per update, and
// draw only after the update, when the arrays hold as many pairs as the count says.
void EfctOstrale2SetPointDirect(EfctOstrale2Work* work, const zuFVec* point1, const zuFVec* point2) {
    if (!work || !point1 || !point2 || !work->initData) return;
    work->newPoint1 = *point1;
    work->newPoint2 = *point2;
    if ((work->flg & EFCT_OSTRALE2_FLG_RUN) && work->currentPointNums < work->initData->pointNums)
        work->currentPointNums++;
}

void EfctOstrale2Update(EfctOstrale2Work* work, float realTime) {
    if (!usable(work)) return;
    const EfctOstrale2InitData* d = work->initData;
    // A stopped trail loses one pair per update from the tail; its fade and colours stand still
    // while the timer runs on.
    if (!(work->flg & EFCT_OSTRALE2_FLG_RUN)) {
        if (work->currentPointNums) work->currentPointNums--;
        work->timer += realTime;
        return;
    }
    zuFVec st = {};
    if (work->efctCtrl2D) {
        zuFVec diff;
        zuSVec crop;
        EfctCtrl2DGetSTAnimData2(work->efctCtrl2D, work->objNo, work->timer, 0, 0.0f, 0.0f, &st, &diff, &crop);
    }
    // The fraction is dropped: a rate of 256 per second over 1/60 s gives 4.
    const u32 dA = low_byte(work->fadeRate * realTime);
    if (work->flg & EFCT_OSTRALE2_FLG_FADE_OUT) {
        if (dA < work->alpha) {
            work->alpha = static_cast<u_char>(work->alpha - dA);
        } else {
            work->alpha = 0;
            work->flg &= ~EFCT_OSTRALE2_FLG_STOP_MASK;
            // Cleared before n is read below, so this update writes only index 0.
            work->currentPointNums = 0;
        }
    } else if (work->flg & EFCT_OSTRALE2_FLG_FADE_IN) {
        // The byte wraps past 255 and the fade goes on from there.
        work->alpha = static_cast<u_char>(work->alpha + dA);
        // Full alpha is fixed at 0x80 here and does not come from the init data.
        if (work->alpha >= 0x80) {
            work->alpha = 0x80;
            work->flg &= ~EFCT_OSTRALE2_FLG_FADE_IN;
        }
    }
    // Both end colours are sampled anew at the trail's age, so the whole ribbon changes colour
    // over time and not just its new pairs.
    work->topColor = key_colour(d->topColorKey.get(), d->topColorKeyNums, work->timer);
    work->bottomColor = key_colour(d->bottomColorKey.get(), d->bottomColorKeyNums, work->timer);

    const int n = work->currentPointNums;
    // The count already includes the new pair. With st.x 0, st.z 1 and n = 5 the step is -0.25, so
    // the tail gets 1, position 1 gets 0.25 and the head 0.
    const float dS = n >= 2 ? (st.x - st.z) / static_cast<float>(n - 1) : 0.0f;
    const EfctColorVector& top = work->topColor;
    const EfctColorVector& bottom = work->bottomColor;
    const float alphaScale = static_cast<float>(work->alpha) * 0.0078125f;
    const EfctF4 topLanes = channels(top), bottomLanes = channels(bottom);
    // Starting inv at 1 gives a lone pair the full top alpha, because the loop below does not run
    // for it.
    float s = st.z, inv = 1.0f;
    // Must run from the tail down: in rising order the old head would be copied over all the other
    // pairs. In a full trail the oldest pair is overwritten first.
    for (int i = n - 1; i >= 1; i--) {
        work->point1[i] = work->point1[i - 1];
        work->point2[i] = work->point2[i - 1];
        work->st[i] = zuFVec{s, st.y, s, st.w};
        s += dS;
        // With n = 4 the rates are 1, 0.75 and 0.5, so the tail is purely the bottom colour.
        const float rate = static_cast<float>(i + 1) / static_cast<float>(n);
        inv = 1.0f - rate;
        work->rgba[i] = blend(topLanes, bottomLanes, inv, rate, alphaScale);
    }
    work->point1[0] = work->newPoint1;
    work->point2[0] = work->newPoint2;
    work->st[0] = zuFVec{st.x, st.y, st.x, st.w};
    // Uses the inv left by position 1. With n = 4, top.a 128 and alpha 128 the head gets 64.
    const u32 headA = low_byte(static_cast<float>(top.a) * static_cast<float>(work->alpha) * inv / 128.0f);
    work->rgba[0] = (static_cast<u32>(top.r) & 0xFFu) | (static_cast<u32>(top.g) & 0xFFu) << 8 |
                    (static_cast<u32>(top.b) & 0xFFu) << 16 | headA << 24;

    // Runs once the new head is in place and before the curve keys are set, so that the curve
    // passes through the stretched points.
    if (d->flg & EFCT_OSTRALE2_INIT_MIN_LENGTH) min_length(work, n);
    if (n >= 3 && (work->flg & EFCT_OSTRALE2_FLG_CURVE)) set_curve_keys(work, n);
    work->timer += realTime;
}

namespace {

// The bytes the trail's draw asks for; 0 when it draws nothing.
int render_bytes(const EfctOstrale2Work* work) {
    // Three pairs are the least that is drawn, the same limit from which the update sets curve
    // keys.
    if (!usable(work) || !(work->flg & EFCT_OSTRALE2_FLG_DISP) || work->currentPointNums < 3) return 0;
    // If either key control is missing the trail is sized and drawn as a straight one; render_into
    // repeats the test and must agree with it, or the request would not fit what is written.
    const bool curve = (work->flg & EFCT_OSTRALE2_FLG_CURVE) && work->point1Inter && work->point2Inter;
    return packet_request(work->currentPointNums, curve ? work->initData->maxInterNums : -1,
                          work->efctCtrl2D != nullptr);
}

// The trail's upload and GIF block, written into an open packet with room
// for render_bytes.
void render_into(EfctOstrale2Work* work, EfctGifPacket* pk) {
    const EfctOstrale2InitData* d = work->initData;
    const int n = work->currentPointNums;
    const bool curve = (work->flg & EFCT_OSTRALE2_FLG_CURVE) && work->point1Inter && work->point2Inter;
    u64 tag = 0;
    int textured = 0;
    if (work->efctCtrl2D) {
        // Both forms rebind a reloaded animation before taking its texture.
        EfctCtrl2DCheckRefresh(work->efctCtrl2D);
        // Taken before the GIF tag is opened, since the texture upload goes into the same packet
        // ahead of it.
        tag = EfctTexTransferGetTag(pk, EfctCtrl2DGetObjectTexID(work->efctCtrl2D, d->objNo));
        textured = 1;
    }
    EfctTexTransfer();
    EfctPacketOpenGifTag(pk);
    EfctAlphaBlendPacketSet(pk, d->blendMode);
    EfctZWritePacketSet(pk, 0);
    EfctTestModePacketSet(pk);
    int m = 0;
    if (curve) {
        // Depends on the room left after the upload and state writes, so it cannot be worked out
        // earlier.
        m = EfctInteredOstraleFitInterNums(pk, n, d->maxInterNums);
        if (m != d->maxInterNums && !ostrale2Module.roomReported) {
            ostrale2Module.roomReported = true;
            scePrintf("EfctOstrale2Render: %d pairs inserted per segment of %d lowered to %d to fit the packet\n",
                      d->maxInterNums, n, m);
        }
    }
    if (!billboard(work)) {
        if (curve)
            EfctInteredOstralePacketSet(pk, work->point1Inter, work->point2Inter, work->st, work->rgba, work->rgba, n,
                                        m, tag, textured);
        else
            EfctOstralePacketSet2(pk, work->point1, work->point2, work->st, work->rgba, work->rgba,
                                  static_cast<u_int>(n), tag, textured);
    } else if (curve) {
        // One height serves the whole trail: the h of the latest EfctOstrale2CulcPos call, not a
        // value per pair.
        EfctInteredBilbordOstralePacketSet(pk, work->point1Inter, work->st, work->rgba, n, m, work->h, tag, textured);
    } else {
        EfctBilbordOstralePacketSet2(pk, work->point1, work->point2, work->st, work->rgba, work->rgba,
                                     static_cast<u_int>(n), work->h, tag, textured);
    }
    EfctPacketCloseGifTag(pk);
}

long packet_room(const EfctGifPacket& pk) {
    return reinterpret_cast<const char*>(pk.packet.pEnd) - reinterpret_cast<const char*>(pk.packet.pCurrent);
}

}  // namespace

// Draws the trail in a packet of its own, sized by the same estimate the batch uses.
void EfctOstrale2Render(EfctOstrale2Work* work) {
    const int bytes = render_bytes(work);
    if (!bytes) return;
    EfctGifPacket pk{};
    EfctGifPacketInit(&pk, bytes);
    render_into(work, &pk);
    EfctGifPacketDestroy(&pk);
}

// Lets a caller add up the requests of several trails for EfctOstrale2BatchBegin; a trail that
// draws nothing adds 0.
int EfctOstrale2RenderBytes(const EfctOstrale2Work* work) { return render_bytes(work); }

// bytes is the expected total of the trails to come. No packet is opened until a trail really
// draws.
void EfctOstrale2BatchBegin(EfctOstrale2Batch* batch, int bytes) {
    std::memset(static_cast<void*>(batch), 0, sizeof(*batch));
    batch->rest = bytes;
}

void EfctOstrale2BatchRender(EfctOstrale2Batch* batch, EfctOstrale2Work* work) {
    const int bytes = render_bytes(work);
    if (!batch || !bytes) return;
    // A trail whose request was cut to what a packet is served with has its
    // curve pairs fitted to a packet of its own, as drawn alone.
    if (batch->open && (bytes >= RIBBON_SERVED || packet_room(batch->pk) < bytes)) EfctOstrale2BatchEnd(batch);
    if (!batch->open) {
        // Sized for all remaining trails, up to 32768 bytes. Three trails of 14000 ask for 42000
        // and get the limit; if two use their full share, 4768 bytes are left, so the third opens
        // a second packet of 14000.
        const int size = batch->rest > bytes ? batch->rest : bytes;
        EfctGifPacketInit(&batch->pk, size < RIBBON_SERVED ? size : RIBBON_SERVED);
        // Every block a cnt: the chain ends at the packet's own end tag.
        batch->pk.first = 0;
        batch->open = true;
    }
    render_into(work, &batch->pk);
    // Falls by the estimate, not by the bytes written. If the announced total was too low it may
    // turn negative, and the next packet is then sized by its first trail alone.
    batch->rest -= bytes;
}

// Must follow the last trail, as nothing else closes the final packet. rest is kept, so a batch
// ended midway by EfctOstrale2BatchRender can go on with a new packet, and a second call does
// nothing.
void EfctOstrale2BatchEnd(EfctOstrale2Batch* batch) {
    if (!batch || !batch->open) return;
    EfctGifPacketDestroy(&batch->pk);
    batch->open = false;
}

// Starts from the current alpha, so the time is kept even when a fade in is under way. With a time
// of 0 or less the pairs remain held, and their stored colours change only at the next running
// update.
void EfctOstrale2FadeOut(EfctOstrale2Work* work, float time) {
    if (!work) return;
    if (time > 0.0f) {
        work->flg |= EFCT_OSTRALE2_FLG_FADE_OUT;
        work->fadeRate = static_cast<float>(work->alpha) / time;
    } else {
        work->flg &= ~(EFCT_OSTRALE2_FLG_FADE_OUT | EFCT_OSTRALE2_FLG_FADE_IN);
        work->alpha = 0;
    }
}

// The arrays are in strip order, so pNo is the index itself. In billboard mode no 1 gives a
// direction, and a pNo past the held count gives an entry that is not part of the trail.
zuFVec* EfctOstrale2GetPos(EfctOstrale2Work* work, int no, int pNo) {
    if (!usable(work)) return nullptr;
    if (pNo < 0 || pNo >= work->initData->pointNums) pNo = 0;
    return no == 1 ? &work->point2[pNo] : &work->point1[pNo];
}

// Gives the pair that the next running update will store at index 0.
zuFVec* EfctOstrale2GetNewPos(EfctOstrale2Work* work, int pNo) {
    if (!work) return nullptr;
    return pNo == 1 ? &work->newPoint2 : &work->newPoint1;
}

// Changes bits only; starting a trail afresh needs EfctOstrale2Start, which also resets count,
// alpha and timer.
void EfctOstrale2SetFlg(EfctOstrale2Work* work, int flg, int mode) {
    if (!work) return;
    if (mode)
        work->flg |= flg;
    else
        work->flg &= ~flg;
}

// Returns the masked bits, so compare the result with zero, not with 1.
int EfctOstrale2CheckFlg(EfctOstrale2Work* work, int flg) { return work ? work->flg & flg : 0; }
