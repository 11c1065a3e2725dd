/*
 * Moves each balloon as a point mass: a constant upward force and drag drive it, while the string
 * keeps its distance from the owner's anchor within limits. EfctBalloonInit makes the model,
 * EfctBalloonUpdate steps it and records the string's pull, EfctBalloonBoundingCheck parts a
 * touching pair using the pulled flags of that step, and EfctBalloonRender draws the string.
 * Position and velocity live in the model itself, so both motion passes write them there. Negative
 * y is up.
 */
#include "src/game/efct/efct_balloon.h"

#include <cmath>

#include "src/game/efct/efct_basic_ostrale_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/map3d/m3_scutil.h"
#include "src/sys/s_main.h"
#include "src/sys/s_model_draw.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr int ANCHOR_NULL = 14;
// Used as a force, not a velocity. Against a drag of 3 per unit of speed it balances at a y speed
// of -400 / 3, about -133, whatever the mass.
const zuFVec upVel = {0.0f, -400.0f, 0.0f, 0.0f};

zuFVec add(const zuFVec& a, const zuFVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
zuFVec sub(const zuFVec& a, const zuFVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
zuFVec mul(const zuFVec& a, float k) { return {a.x * k, a.y * k, a.z * k, a.w}; }
float dot(const zuFVec& a, const zuFVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float len(const zuFVec& a) { return std::sqrt(dot(a, a)); }

// d / |d|, or fallback for a zero (or non-finite) d: normalising it would
// give NaN positions from then on.
zuFVec unit_or(const zuFVec& d, float dist, const zuFVec& fallback) {
    if (!(dist > 0.0f) || !std::isfinite(dist)) return fallback;
    return mul(d, 1.0f / dist);
}

zuFVec anchor_of(SubCharacter* scp) {
    zuFVec p = {};
    SCGetNullPos(&p, scp, ANCHOR_NULL);
    p.w = 1.0f;
    return p;
}

void balloonUpdate(SubCharacter* scp) { SCUpdate(scp); }

// Variants 1 and 2 show their own texture in place of texture 0 while the model draws, and
// balloonPostDraw undoes the swap. An owner hidden since the last update hides the balloon here
// too.
void pre_draw(SubCharacter* scp, int no) {
    if (scp->parent && !SCGetDisplaySwitch(scp->parent)) SCDisplaySwitch(scp, 0);
    if (no == 0) {
        SCResetTexFake(scp);
        return;
    }
    SCSetTexFake(scp, static_cast<u32>(EfctBalloonGetTexID(0)), static_cast<u32>(EfctBalloonGetTexID(no)));
}
void balloonPreDraw0(SubCharacter* scp) { pre_draw(scp, 0); }
void balloonPreDraw1(SubCharacter* scp) { pre_draw(scp, 1); }
void balloonPreDraw2(SubCharacter* scp) { pre_draw(scp, 2); }
void balloonPostDraw(SubCharacter* scp) {
    SCResetTexFake(scp);
    ModelDrawPost();
    ModelDrawPre();
}

// A draw hook receives only the model, so the choice of function carries the variant.
constexpr SCFunc preDrawFunc[3] = {balloonPreDraw0, balloonPreDraw1, balloonPreDraw2};

}  // namespace

// flg starts at 0, so the balloon stays hidden until EfctBalloonDisp turns it on. The record is
// reset without deleting a model, so one already in use must go through EfctBalloonClear first.
void EfctBalloonInit(EfctBalloon* balloon, SubCharacter* scp, int no) {
    if (!balloon || !scp) return;
    *balloon = {};
    balloon->scp = scp;
    balloon->no = static_cast<u8>(no >= 0 && no < 3 ? no : 0);
    balloon->m = 0.5f + RandF(0.5f);
    // A random value of 0 gives a length of 50, 1 gives 40 and 2 gives 30.
    balloon->length = (1.0f - RandF(2.0f)) * 10.0f + 40.0f;
    balloon->radius = 12.5f;
    balloon->dir = {0.0f, -1.0f, 0.0f, 0.0f};
    balloon->balloon = gSlgModelCreate(EfctBalloonGetModelID(), 0, balloonUpdate);
    SubCharacter* b = balloon->balloon;
    // The null pointer left here makes the update, collision and drawing functions return at once.
    if (!b) return;
    b->parent = scp;
    zuFVec pos = anchor_of(scp);
    pos.y -= balloon->length / 2.0f;
    b->pos = pos;
    b->speed = zuFVec{};
    b->pre_draw_function = preDrawFunc[balloon->no];
    b->post_draw_function = balloonPostDraw;
}

// A nonzero held still limits the string's length but leaves the pull out of the velocity. While
// the owner is hidden, the motion, the pull and the pulled flag stay as they were.
void EfctBalloonUpdate(EfctBalloon* balloon, float dt, int held) {
    if (!balloon || !balloon->balloon || !balloon->scp) return;
    SubCharacter* b = balloon->balloon;
    const bool ownerShown = SCGetDisplaySwitch(balloon->scp) != 0;
    SCDisplaySwitch(b, ownerShown && (balloon->flg & EFCT_BALLOON_DISP) ? 1 : 0);
    // A step of no time moves nothing, and the string's pull divides by it.
    if (!ownerShown || !(dt > 0.0f)) return;

    zuFVec vel = b->speed;
    const zuFVec force = add(mul(vel, -3.0f), upVel);
    vel = add(vel, mul(force, dt / balloon->m));
    zuFVec pos = add(b->pos, mul(vel, dt));

    const zuFVec anchor = anchor_of(balloon->scp);
    const zuFVec d = sub(pos, anchor);
    const float dist = len(d);
    const zuFVec n = unit_or(d, dist, balloon->dir);
    balloon->dir = n;
    if (dist > balloon->length) {
        // The pull is the speed that makes up the excess in one step: length 40, distance 42 and
        // dt 0.1 give -20 along n, toward the anchor.
        balloon->tention = mul(n, (balloon->length - dist) / dt);
        pos = add(anchor, mul(n, balloon->length));
    } else if (dist < EFCT_BALLOON_MIN_LENGTH) {
        // Too close, the push points away from the anchor and is doubled for the same error:
        // distance 14 and dt 0.1 give 1 / 0.05 = 20.
        balloon->tention = mul(n, (EFCT_BALLOON_MIN_LENGTH - dist) / (dt / 2.0f));
        pos = add(anchor, mul(n, EFCT_BALLOON_MIN_LENGTH));
    } else {
        balloon->tention = zuFVec{};
        balloon->flg &= static_cast<u16>(~EFCT_BALLOON_PULLED);
        b->speed = vel;
        b->pos = pos;
        return;
    }
    if (!held) vel = add(vel, balloon->tention);
    balloon->flg |= EFCT_BALLOON_PULLED;
    b->speed = vel;
    pos.w = 1.0f;
    b->pos = pos;
}

// Call it after both balloons are updated, since their pulled flags decide which one gives way.
void EfctBalloonBoundingCheck(EfctBalloon* a, EfctBalloon* b) {
    if (!a || !b || !a->balloon || !b->balloon || a == b) return;
    SubCharacter* sa = a->balloon;
    SubCharacter* sb = b->balloon;
    const zuFVec d = sub(sb->pos, sa->pos);
    const float dist = len(d);
    const float reach = a->radius + b->radius;
    const float overlap = reach - dist;
    if (!(overlap > 0.0f)) return;
    // Two balloons at one point part sideways.
    const zuFVec n = unit_or(d, dist, zuFVec{1.0f, 0.0f, 0.0f, 0.0f});
    // The factor 1.9 returns nine tenths of the closing speed. With both masses 0.5, a moving at
    // 10 toward a resting b gives j = -4.75, which leaves a at 0.5 and b at 9.5.
    const float j = (dot(n, sb->speed) - dot(n, sa->speed)) * 1.9f / (1.0f / a->m + 1.0f / b->m);
    sa->speed = add(sa->speed, mul(n, j / a->m));
    sb->speed = sub(sb->speed, mul(n, j / b->m));
    const bool aPulled = a->flg & EFCT_BALLOON_PULLED;
    const bool bPulled = b->flg & EFCT_BALLOON_PULLED;
    // A balloon at its string's limit keeps its place and the free one is set a full reach away,
    // 25 for two radii of 12.5. Otherwise each moves by half the overlap.
    if (aPulled && !bPulled) {
        sb->pos = add(sa->pos, mul(n, reach));
    } else if (bPulled && !aPulled) {
        sa->pos = sub(sb->pos, mul(n, reach));
    } else {
        sa->pos = sub(sa->pos, mul(n, overlap / 2.0f));
        sb->pos = add(sb->pos, mul(n, overlap / 2.0f));
    }
}

void EfctBalloonRender(EfctBalloon* balloon) {
    if (!balloon || !balloon->balloon || !balloon->scp || !(balloon->flg & EFCT_BALLOON_DISP)) return;
    const zuMat* view = zuGetWorldViewMatrix();
    if (!view) return;
    // The camera's right axis in world space, half the string's width each way.
    const zuFVec right = {view->m[0][0] * 0.25f, view->m[1][0] * 0.25f, view->m[2][0] * 0.25f, 0.0f};
    const zuFVec top = anchor_of(balloon->scp);
    zuFVec bottom = balloon->balloon->pos;
    bottom.w = 1.0f;
    // The two edges pair up entry by entry: entry 0 at the anchor, entry 1 at the balloon, giving
    // a strip 0.5 wide that faces the camera.
    zuFVec point1[2] = {sub(top, right), sub(bottom, right)};
    zuFVec point2[2] = {add(top, right), add(bottom, right)};
    zuFVec st[2] = {};
    u_int rgba[2] = {0xFFB0B0B8u, 0xFFB0B0B8u};
    EfctFrameBufferMaskSet(0xFF000000u);
    EfctGifPacket pk{};
    EfctGifPacketInit(&pk, EFCT_OSTRALE_PACKET_REQUEST);
    EfctPacketOpenGifTag(&pk);
    EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_NORM);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    EfctOstralePacketSet2(&pk, point1, point2, st, rgba, rgba, 2, 0, 0);
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
    EfctFrameBufferMaskSet(0);
}

void EfctBalloonDisp(EfctBalloon* balloon, int on) {
    if (!balloon) return;
    // Only showing is refused; hiding still goes through. The flag matters more than the switch
    // below, because EfctBalloonUpdate sets the switch again from it.
    if (on && (balloon->flg & EFCT_BALLOON_HIDE)) return;
    if (balloon->balloon) SCDisplaySwitch(balloon->balloon, on ? 1 : 0);
    if (on)
        balloon->flg |= EFCT_BALLOON_DISP;
    else
        balloon->flg &= static_cast<u16>(~EFCT_BALLOON_DISP);
}

void EfctBalloonClear(EfctBalloon* balloon) {
    if (!balloon) return;
    if (balloon->balloon) gSlgModelDelete(balloon->balloon);
    balloon->balloon = nullptr;
}

// The lift is the string's pull reversed: a stretched string draws the owner toward the balloon,
// and a slack one gives zero.
void EfctBalloonGetLift(const EfctBalloon* balloon, zuFVec* out) {
    if (!balloon || !out) return;
    *out = zuFVec{-balloon->tention.x, -balloon->tention.y, -balloon->tention.z, -balloon->tention.w};
}
