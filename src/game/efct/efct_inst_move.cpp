/*
 * Places, moves, turns and scales an effect or its children, and holds the script until such
 * motions end. Handlers decode their operands through the helpers, then hand a target point,
 * angles or scale to the motion functions, which record the motion on the instance. The wait
 * handlers later read that record, through status bits and the instance's clock, and yield while
 * it shows motion. Character points are found through the running instance's magic control, for
 * its children too.
 */
#include "src/game/efct/efct_inst_move.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"

namespace {

// AT_POS needs no node number; the other two take one more operand to name the null or bone.
enum Point { AT_POS, AT_NULL, AT_BONE };
enum How { BY_TIME, BY_VEL };

// Steps to the next instruction, so it has to follow the last operand read.
int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// A point of one of the magic control's characters; false without a magic
// control or when the character is not found.
bool chara_point(EfctHeader* h, Point kind, int role, int no, int node, zuFVec* p) {
    EfctHeader* emc = h->magicControl;
    if (!emc) return false;
    switch (kind) {
    case AT_POS: return EMCGetCharaPos(emc, role, no, p) != 0;
    case AT_NULL: return EMCGetCharaNullPos(emc, role, no, node, p) != 0;
    case AT_BONE: return EMCGetCharaBonePos(emc, role, no, node, p) != 0;
    }
    // A kind outside the enum counts as no point.
    return false;
}

// The last operand is a duration or a speed depending on `how`; the point is handled alike in both
// cases.
void move(EfctHeader* target, const zuFVec& p, float timeOrSpeed, How how) {
    if (how == BY_TIME)
        EfctBasicMoveByTime(target, &p, timeOrSpeed);
    else
        EfctBasicMoveByVel(target, &p, timeOrSpeed);
}

// Operands from `a`: role, charaNo, the null or node number unless the point
// is the character's position, then the time or speed.
struct CharaArgs {
    // `node` is 0 and unused for AT_POS.
    int role, no, node;
    float t;
};
// A plain move to a bone starts at 1 and reads role 1, number 2, node 3, time 4. A child move to a
// position starts at 2 and reads role 2, number 3, time 4.
CharaArgs chara_args(const EfctHeader* h, int a, Point kind) {
    CharaArgs c;
    c.role = EfctInstArg(h, a++).i;
    c.no = EfctInstArg(h, a++).i;
    c.node = kind == AT_POS ? 0 : EfctInstArg(h, a++).i;
    c.t = EfctInstArg(h, a).f;
    return c;
}

// When the point is not found no motion is started, yet the script moves on.
int move_self_to_chara(EfctHeader* h, Point kind, How how) {
    const CharaArgs a = chara_args(h, 1, kind);
    zuFVec p = {};
    if (chara_point(h, kind, a.role, a.no, a.node, &p)) move(h, p, a.t, how);
    return finish(h);
}

// Every selected child to the point, read once per child through the
// running instance's magic control.
int move_children_to_chara(EfctHeader* h, Point kind, How how, bool groundLimit) {
    // Operand 1 is the child selector, so the character operands begin at 2.
    const CharaArgs a = chara_args(h, 2, kind);
    EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) {
        zuFVec p = {};
        if (!chara_point(h, kind, a.role, a.no, a.node, &p)) return;
        // The flag belongs to the running instance, not to the child being moved.
        if (groundLimit && (h->core.flg & 0x2)) {
            const float ground = EfctControlWorkGetGroundY();
            // Larger y is lower: with ground at 0, y 3 becomes 0 and y -3 is kept.
            if (ground < p.y) p.y = ground;
        }
        move(c, p, a.t, how);
    });
    return finish(h);
}

// To a point given by operands 1-3 (time or speed 4), or from the local
// position by that offset.
void move_by_operands(EfctHeader* target, const zuFVec& v, float t, How how, bool add) {
    // The offset is added to the local position at the moment of the call, so each child moves
    // from its own place. From (1, 2, 3), operands (0, -5, 0) give the target (1, -3, 3).
    zuFVec p = v;
    if (add) {
        zuFVec l = {};
        EfctBasicGetLocalPos(target, &l);
        p = zuFVec{l.x + v.x, l.y + v.y, l.z + v.z, 0.0f};
    }
    move(target, p, t, how);
}

int move_self(EfctHeader* h, How how, bool add) {
    move_by_operands(h, EfctInstArgVec(h, 1, 0.0f), EfctInstArg(h, 4).f, how, add);
    return finish(h);
}

// The values are read once and shared by the selected children; operand 1 selects them, 2 to 4 are
// the point or offset and 5 the time or speed.
int move_children(EfctHeader* h, How how, bool add) {
    const zuFVec v = EfctInstArgVec(h, 2, 0.0f);
    const float t = EfctInstArg(h, 5).f;
    EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { move_by_operands(c, v, t, how, add); });
    return finish(h);
}

