/*
 * Draws a trail of a character: its picture is captured into a texture once per render and stamped
 * several times with falling alpha. Update and render both look up the target character through
 * the magic control, then go through a table indexed by the init data's mode. The modes share
 * posWork, which holds past world positions in the normal mode and screen offsets from an anchor
 * in the two direction modes. Settings come from key tables read at the header's time. Start
 * resets the history and switches global graphics state that stop puts back, so the two must be
 * paired; destroy calls stop itself.
 */
#include "src/game/efct/efct_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zu/libc/zu_libc.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_effect.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "src/sys/s_model.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// Lower limit for the keyed time between two history entries in _blurUpdateNormal, also used when
// there are no interval keys.
constexpr float INTERVAL_MIN = 0.03f;
// View depth below which _efctBlurGetTexSize gives up instead of projecting.
constexpr float NEAR_Z = 4.9999995f;
constexpr int BOX_TEX_W_MAX = 320;
constexpr int BOX_TEX_H_MAX = 256;
// Without keys (or too near to measure) these stand in.
constexpr int DEFAULT_TEX_SIZE = 256;
constexpr int NEAR_TEX_SIZE = 64;
constexpr u32 CONTROL_FLG_BLUR = 0x100;
constexpr int PSMCT32 = 0x00, PSMCT16 = 0x02, PSMCT16S = 0x0A;
constexpr int PSMZ32 = 0x30, PSMZ16 = 0x32, PSMZ16S = 0x3A;
constexpr float DEG_TO_RAD = 0.017453292f;

// Capture buffer formats by colorMode.
constexpr int bufferModes[4][2] = {{PSMCT32, PSMZ32}, {PSMCT32, PSMZ16S}, {PSMCT16S, PSMZ32}, {PSMCT16, PSMZ16}};

EfctBlurWork* blur(EfctHeader* h) { return reinterpret_cast<EfctBlurWork*>(h); }

// The value of a blur key table at t: one key gives its value; otherwise the
// segment ending at the first key at or after t, held (type 0 and unknown
// types) or blended (type 1); the last key from its time on. Values are
// stored as V after the key's interType and time. False without keys: the
// caller keeps its default.
template <class V>
bool key_value(const void* keys, int nums, int stride, int vals, float t, float* out) {
    // Returning before out is touched is what lets callers preset a default and ignore the result.
    if (!keys || nums < 1) return false;
    const u8* base = static_cast<const u8*>(keys);
    auto time = [&](int i) {
        float v;
        std::memcpy(&v, base + static_cast<long>(i) * stride + 4, sizeof(v));
        return v;
    };
    auto value = [&](int i, int e) {
        V v;
        // Value e of key i lies at i * stride + 8 + e * 4, so V has to be a four-byte type.
        std::memcpy(&v, base + static_cast<long>(i) * stride + 8 + e * 4, sizeof(v));
        return static_cast<float>(v);
    };
    if (nums == 1 || t >= time(nums - 1)) {
        for (int e = 0; e < vals; e++) out[e] = value(nums - 1, e);
        return true;
    }
    // The search stops at the last key at the latest. With key times 0, 1, 3 and t = 2, end
    // becomes 2 and start 1, so f is 0.5 and values 10 and 20 blend to 15.
    int end = 1;
    while (end < nums - 1 && time(end) < t) end++;
    const int start = end - 1;
    s32 inter;
    std::memcpy(&inter, base + static_cast<long>(start) * stride, sizeof(inter));
    const float span = time(end) - time(start);
    // Before the first key the quotient is negative, and fmax holds it at 0, which gives the first
    // key's value. The span test avoids a division by zero when two keys share a time.
    const float f = inter == 1 && span > 0.0f ? std::fmax(0.0f, (t - time(start)) / span) : 0.0f;
    for (int e = 0; e < vals; e++) out[e] = value(start, e) + (value(end, e) - value(start, e)) * f;
    return true;
}

