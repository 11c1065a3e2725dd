/*
 * Turns script operands into motion targets: a point or turn is worked out here, then handed with
 * a time to the EfctBasic motion calls. The handlers are mostly thin pairs, one for the running
 * instance and one for its children, that share a helper and differ in where the operands start.
 * Child forms have the child selector as operand 1, which shifts the rest by one. Whether or not a
 * move was started, a handler ends through EfctInstFinish on the instance's core, so a missing
 * parent, child or grid cell does not hold up the script.
 */
#include "src/game/efct/efct_inst_relative_move.h"

#include <cmath>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_inst_move.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"
#include "zu/misc/zu_imath.h"

namespace {

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

constexpr float GRID_SIZE = 100.0f;
constexpr float PI_F = 3.1415925f;
constexpr float PI2_F = 6.283185f;
constexpr float STEPS_PER_RAD = 651.89862f;   // 4096 steps a turn
constexpr float TRIG_UNIT = 6.1035156e-05f;   // 1/16384: the engine's sine of 1.0

// The offset on the circle of the given radius at deg degrees, at height.
zuFVec circle_offset(float radius, float deg, float height) {
    // For example, 450 degrees becomes about 7.854 radians, and one pass of the second loop brings
    // it to about 1.571.
    float a = deg * EFCT_INST_DEG_TO_RAD;
    // A huge or broken angle from a script must not hold the frame in the
    // wrap loops below; scripts give angles within a few turns.
    if (!std::isfinite(a)) a = 0.0f;
    // fmod keeps the sign and leaves less than one turn, so a loop below then runs at most once.
    // Angles under the limit need up to about 159 passes.
    if (std::fabs(a) > 1000.0f) a = std::fmod(a, PI2_F);
    while (a < -PI_F) a += PI2_F;
    while (a > PI_F) a -= PI2_F;
    // The cast cuts toward zero: 90 degrees comes to just under 1024 steps and so uses step 1023.
    const int i = static_cast<int>(a * STEPS_PER_RAD);
    // Cosine drives x and sine drives z, so angle 0 lies along +x and 90 degrees along +z. The
    // height goes into y without scaling.
    return zuFVec{static_cast<float>(zuCos(i)) * TRIG_UNIT * radius, height,
                  static_cast<float>(zuSin(i)) * TRIG_UNIT * radius, 0.0f};
}

// Adds the offset to the local position read at this moment, so a repeat starts from wherever the
// mover has got to. The position's own w is kept.
void move_by(EfctHeader* mover, const zuFVec& o, float time) {
    zuFVec l = {};
    EfctBasicGetLocalPos(mover, &l);
    const zuFVec p = {l.x + o.x, l.y + o.y, l.z + o.z, l.w};
    EfctBasicMoveByTime(mover, &p, time);
}

// The offset's operands start at `a`, the time follows them; the child forms
// have the child operand first.
int add_move(EfctHeader* h, bool children, zuFVec (*offset)(const EfctHeader*, int)) {
    // Own form: offset in operands 1 to 3, time in 4. Child form: child in 1, offset in 2 to 4,
    // time in 5.
    const int a = children ? 2 : 1;
    // Worked out once, so the chosen children share one offset, but each adds it to its own
    // position.
    const zuFVec o = offset(h, a);
    const float time = EfctInstArg(h, a + 3).f;
    if (children)
        EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { move_by(c, o, time); });
    else
        move_by(h, o, time);
    return finish(h);
}

// Operands in order: radius, angle in degrees, height.
zuFVec cylindrical(const EfctHeader* h, int a) {
    return circle_offset(EfctInstArg(h, a).f, EfctInstArg(h, a + 1).f, EfctInstArg(h, a + 2).f);
}

// The first two operands are whole cells along x and z, and the height comes last as a float.
// Operands 3, -2 and 50.0 give x 300, y 50, z -200.
zuFVec grid(const EfctHeader* h, int a) {
    return zuFVec{static_cast<float>(EfctInstArg(h, a).i) * GRID_SIZE, EfctInstArg(h, a + 2).f,
                  static_cast<float>(EfctInstArg(h, a + 1).i) * GRID_SIZE, 0.0f};
}

// The instance's own cell, asked through the running instance's magic control.
int own_cell(EfctHeader* h, EfctHeader* mover, zuFVec* p) {
    return h->magicControl ? EMCSlgGetGridPos(h->magicControl, mover->targetGridNo, p) : 0;
}
// The mover is ignored, so children moved this way all head for the same point.
int center_cell(EfctHeader* h, EfctHeader*, zuFVec* p) {
    return h->magicControl ? EMCSlgGetTargetCenterGridPos(h->magicControl, p) : 0;
}

// A lookup that returns 0, as both do without a magic control, leaves that mover's motion
// untouched. The time is operand 1, or 2 in the child form.
int move_to_cell(EfctHeader* h, bool children, int (*cell)(EfctHeader*, EfctHeader*, zuFVec*)) {
    const float time = EfctInstArg(h, children ? 2 : 1).f;
    // Keeps h as the source of the magic control even when the mover is a child.
    auto one = [&](EfctHeader* mover) {
        zuFVec p = {};
        if (cell(h, mover, &p)) EfctBasicMoveByTime(mover, &p, time);
    };
    if (children)
        EfctInstEachChild(h, EfctInstArg(h, 1).i, one);
    else
        one(h);
    return finish(h);
}