// Scripts store angles in degrees while the rotation call takes radians: 90 becomes about 1.571.
zuFVec radians(const zuFVec& deg) {
    return zuFVec{deg.x * EFCT_INST_DEG_TO_RAD, deg.y * EFCT_INST_DEG_TO_RAD, deg.z * EFCT_INST_DEG_TO_RAD, 0.0f};
}

// Both tests fix the margin at 0, giving them the plain signature the wait helpers expect.
bool moving(const EfctHeader* c) { return EfctInstMoving(c, 0.0f); }
bool moving_any(const EfctHeader* c) { return EfctInstMovingAny(c, 0.0f); }

// The motion waits select every child with 0 or less, one child with 1 or more.
int wait_children(EfctHeader* h, bool (*one)(const EfctHeader*), bool (*any)(const EfctHeader*)) {
    // 0 means all children here, whereas EfctInstEachChild takes it as child 0. Child 0 therefore
    // cannot be waited for alone.
    const int child = EfctInstArg(h, 1).i;
    if (child >= 1) {
        const EfctHeader* c = EfctBasicGetChildByNo(h, child);
        // A child that is not found has nothing to wait for, so the script goes on.
        if (c && one(c)) return EFCT_RET_CONT;
        return finish(h);
    }
    // The first busy child is enough to yield, and the next call starts again from child 0.
    // Without children the wait ends at once.
    for (int i = 0; i < h->core.childNums; i++) {
        const EfctHeader* c = EfctBasicGetChildByNo(h, i);
        if (c && any(c)) return EFCT_RET_CONT;
    }
    return finish(h);
}

// Turns and scalings are judged by their status bit alone, with no look at the clock.
bool rotating(const EfctHeader* c) { return (c->core.statusFlg & EFCT_STATUS_ROTATE) != 0; }
bool scaling(const EfctHeader* c) { return (c->core.statusFlg & EFCT_STATUS_SCALE) != 0; }

// Yielding without finish leaves the instruction current, so the test is repeated on the next
// call.
int wait_self(EfctHeader* h, bool (*busy)(const EfctHeader*)) { return busy(h) ? EFCT_RET_CONT : finish(h); }

// These two wrappers share one signature, which lets children_motion apply either.
void rotate(EfctHeader* target, const zuFVec& rad, float t) { EfctBasicRotateByTime(target, &rad, t); }
void scale(EfctHeader* target, const zuFVec& s, float t) { EfctBasicScaleByTime(target, &s, t); }

// A turn or scaling of each selected child: child 1, values 2-4, time 5.
int children_motion(EfctHeader* h, void (*apply)(EfctHeader*, const zuFVec&, float), bool degrees) {
    // Converted once before the walk, so the selected children all get the same angles. Scale
    // factors are used as stored.
    zuFVec v = EfctInstArgVec(h, 2, 0.0f);
    if (degrees) v = radians(v);
    const float t = EfctInstArg(h, 5).f;
    EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { apply(c, v, t); });
    return finish(h);
}

}  // namespace

// A velocity move is judged by the clock and takes precedence over the ordinary move bit. It still
// counts as moving when the time exactly equals the end: with moveTime 2, margin 0 and time 2 the
// answer is true.
bool EfctInstMoving(const EfctHeader* c, float margin) {
    if (c->core.statusFlg & EFCT_STATUS_VEL_MOVE) return !(c->moveTime + margin < c->core.time);
    return (c->core.statusFlg & EFCT_STATUS_MOVE) != 0;
}

// Here the ordinary move bit is enough by itself, and a velocity move is over as soon as the end
// time is reached: moveTime 2, margin 0 and time 2 give false unless that bit is set.
bool EfctInstMovingAny(const EfctHeader* c, float margin) {
    const u32 s = c->core.statusFlg;
    return (s & EFCT_STATUS_MOVE) || ((s & EFCT_STATUS_VEL_MOVE) && c->core.time < c->moveTime + margin);
}

// Operands 1 to 3 are taken as a world position and applied at once, with no motion to wait for.
int EfctBasicInstSetWorldPos(EfctHeader* thisEfct) {
    const zuFVec p = EfctInstArgVec(thisEfct, 1, 0.0f);
    EfctBasicSetWorldPos(thisEfct, &p);
    return finish(thisEfct);
}

// Same operands as the world form, but set as the local position.
int EfctBasicInstSetLoacalPos(EfctHeader* thisEfct) {
    const zuFVec p = EfctInstArgVec(thisEfct, 1, 0.0f);
    EfctBasicSetLocalPos(thisEfct, &p);
    return finish(thisEfct);
}

// The result of the setter is ignored, so a missing character does not hold the script.
int EfctBasicInstSetPosForCharaPos(EfctHeader* thisEfct) {
    EfctBasicSetPosForCharaPos(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i);
    return finish(thisEfct);
}