// Integer tables (texture size, frame): the interpolation truncated.
bool int_key_value(const void* keys, int nums, int stride, int vals, float t, int* out) {
    // Room for two values only, hence the refusal of a larger vals below; as in key_value, a false
    // result leaves out unchanged.
    float v[2];
    if (vals > 2 || !key_value<s32>(keys, nums, stride, vals, t, v)) return false;
    for (int e = 0; e < vals; e++) out[e] = EfctFloatToInt(v[e]);
    return true;
}

// The stride is taken from the key type itself, so K must start with the interType and time that
// key_value skips, followed by its floats.
template <class K>
bool key_of(const EePtr32<K>& keys, int nums, int vals, float t, float* out) {
    return key_value<float>(keys.get(), nums, sizeof(K), vals, t, out);
}

float now(EfctBlurWork* w) { return w->header.core.time; }

// Without offset keys this is the zero vector. The capture and the anchor of the direction modes
// both use it, so they shift together.
zuFVec offset_at(EfctBlurWork* w) {
    const EfctBlurInitData* d = w->initData;
    float v[3] = {};
    key_of(d->offsetKey, d->offsetKeyNums, 3, now(w), v);
    return zuFVec{v[0], v[1], v[2], 0.0f};
}

// Sets w to 1 so that the result can go through the matrices as a point.
zuFVec root_pos(SubCharacter* scp) {
    zuFVec p;
    SCGetTopSkeletonPos(scp, &p);
    p.w = 1.0f;
    return p;
}

// Null when the control has no character array; the index is not checked here, so callers compare
// it with the matching maximum first.
EMCCharaControl* chara_control(EfctMagicControl* mc, int index) {
    return mc->charaControl ? &mc->charaControl[index] : nullptr;
}

// Finds the character the trail belongs to, or null. charaControl is one array with the sources
// first, then the targets, then the extras: with 3 sources and 5 targets, extra 1 is entry 3 + 5 +
// 1 = 9. It is looked up afresh on each call rather than kept in the work.
SubCharacter* _efctBlurGetTargetSCP(EfctBlurWork* w) {
    EfctHeader* mch = w->header.magicControl;
    if (!mch) return nullptr;
    auto* mc = reinterpret_cast<EfctMagicControl*>(mch);
    const EfctBlurInitData* d = w->initData;
    int no = d->charano;
    EMCCharaControl* c = nullptr;
    switch (d->target) {
    case 0:
        if (no < mc->sourceMaxNums) c = chara_control(mc, no);
        break;
    case 1:
        if (no < mc->targetMaxNums) c = chara_control(mc, mc->sourceMaxNums + no);
        break;
    case 2:
        if (no < mc->eModelMaxNums && mc->eModelControl) c = &mc->eModelControl[no];
        break;
    case 3:
    case 4:
        // Here charano is first turned into a character number by the reaction lookup, whose
        // result may be negative, so both ends of the range are tested.
        no = EMCGetReactionCharaID(mch, 1, EMC_DAMAGE, no);
        if (no >= 0 && no < mc->targetMaxNums) c = chara_control(mc, mc->sourceMaxNums + no);
        break;
    case 5:
    case 6:
        no = EMCGetReactionCharaID(mch, 0, EMC_DAMAGE, no);
        if (no >= 0 && no < mc->sourceMaxNums) c = chara_control(mc, no);
        break;
    case 7:
        if (no < mc->extraMaxNums) c = chara_control(mc, mc->sourceMaxNums + mc->targetMaxNums + no);
        break;
    default:
        break;
    }
    return c ? c->subChara : nullptr;
}

// Half width and height on screen's axes of the model's bounding box; (0, 0)
// for a model without one.
void bounding_box_size(SubCharacter* scp, float* hw, float* hh) {
    *hw = *hh = 0.0f;
    // The fields beyond SubCharacter are read only after the status flag has confirmed a model.
    const SubCharacterDisp* disp = reinterpret_cast<const SubCharacterDisp*>(scp);
    if (!(scp->status & SCB_WITH_MODEL) || !disp->models[0] || !disp->work) return;
    const BoxData* box = ModelBox(disp->models[0]);
    if (!box || !disp->work->matrices) return;
    zuMat m;
    zuVu0MulMatrix(&m, &scp->mat, &disp->work->matrices[0]);
    // Extents are measured from the matrix origin, not from the middle of the box: corners from -1
    // to 3 in x around it give a half width of 3, not 2.
    const zuFVec o = m.v[3];
    for (const zuFVec& c : box->pos) {
        zuFVec p;
        const zuFVec c1{c.x, c.y, c.z, 1.0f};
        zuVu0ApplyMatrixXYZ1(&p, &m, &c1);
        *hw = std::fmax(*hw, std::fabs(p.x - o.x));
        *hh = std::fmax(*hh, std::fabs(p.y - o.y));
    }
}

