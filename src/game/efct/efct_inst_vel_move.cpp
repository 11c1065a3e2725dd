#include "src/game/efct/efct_inst_vel_move.h"

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_inst_move.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"

namespace {

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// Stored velocities, accelerations, speeds and CulcVel's points are in
// units of 1/50.
float unit(float v) { return v * 5.0f * 10.0f; }
zuFVec unit(const zuFVec& v) { return zuFVec{unit(v.x), unit(v.y), unit(v.z), 0.0f}; }

zuFVec sub(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float length(const zuFVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

zuFVec world_pos(EfctHeader* h) {
    zuFVec p = {};
    EfctBasicGetWorldPos(h, &p);
    return p;
}

// Applies f to the running instance or, in the child forms (operand 1), to
// every selected existing child.
template <typename F>
void each(EfctHeader* h, bool children, F f) {
    if (children)
        EfctInstEachChild(h, EfctInstArg(h, 1).i, f);
    else
        f(h);
}

// The flight over d arriving after t seconds under the current acceleration.
// A time that is not a positive finite number gives no velocity: the
// instance keeps its state.
void launch(EfctHeader* c, const zuFVec& d, float t) {
    if (!(t > 0.0f) || !std::isfinite(t)) return;
    const float inv = 1.0f / t;
    const float half = t * 0.5f;
    const zuFVec v = {d.x * inv - c->acc.x * half, d.y * inv - c->acc.y * half, d.z * inv - c->acc.z * half, 0.0f};
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    c->vel = v;
    c->moveTime = t + c->core.time;
    c->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
}

// The displacement to a point of the instance's local space: through the
// parent frame's world matrix into world space, and the difference back into
// the parent's axes.
zuFVec local_displacement(EfctHeader* c, const zuFVec& p) {
    EfctFrame* parent = c->frame ? EfctFrameGetParent(c->frame) : nullptr;
    if (!parent) return sub(p, world_pos(c));
    const zuMat& m = *EfctFrameGetLTM(parent);
    const zuFVec w = {p.x * m.v[0].x + p.y * m.v[1].x + p.z * m.v[2].x + m.v[3].x,
                      p.x * m.v[0].y + p.y * m.v[1].y + p.z * m.v[2].y + m.v[3].y,
                      p.x * m.v[0].z + p.y * m.v[1].z + p.z * m.v[2].z + m.v[3].z, 0.0f};
    const zuFVec d = sub(w, world_pos(c));
    zuMat n;
    sceVu0InversMatrix(n.m, m.m);
    return zuFVec{d.x * n.v[0].x + d.y * n.v[1].x + d.z * n.v[2].x, d.x * n.v[0].y + d.y * n.v[1].y + d.z * n.v[2].y,
                  d.x * n.v[0].z + d.y * n.v[1].z + d.z * n.v[2].z, 0.0f};
}

enum Flight { TO_LOCAL, TO_DIRECT, BY_ADD };

// Operands 1-3 (after the child operand) the point or displacement, 4 T.
int culc(EfctHeader* h, bool children, Flight kind) {
    const int a = children ? 2 : 1;
    zuFVec v = EfctInstArgVec(h, a, 0.0f);
    if (kind == TO_LOCAL) v = unit(v);
    const float t = EfctInstArg(h, a + 3).f;
    each(h, children, [&](EfctHeader* c) { launch(c, kind == BY_ADD ? v : local_displacement(c, v), t); });
    return finish(h);
}

// A character point by operands role, charaNo, posType, nullNo from `a`.
struct CharaPoint {
    int role, no, posType, nullNo;
};
CharaPoint chara_point(const EfctHeader* h, int a) {
    return CharaPoint{EfctInstArg(h, a).i, EfctInstArg(h, a + 1).i, EfctInstArg(h, a + 2).i, EfctInstArg(h, a + 3).i};
}
bool find(EfctHeader* c, const CharaPoint& cp, zuFVec* p) {
    return EfctBasicGetCharaPos(c, cp.role, cp.no, cp.posType, cp.nullNo, p) != 0;
}

enum ToChara { VEL, ACC, FLIGHT, MOVE_BY_VEL };

// The character point and the time or speed (operand 5 after the child one).
int to_chara(EfctHeader* h, bool children, ToChara kind) {
    const int a = children ? 2 : 1;
    const CharaPoint cp = chara_point(h, a);
    const float v = EfctInstArg(h, a + 4).f;
    each(h, children, [&](EfctHeader* c) {
        zuFVec p = {};
        if (!find(c, cp, &p)) return;
        if (kind == MOVE_BY_VEL) {
            EfctBasicMoveByVel(c, &p, v);
            return;
        }
        const zuFVec d = sub(p, world_pos(c));
        if (kind == FLIGHT) {
            launch(c, d, v);
            return;
        }
        // A point at the instance's own place gives no direction.
        const float len = length(d);
        if (!(len > 0.0f)) return;
        const float s = (1.0f / len) * unit(v);
        const zuFVec dir = {d.x * s, d.y * s, d.z * s, 0.0f};
        (kind == VEL ? c->vel : c->acc) = dir;
        c->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
    });
    return finish(h);
}

// To the target area's centre cell, asked through each launched instance's
// magic control; arriving after T, or at a speed.
int to_center_grid(EfctHeader* h, bool children, bool bySpeed) {
    const float v = EfctInstArg(h, children ? 2 : 1).f;
    each(h, children, [&](EfctHeader* c) {
        zuFVec p = {};
        if (!c->magicControl || !EMCSlgGetTargetCenterGridPos(c->magicControl, &p)) return;
        const zuFVec d = sub(p, world_pos(c));
        launch(c, d, bySpeed ? length(d) / unit(v) : v);
    });
    return finish(h);
}

int set_vec(EfctHeader* h, bool children, bool acc) {
    const zuFVec v = unit(EfctInstArgVec(h, children ? 2 : 1, 0.0f));
    each(h, children, [&](EfctHeader* c) {
        if (acc) {
            c->acc = v;
        } else {
            c->vel = v;
            c->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
        }
    });
    return finish(h);
}

}  // namespace

int EfctBasicInstSetVel(EfctHeader* thisEfct) { return set_vec(thisEfct, false, false); }
int EfctBasicInstSetChildVel(EfctHeader* thisEfct) { return set_vec(thisEfct, true, false); }
int EfctBasicInstSetAcc(EfctHeader* thisEfct) { return set_vec(thisEfct, false, true); }
int EfctBasicInstSetChildAcc(EfctHeader* thisEfct) { return set_vec(thisEfct, true, true); }
int EfctBasicInstSetVelToChara(EfctHeader* thisEfct) { return to_chara(thisEfct, false, VEL); }
int EfctBasicInstSetChildVelToChara(EfctHeader* thisEfct) { return to_chara(thisEfct, true, VEL); }
int EfctBasicInstSetAccToChara(EfctHeader* thisEfct) { return to_chara(thisEfct, false, ACC); }
int EfctBasicInstSetChildAccToChara(EfctHeader* thisEfct) { return to_chara(thisEfct, true, ACC); }
int EfctBasicInstCulcVel(EfctHeader* thisEfct) { return culc(thisEfct, false, TO_LOCAL); }
int EfctBasicInstCulcChildVel(EfctHeader* thisEfct) { return culc(thisEfct, true, TO_LOCAL); }
int EfctBasicInstCulcVelForDirectPos(EfctHeader* thisEfct) { return culc(thisEfct, false, TO_DIRECT); }
int EfctBasicInstCulcChildVelForDirectPos(EfctHeader* thisEfct) { return culc(thisEfct, true, TO_DIRECT); }
int EfctBasicInstCulcVelForAddPos(EfctHeader* thisEfct) { return culc(thisEfct, false, BY_ADD); }
int EfctBasicInstCulcChildVelForAddPos(EfctHeader* thisEfct) { return culc(thisEfct, true, BY_ADD); }
int EfctBasicInstCulcVelToChara(EfctHeader* thisEfct) { return to_chara(thisEfct, false, FLIGHT); }
int EfctBasicInstCulcChildVelToChara(EfctHeader* thisEfct) { return to_chara(thisEfct, true, FLIGHT); }
int EfctBasicInstCulcVelToCenterGrid(EfctHeader* thisEfct) { return to_center_grid(thisEfct, false, false); }
int EfctBasicInstCulcChildVelToCenterGrid(EfctHeader* thisEfct) { return to_center_grid(thisEfct, true, false); }
int EfctBasicInstCulcVelToCenterGridByVel(EfctHeader* thisEfct) { return to_center_grid(thisEfct, false, true); }
int EfctBasicInstCulcChildVelToCenterGridByVel(EfctHeader* thisEfct) { return to_center_grid(thisEfct, true, true); }
int EfctBasicInstCulcVelToCharaByVel(EfctHeader* thisEfct) { return to_chara(thisEfct, false, MOVE_BY_VEL); }
int EfctBasicInstCulcChildVelToCharaByVel(EfctHeader* thisEfct) { return to_chara(thisEfct, true, MOVE_BY_VEL); }

int EfctBasicInstWaitMove2(EfctHeader* thisEfct) {
    return EfctInstMoving(thisEfct, EfctInstArg(thisEfct, 1).f) ? EFCT_RET_CONT : finish(thisEfct);
}

// One child for 1 or more; every child for 0 or less.
int EfctBasicInstWaitChildMove2(EfctHeader* thisEfct) {
    const int child = EfctInstArg(thisEfct, 1).i;
    const float margin = EfctInstArg(thisEfct, 2).f;
    const bool busy =
        child >= 1 ? EfctInstAnyChild(thisEfct, child, [&](const EfctHeader* c) { return EfctInstMoving(c, margin); })
                   : EfctInstAnyChild(thisEfct, -1, [&](const EfctHeader* c) { return EfctInstMovingAny(c, margin); });
    return busy ? EFCT_RET_CONT : finish(thisEfct);
}