int EfctBasicInstSetPosForCharaNullPos(EfctHeader* thisEfct) {
    EfctBasicSetPosForCharaNullPos(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                                   EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}

int EfctBasicInstSetPosForCharaBonePos(EfctHeader* thisEfct) {
    EfctBasicSetPosForCharaBonePos(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                                   EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}

// Operands 1 to 3 are the target and 4 the time. The Add form treats them as an offset from the
// local position, the ByVel form takes 4 as a speed.
int EfctBasicInstMove(EfctHeader* thisEfct) { return move_self(thisEfct, BY_TIME, false); }
int EfctBasicInstAddMove(EfctHeader* thisEfct) { return move_self(thisEfct, BY_TIME, true); }
int EfctBasicInstMoveByVel(EfctHeader* thisEfct) { return move_self(thisEfct, BY_VEL, false); }
int EfctBasicInstMoveCharaPos(EfctHeader* thisEfct) { return move_self_to_chara(thisEfct, AT_POS, BY_TIME); }
int EfctBasicInstMoveCharaNullPos(EfctHeader* thisEfct) { return move_self_to_chara(thisEfct, AT_NULL, BY_TIME); }
int EfctBasicInstMoveCharaBonePos(EfctHeader* thisEfct) { return move_self_to_chara(thisEfct, AT_BONE, BY_TIME); }
int EfctBasicInstMoveCharaNullPosByVel(EfctHeader* thisEfct) { return move_self_to_chara(thisEfct, AT_NULL, BY_VEL); }
int EfctBasicInstMoveCharaBonePosByVel(EfctHeader* thisEfct) { return move_self_to_chara(thisEfct, AT_BONE, BY_VEL); }

int EfctBasicInstMoveChild(EfctHeader* thisEfct) { return move_children(thisEfct, BY_TIME, false); }
int EfctBasicInstAddMoveChild(EfctHeader* thisEfct) { return move_children(thisEfct, BY_TIME, true); }
int EfctBasicInstMoveChildByVel(EfctHeader* thisEfct) { return move_children(thisEfct, BY_VEL, false); }
// The one child move here that passes true for the ground limit; the null and bone forms below use
// the point as found.
int EfctBasicInstMoveChildCharaPos(EfctHeader* thisEfct) {
    return move_children_to_chara(thisEfct, AT_POS, BY_TIME, true);
}
int EfctBasicInstMoveChildCharaNullPos(EfctHeader* thisEfct) {
    return move_children_to_chara(thisEfct, AT_NULL, BY_TIME, false);
}
int EfctBasicInstMoveChildCharaBonePos(EfctHeader* thisEfct) {
    return move_children_to_chara(thisEfct, AT_BONE, BY_TIME, false);
}
int EfctBasicInstMoveChildCharaNullPosByVel(EfctHeader* thisEfct) {
    return move_children_to_chara(thisEfct, AT_NULL, BY_VEL, false);
}
int EfctBasicInstMoveChildCharaBonePosByVel(EfctHeader* thisEfct) {
    return move_children_to_chara(thisEfct, AT_BONE, BY_VEL, false);
}

int EfctBasicInstWaitMove(EfctHeader* thisEfct) { return wait_self(thisEfct, moving); }
int EfctBasicInstWaitRotate(EfctHeader* thisEfct) { return wait_self(thisEfct, rotating); }
int EfctBasicInstWaitScaling(EfctHeader* thisEfct) { return wait_self(thisEfct, scaling); }
// One chosen child is judged by EfctInstMoving, all children by EfctInstMovingAny, which differ
// when the end time is exactly reached or both move bits are set.
int EfctBasicInstWaitChildMove(EfctHeader* thisEfct) { return wait_children(thisEfct, moving, moving_any); }
int EfctBasicInstWaitChildRotate(EfctHeader* thisEfct) { return wait_children(thisEfct, rotating, rotating); }
int EfctBasicInstWaitChildScaling(EfctHeader* thisEfct) { return wait_children(thisEfct, scaling, scaling); }

// Operands 1 to 3 are angles in degrees, 4 the time.
int EfctBasicInstRotate(EfctHeader* thisEfct) {
    rotate(thisEfct, radians(EfctInstArgVec(thisEfct, 1, 0.0f)), EfctInstArg(thisEfct, 4).f);
    return finish(thisEfct);
}

int EfctBasicInstScale(EfctHeader* thisEfct) {
    scale(thisEfct, EfctInstArgVec(thisEfct, 1, 0.0f), EfctInstArg(thisEfct, 4).f);
    return finish(thisEfct);
}

// The turn asks for the degree conversion and the scaling does not; otherwise both share the same
// operand layout and child walk.
int EfctBasicInstRotateChild(EfctHeader* thisEfct) { return children_motion(thisEfct, rotate, true); }
int EfctBasicInstScaleChild(EfctHeader* thisEfct) { return children_motion(thisEfct, scale, false); }