// The texture size that matches the box on screen; false when the
// character is too near or behind the camera.
bool _efctBlurGetTexSize(SubCharacter* scp, float hw, float hh, int* tw, int* th) {
    const zuFVec root = root_pos(scp);
    zuFVec v;
    zuVu0ApplyMatrixXYZ1(&v, zuGetWorldViewMatrix(), &root);
    if (v.z < NEAR_Z) return false;
    zuFVec s, sx, sy;
    zuVu0RotTransPers(&s, zuGetViewScreenMatrix(), &v);
    if (s.z <= 0.0f) return false;
    // Shifts the root by the half sizes in view space, one axis at a time, so the projected
    // distance gives the half size on screen at the character's depth.
    const zuFVec vx{v.x + hw, v.y, v.z, 1.0f}, vy{v.x, v.y + hh, v.z, 1.0f};
    zuVu0RotTransPers(&sx, zuGetViewScreenMatrix(), &vx);
    zuVu0RotTransPers(&sy, zuGetViewScreenMatrix(), &vy);
    // The doubled distance is the full size; fabs makes the direction of the screen axes
    // irrelevant. A distance of 50 gives 100, while 200 gives 400, which is cut to 320 in width.
    const int w = EfctFloatToInt(2.0f * std::fabs(sx.x - s.x));
    const int h = EfctFloatToInt(2.0f * std::fabs(sy.y - s.y));
    *tw = w >= BOX_TEX_W_MAX ? BOX_TEX_W_MAX : w;
    *th = h >= BOX_TEX_H_MAX ? BOX_TEX_H_MAX : h;
    return true;
}

// Lays a second, animated texture over the captured picture. Runs only when the work has a 2D
// control, because it reads both the UVs and the texture from it.
void _blurSetOverlapTexture(EfctBlurWork* w) {
    const EfctBlurInitData* d = w->initData;
    const float t = now(w);
    int frame = 0;
    int_key_value(d->animFrameKey.get(), d->animFrameKeyNums, sizeof(EfctBlurAnimFrameKey), 1, t, &frame);
    const EfctAnimKey* anim = d->animKey.get();
    // Stays zeroed when there is no anim key, so object 0 without loop settings is used; otherwise
    // only the first key counts, and the frame comes from the separate frame table.
    EfctAnimKey a{};
    if (anim && d->animKeyNums > 0) a = anim[0];
    int uv[4] = {};
    float diff[4] = {};
    EfctCtrl2DGetUVAnimDataByFrameNo(w->efctCtrl2D, a.objNo, frame, a.loopNums, a.loopStartTime, a.loopEndTime, uv,
                                     diff);
    const u32 tex = EfctCtrl2DGetObjectTexID(w->efctCtrl2D, 0);
    // uv holds a corner and a size, and the repeats stretch the size only. With uv 8, 0, 32, 32
    // and repeats 2 and 1, the rectangle is 128, 0, 1152, 512 after the scaling by 16.
    const zuIVec rect{uv[0] * 16, uv[1] * 16, (uv[2] * d->texRepeatW + uv[0]) * 16,
                      (uv[3] * d->texRepeatH + uv[1]) * 16};
    float p[2] = {};
    key_of(d->ovlTexPosKey, d->ovlTexPosKeyNums, 2, t, p);
    const zuFVec pos{p[0], p[1], 0.0f, 0.0f};
    const zuFVec scale{d->ovlTexWidthScale, d->ovlTexHeightScale, 0.0f, 0.0f};
    gEffectBlurSetOverlapTexture(tex, &pos, &scale, &rect, d->overlapTexRot * DEG_TO_RAD);
}