void rotate_add(EfctHeader* mover, const zuFVec& deg, float time) {
    const zuFVec r = {deg.x * EFCT_INST_DEG_TO_RAD, deg.y * EFCT_INST_DEG_TO_RAD, deg.z * EFCT_INST_DEG_TO_RAD, 0.0f};
    EfctBasicRotateAddByTime(mover, &r, time);
}

}  // namespace

int EfctBasicInstAddMoveCylindrical(EfctHeader* thisEfct) { return add_move(thisEfct, false, cylindrical); }
int EfctBasicInstAddMoveChildCylindrical(EfctHeader* thisEfct) { return add_move(thisEfct, true, cylindrical); }
int EfctBasicInstAddGridMove(EfctHeader* thisEfct) { return add_move(thisEfct, false, grid); }
int EfctBasicInstAddGridMoveChild(EfctHeader* thisEfct) { return add_move(thisEfct, true, grid); }

int EfctBasicInstAddMoveForZivi(EfctHeader* thisEfct) { return finish(thisEfct); }
int EfctBasicInstAddMoveChildForZivi(EfctHeader* thisEfct) { return finish(thisEfct); }
int EfctBasicInstMoveSeaHeightForZivi(EfctHeader* thisEfct) { return finish(thisEfct); }
int EfctBasicInstMoveChildSeaHeightForZivi(EfctHeader* thisEfct) { return finish(thisEfct); }

int EfctBasicInstMoveTargetGrid(EfctHeader* thisEfct) { return move_to_cell(thisEfct, false, own_cell); }
int EfctBasicInstMoveChildTargetGrid(EfctHeader* thisEfct) { return move_to_cell(thisEfct, true, own_cell); }
int EfctBasicInstMoveTargetCenterGrid(EfctHeader* thisEfct) { return move_to_cell(thisEfct, false, center_cell); }
int EfctBasicInstMoveChildTargetCenterGrid(EfctHeader* thisEfct) { return move_to_cell(thisEfct, true, center_cell); }

// Only the time is an operand; EfctBasicMoveGridPos finds the destination itself.
int EfctBasicInstMoveGrid(EfctHeader* thisEfct) {
    EfctBasicMoveGridPos(thisEfct, EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}

int EfctBasicInstMoveChildGrid(EfctHeader* thisEfct) {
    const float time = EfctInstArg(thisEfct, 2).f;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { EfctBasicMoveGridPos(c, time); });
    return finish(thisEfct);
}

// The parent's world position is read once, so the move does not follow a parent that travels on
// afterwards.
int EfctBasicInstMoveForParent(EfctHeader* thisEfct) {
    if (EfctHeader* parent = EfctBasicGetParent(thisEfct)) {
        zuFVec p = {};
        EfctBasicGetWorldPos(parent, &p);
        EfctBasicMoveByTime(thisEfct, &p, EfctInstArg(thisEfct, 1).f);
    }
    return finish(thisEfct);
}

// The instance's position is taken before the loop, which gives the chosen children one common
// destination.
int EfctBasicInstChildMoveToMe(EfctHeader* thisEfct) {
    zuFVec p = {};
    EfctBasicGetWorldPos(thisEfct, &p);
    const float time = EfctInstArg(thisEfct, 2).f;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { EfctBasicMoveByTime(c, &p, time); });
    return finish(thisEfct);
}

// To one child, or to the mean of every existing child; with no child to
// take a place from the instance stays where it is.
int EfctBasicInstMoveToChild(EfctHeader* thisEfct) {
    zuFVec sum = {};
    int count = 0;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) {
        zuFVec p = {};
        EfctBasicGetWorldPos(c, &p);
        sum = zuFVec{sum.x + p.x, sum.y + p.y, sum.z + p.z, sum.w + p.w};
        count++;
    });
    if (count > 0) {
        // Children at x 0 and 100 give inv 0.5 and a target x of 50; a single child gives inv 1
        // and its own place.
        const float inv = 1.0f / static_cast<float>(count);
        const zuFVec p = {sum.x * inv, sum.y * inv, sum.z * inv, sum.w * inv};
        EfctBasicMoveByTime(thisEfct, &p, EfctInstArg(thisEfct, 2).f);
    }
    return finish(thisEfct);
}

// Operands 1 to 3 are the turn in degrees about x, y and z, and 4 is the time.
int EfctBasicInstRotateAdd(EfctHeader* thisEfct) {
    rotate_add(thisEfct, EfctInstArgVec(thisEfct, 1, 0.0f), EfctInstArg(thisEfct, 4).f);
    return finish(thisEfct);
}

int EfctBasicInstRotateAddChild(EfctHeader* thisEfct) {
    const zuFVec deg = EfctInstArgVec(thisEfct, 2, 0.0f);
    const float time = EfctInstArg(thisEfct, 5).f;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { rotate_add(c, deg, time); });
    return finish(thisEfct);
}