// Passes the init data's settings to the blur module. It has to run between gEffectBlurBegin and
// gEffectBlurMakeTexture, as capture does, because the texture is made from these settings.
void _blurSetupPreMakeTexture(EfctBlurWork* w, SubCharacter* scp) {
    const EfctBlurInitData* d = w->initData;
    const float t = now(w);
    if (w->efctCtrl2D) _blurSetOverlapTexture(w);
    float size[2] = {};
    if (d->flg & EFCT_BLUR_FLG_BOX_SIZE)
        bounding_box_size(scp, &size[0], &size[1]);
    else
        key_of(d->captureSizeKey, d->captureSizeKeyNums, 2, t, size);
    gEffectBlurSetSizeWH(size[0], size[1]);
    int tex[2] = {DEFAULT_TEX_SIZE, DEFAULT_TEX_SIZE};
    int_key_value(d->texSizeKey.get(), d->texSizeKeyNums, sizeof(EfctBlurTexSizeKey), 2, t, tex);
    // Rounds each side down to a multiple of 16: 250 becomes 240, and the default 256 stays as it
    // is.
    gEffectBlurSetTextureSizeWH(tex[0] / 16 * 16, tex[1] / 16 * 16);
    // Guards the index into bufferModes; a larger colorMode only prints the warning and sets no
    // buffer mode here.
    if (d->colorMode < 4)
        gEffectBlurSetBufferMode(bufferModes[d->colorMode][0], bufferModes[d->colorMode][1]);
    else
        zulibc::printf("warning BufferMode Error\n");
    gEffectBlurSetZTest(d->ztestMode == 0 ? 1 : 0);
    if (d->flg & EFCT_BLUR_FLG_Z_WRITE) gEffectBlurSetZMask(0);
    float sc[2];
    // With the stamp scale flag the same keys are applied per stamp by stamp_scale instead, so
    // they must not be set for the whole draw here.
    if (!(d->flg & EFCT_BLUR_FLG_STAMP_SCALE) && key_of(d->drawTexScaleKey, d->drawTexScaleKeyNums, 2, t, sc))
        gEffectBlurSetDrawTextureScale(sc[0], sc[1]);
    if (d->flg & EFCT_BLUR_FLG_Z16) gEffectBlurUseZBuff(1);
}

// Capture up to MakeTexture, with the capture offset; the stamp offset zero.
void capture(EfctBlurWork* w, SubCharacter* scp) {
    // With the hide flag, finish left the character at alpha 0 after the last render; it has to be
    // back at full alpha before it is captured.
    SCSetAlpha(scp, 1.0f);
    gEffectBlurBegin(scp);
    _blurSetupPreMakeTexture(w, scp);
    const zuFVec off = offset_at(w);
    gEffectBlurSetCaptureOffsetVector(&off);
    EfctBlurSetAlphaBlend(w->initData->blendMode);
    gEffectBlurMakeTexture();
    // The capture offset is already part of the picture and of the direction modes' anchor, so the
    // stamps get none of their own.
    const zuFVec zero{};
    gEffectBlurSetOffsetVector(&zero);
}

// The draw scale of stamp i with flag bit 4.
void stamp_scale(EfctBlurWork* w, int i, int n) {
    const EfctBlurInitData* d = w->initData;
    float sc[2];
    if (!(d->flg & EFCT_BLUR_FLG_STAMP_SCALE) ||
        !key_of(d->drawTexScaleKey, d->drawTexScaleKeyNums, 2, now(w), sc))
        return;
    // Grows in equal steps from near 1 to the keyed scale, which the last stamp reaches exactly. A
    // keyed scale of 2 with n = 4 gives 1.25, 1.5, 1.75 and 2.
    gEffectBlurSetDrawTextureScale((sc[0] - 1.0f) / n * (i + 1) + 1.0f, (sc[1] - 1.0f) / n * (i + 1) + 1.0f);
}

// Closes what capture began, so each render function must call both. With the hide flag the
// character then goes to alpha 0 and only its stamps show; EfctBlurStop brings it back.
void finish(EfctBlurWork* w, SubCharacter* scp) {
    gEffectBlurEnd();
    if (w->initData->flg & EFCT_BLUR_FLG_HIDE) SCSetAlpha(scp, 0.0f);
}

// Without colour keys the result is all zero, alpha included, so the stamps are drawn with alpha
// 0.
EfctColorVector color_at(EfctBlurWork* w) {
    EfctColorVector c{};
    const EfctBlurInitData* d = w->initData;
    if (d->colorKey && d->colorKeyNums > 0) EfctGetColorVecFromKey(d->colorKey.get(), d->colorKeyNums, now(w), &c);
    return c;
}

// Fills the whole history with the present position, so a restarted trail begins at the character
// and not at old places.
void _efctBlurInitPos(EfctBlurWork* w, SubCharacter* scp) {
    const zuFVec p = root_pos(scp);
    for (int i = 0; i < w->blurNums; i++) w->posWork[i] = p;
}

// Records the root position at intervals; posWork[0] is the newest entry and the last one the
// oldest.
int _blurUpdateNormal(EfctBlurWork* w, SubCharacter* scp, float dt) {
    // Done at the first update after a start, because EfctBlurStart only clears the flag and does
    // not look up the character.
    if (!w->initialized) {
        _efctBlurInitPos(w, scp);
        w->initialized = 1;
    }
    const EfctBlurInitData* d = w->initData;
    float interval = INTERVAL_MIN;
    key_of(d->intervalKey, d->intervalKeyNums, 1, now(w), &interval);
    // Written as a negated comparison so that a NaN from the keys also falls back to the minimum.
    if (!(interval >= INTERVAL_MIN)) interval = INTERVAL_MIN;
    w->timer += dt;
    if (w->timer > interval) {
        // Subtracting keeps the remainder, and at most one entry is added per update: with an
        // interval of 0.03 and dt of 0.1 the timer keeps 0.07, and later updates catch up.
        w->timer -= interval;
        // Runs from the old end down so that no entry is overwritten before it has been copied.
        for (int i = w->blurNums - 1; i > 0; i--) w->posWork[i] = w->posWork[i - 1];
        w->posWork[0] = root_pos(scp);
    }
    return 1;
}

int _blurRenderNormal(EfctBlurWork* w, SubCharacter* scp) {
    capture(w, scp);
    const EfctColorVector c = color_at(w);
    const int n = w->blurNums;
    // Integer division; n is not 0 because EfctBlurRender has checked it. Alpha 128 with n = 5
    // gives a step of 25, so the newest stamp gets 125 and the oldest 25.
    const int step = c.a / n;
    // Goes from the oldest to the newest, so the newer and stronger stamps are drawn over the
    // fainter ones.
    for (int i = n - 1; i >= 0; i--) {
        stamp_scale(w, i, n);
        const zuIVec rgba{c.r, c.g, c.b, (n - i) * step};
        gEffectBlurDraw(&w->posWork[i], &rgba);
    }
    finish(w, scp);
    return 1;
}

// Gives RandF(amp) with a random sign; an amplitude that is zero, negative or NaN gives 0 without
// drawing a random number.
float jitter(float amp) {
    if (!(amp > 0.0f)) return 0.0f;
    const float v = RandF(amp);
    return Rand(2) ? v : -v;
}

// Spreads the stamps evenly along the keyed direction as screen offsets, replacing posWork
// completely on each update.
int _blurUpdateDir(EfctBlurWork* w, SubCharacter*, float) {
    const EfctBlurInitData* d = w->initData;
    const int n = w->blurNums;
    const float t = now(w);
    float v[3];
    // Stored already divided by n, so the last stamp lands on the full keyed vector: x = 40 with 4
    // stamps gives 10, 20, 30, 40. Without keys the previous direction stays.
    if (key_of(d->dirKey, d->dirKeyNums, 3, t, v)) w->dir = zuFVec{v[0] / n, v[1] / n, v[2] / n, 0.0f};
    float ax = 0.0f, ay = 0.0f;
    key_of(d->diffXKey, d->diffXKeyNums, 1, t, &ax);
    key_of(d->diffYKey, d->diffYKeyNums, 1, t, &ay);
    // Drawn once per update and added to all stamps alike, so the trail shakes as a whole and its
    // spacing is kept.
    const float jx = jitter(ax), jy = jitter(ay);
    for (int i = 0; i < n; i++)
        w->posWork[i] = zuFVec{w->dir.x * (i + 1) + jx, w->dir.y * (i + 1) + jy, w->dir.z * (i + 1), 0.0f};
    return 1;
}

// Nothing to prepare: _blurRenderLocalDir works out the offsets itself from the character's
// matrices at each render.
int _blurUpdateLocalDir(EfctBlurWork*, SubCharacter*, float) { return 1; }

// A world point plus the stamp offset in view space, on the screen.
bool _blurGetOffsetPos(EfctBlurWork* w, const zuFVec& world, zuFVec* screen) {
    const EfctBlurInitData* d = w->initData;
    float o[3] = {};
    key_of(d->posOffsetKey, d->posOffsetKeyNums, 3, now(w), o);
    zuFVec v;
    zuVu0ApplyMatrixXYZ1(&v, zuGetWorldViewMatrix(), &world);
    // Added after the view transform, so the offset follows the camera's axes whichever way the
    // character faces.
    v = zuFVec{v.x + o[0], v.y + o[1], v.z + o[2], 1.0f};
    zuVu0RotTransPers(screen, zuGetViewScreenMatrix(), &v);
    return true;
}

// Shared drawing of both direction modes: posWork must hold offsets from anchor in screen
// coordinates, since they are added after projection.
void stamps_by_screen(EfctBlurWork* w, SubCharacter* scp, const zuFVec& anchor) {
    capture(w, scp);
    const EfctColorVector c = color_at(w);
    const int n = w->blurNums;
    const float a = c.a;
    // Drawing starts at the end of the trail with the larger z. When both ends have the same z it
    // starts with the last stamp, which leaves stamp 0 on top.
    const bool forward = w->posWork[n - 1].z < w->posWork[0].z;
    for (int k = 0; k < n; k++) {
        const int i = forward ? k : n - 1 - k;
        stamp_scale(w, i, n);
        const zuFVec p{anchor.x + w->posWork[i].x, anchor.y + w->posWork[i].y, anchor.z + w->posWork[i].z, 1.0f};
        // Stamp 0 gets the full alpha and the later ones fall evenly: 128 with n = 4 gives 128,
        // 96, 64, 32. The float division loses nothing before the final truncation.
        const zuIVec rgba{c.r, c.g, c.b, static_cast<int>(a - i * (a / n))};
        gEffectBlurDrawByScreenPos(&p, &rgba);
    }
    finish(w, scp);
}

zuFVec anchor_world(EfctBlurWork* w, SubCharacter* scp) {
    const zuFVec r = root_pos(scp);
    const zuFVec o = offset_at(w);
    return zuFVec{r.x + o.x, r.y + o.y, r.z + o.z, 1.0f};
}

int _blurRenderDir(EfctBlurWork* w, SubCharacter* scp) {
    zuFVec s;
    _blurGetOffsetPos(w, anchor_world(w, scp), &s);
    stamps_by_screen(w, scp, s);
    return 1;
}

// Takes a direction in the character's own space to the screen: the anchor and the far end are
// projected separately, and their difference is split into n steps, so the trail turns with the
// character.
int _blurRenderLocalDir(EfctBlurWork* w, SubCharacter* scp) {
    const EfctBlurInitData* d = w->initData;
    const int n = w->blurNums;
    const zuFVec anchor = anchor_world(w, scp);
    float v[3] = {};
    key_of(d->dirKey, d->dirKeyNums, 3, now(w), v);
    // Reorders the keyed components and flips two signs before the skeleton matrix is applied; w
    // is 1 so that the matrix's translation counts too.
    w->dir = zuFVec{-v[1], v[2], -v[0], 1.0f};
    zuMat m;
    zuVu0MulMatrix(&m, &scp->mat, SCTopSkeletonMatrix(scp));
    zuFVec end;
    zuVu0ApplyMatrixXYZ1(&end, &m, &w->dir);
    const zuFVec o = offset_at(w);
    // The same offset that anchor_world added to the anchor; leaving it out would bend the
    // direction by that offset.
    end = zuFVec{end.x + o.x, end.y + o.y, end.z + o.z, 1.0f};
    zuFVec sa, se;
    _blurGetOffsetPos(w, anchor, &sa);
    _blurGetOffsetPos(w, end, &se);
    // Ends 60 apart in x with n = 3 give offsets 20, 40 and 60, so the last stamp sits on the
    // projected far end.
    const zuFVec step{(se.x - sa.x) / n, (se.y - sa.y) / n, (se.z - sa.z) / n, 0.0f};
    for (int i = 0; i < n; i++)
        w->posWork[i] = zuFVec{step.x * (i + 1), step.y * (i + 1), step.z * (i + 1), 0.0f};
    stamps_by_screen(w, scp, sa);
    return 1;
}

using UpdateFunc = int (*)(EfctBlurWork*, SubCharacter*, float);
using RenderFunc = int (*)(EfctBlurWork*, SubCharacter*);
// Both tables are indexed by mode, so their entries must stay in the same order; the callers
// reject a mode of EFCT_BLUR_MODE_NUMS or more first.
const UpdateFunc blurUpdateFunc[EFCT_BLUR_MODE_NUMS] = {_blurUpdateNormal, _blurUpdateDir, _blurUpdateLocalDir};
const RenderFunc blurRenderFunc[EFCT_BLUR_MODE_NUMS] = {_blurRenderNormal, _blurRenderDir, _blurRenderLocalDir};

int blur_nums(const EfctBlurWork* w) { return w->blurNums; }

const EfctBasicFunc blurFuncTable = {
    EfctBlurCreate, EfctBlurUpdate, EfctBlurRender, nullptr, EfctBlurDestroy, EfctBlurStart, EfctBlurStop,
    EfctBlurStart,  EfctBlurUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

}  // namespace

// Makes the blur functions reachable through the control's table for this effect type; nothing is
// created here.
void EfctBlurAttachECW() {
    EfctControlWorkSetFuncTable(EFCT_BLUR_TYPE, &blurFuncTable);
    EfctControlWorkSetFilePrefix(EFCT_BLUR_TYPE, "bl00");
}

int EfctBlurEEditParamAttachECW() { return 1; }

// Keeps the initData pointer without copying, so the record must outlive the work. Null comes back
// for null data or a failed allocation, and what was already made is released.
EfctHeader* EfctBlurCreate(void* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctBlurWork*>(EfctControlWorkCalloc(1, sizeof(EfctBlurWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = static_cast<EfctBlurInitData*>(initData);
    // The stored count lowered to what the history holds; the record itself
    // may be shared by other blurs and is not written.
    w->blurNums = std::min<int>(w->initData->blurNums, EFCT_BLUR_NUMS_MAX);
    // Without a texture name efctCtrl2D stays unset, and the overlap step is skipped at render.
    if (w->initData->texDataName) w->efctCtrl2D = EfctCtrl2DObjCreate(w->initData->texDataName.get());
    // Room for the most the count can become.
    w->posWork = static_cast<zuFVec*>(EfctControlWorkCalloc(EFCT_BLUR_NUMS_MAX, sizeof(zuFVec), __func__));
    if (!w->posWork) {
        EfctCtrl2DObjDestroy(w->efctCtrl2D);
        EfctHeaderClear(&w->header);
        EfctControlWorkFree(w);
        return nullptr;
    }
    return &w->header;
}

// Returns 0 without touching the history when there is no target, no stamp or an unknown mode; the
// mode test also protects the table index.
int EfctBlurUpdate(EfctHeader* header, float dt) {
    EfctBlurWork* w = blur(header);
    const int n = blur_nums(w);
    const int mode = w->initData->mode;
    SubCharacter* scp = _efctBlurGetTargetSCP(w);
    if (!scp || n == 0 || mode >= EFCT_BLUR_MODE_NUMS) return 0;
    return blurUpdateFunc[mode](w, scp, dt);
}

int EfctBlurRender(EfctHeader* header) {
    EfctBlurWork* w = blur(header);
    const int mode = w->initData->mode;
    // The count test matters beyond saving work, because the render functions divide by the number
    // of stamps.
    if (!header->magicControl || blur_nums(w) == 0 || mode >= EFCT_BLUR_MODE_NUMS) return 0;
    SubCharacter* scp = _efctBlurGetTargetSCP(w);
    if (!scp) return 0;
    return blurRenderFunc[mode](w, scp);
}

int EfctBlurDestroy(EfctHeader* header) {
    EfctBlurWork* w = blur(header);
    // Comes first because it still reads the init data and the target through the work, to restore
    // the character's alpha and the global modes.
    EfctBlurStop(header);
    EfctCtrl2DObjDestroy(w->efctCtrl2D);
    EfctControlWorkFree(w->posWork);
    EfctControlWorkFree(w);
    return 1;
}

// Clearing initialized makes the next normal update refill the history. The two flags change state
// outside this work, which EfctBlurStop reverts under the same flags.
int EfctBlurStart(EfctHeader* header) {
    EfctBlurWork* w = blur(header);
    w->initialized = 0;
    w->timer = 0.0f;
    if (w->initData->flg & EFCT_BLUR_FLG_CTRL_FLG) EfctControlWorkSetFlg(CONTROL_FLG_BLUR, 1);
    if (w->initData->flg & EFCT_BLUR_FLG_Z16) gGraphicModeSetZDepth(0);
    return 1;
}

int EfctBlurStop(EfctHeader* header) {
    EfctBlurWork* w = blur(header);
    header->core.flg &= ~((1u << 17) | (1u << 18));
    // Undoes the hiding done by finish; the target is looked up again and may no longer be found,
    // hence the test.
    if (w->initData->flg & EFCT_BLUR_FLG_HIDE)
        if (SubCharacter* scp = _efctBlurGetTargetSCP(w)) SCSetAlpha(scp, 1.0f);
    if (w->initData->flg & EFCT_BLUR_FLG_CTRL_FLG) EfctControlWorkSetFlg(CONTROL_FLG_BLUR, 0);
    if (w->initData->flg & EFCT_BLUR_FLG_Z16) gGraphicModeSetZDepth(1);
    return 1;
}

void* EfctBlurUnserialize(void* initData, int allocFlg) {
    return initData ? EfctBlurInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// The first four arguments choose A, B, C and D in (A - B) * C + D. For A, B and D, 0 is the
// source colour, 1 the frame colour and 2 zero; C = 0 is the source alpha. Mode 2 thus reads (0 -
// Cs) * As + Cd.
void EfctBlurSetAlphaBlend(int blendMode) {
    switch (blendMode) {
    case 1: gEffectBlurSetAlphaTest(0, 2, 0, 1, 0); break;   // Cs * As + Cd
    case 2: gEffectBlurSetAlphaTest(2, 0, 0, 1, 0); break;   // Cd - Cs * As
    case 3: gEffectBlurSetAlphaTest(0, 1, 0, 2, 0); break;   // (Cs - Cd) * As
    default: gEffectBlurSetAlphaTest(0, 1, 0, 1, 0); break;  // (Cs - Cd) * As + Cd
    }
}

// Sets the capture size and buffer mode from the model's box alone, with no init data; a null
// character changes nothing.
void EfctBlurSetCapsizeByBoundingBox(SubCharacter* scp) {
    if (!scp) return;
    gEffectBlurSetBufferMode(PSMCT16, PSMZ16);
    float hw, hh;
    bounding_box_size(scp, &hw, &hh);
    gEffectBlurSetSizeWH(hw, hh);
    int tw, th;
    // A false result leaves tw and th unset, so both get the fixed size here.
    if (!_efctBlurGetTexSize(scp, hw, hh, &tw, &th)) tw = th = NEAR_TEX_SIZE;
    gEffectBlurSetTextureSizeWH(tw, th);
}
