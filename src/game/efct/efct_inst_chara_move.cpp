/*
 * Moves, turns and attaches an effect, or its children, in relation to a battle character. The
 * move handlers pick a point kind and a time or speed mode and go through chara_move, which
 * decodes the operands, looks the point up in the running instance's magic control and starts the
 * motion on the mover. Child forms take the child selector as operand 1, which shifts the other
 * operands up by one. A character that is not found costs the motion but never holds the script,
 * since the handlers here end in finish.
 */
#include "src/game/efct/efct_inst_chara_move.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"

namespace {

// Moves the script on to the next instruction. Operands are read relative to the current one, so
// they have to be fetched before this call.
int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// Which point of the magic control's characters a move goes to.
enum Point { DMG, CENTER, MAGIC_DMG, DAMAGED_CENTER };
// Tells whether the last operand is a duration or a speed.
enum How { BY_TIME, BY_VEL };

// The decoded destination, kept apart from the mover so that one set of operands serves all
// selected children.
struct Target {
    Point kind;
    int role, no;   // DAMAGED_CENTER: role is the side (0 source, 1 target)
};

// The point, from the running instance's magic control. A character that is
// not found, or a side other than 0 or 1, gives no point: the mover stays.
bool point(EfctHeader* h, const Target& t, zuFVec* p) {
    // The magic control comes from the running instance, not from the mover, so a child moves to a
    // character its parent can find.
    EfctHeader* emc = h->magicControl;
    if (!emc) return false;
    switch (t.kind) {
    case DMG: return EMCGetCharaDmgPos(emc, t.role, t.no, p) != 0;
    case MAGIC_DMG: return EMCGetCharaMagicDamagePos(emc, t.role, t.no, p) != 0;
    case CENTER: return EMCGetCharaCenterPos(emc, t.role, p) != 0;
    case DAMAGED_CENTER:
        if (t.role == 0) return EMCGetSourceDamageCharaCenterPos(emc, p) != 0;
        if (t.role == 1) return EMCGetTargetDamageCharaCenterPos(emc, p) != 0;
        return false;
    }
    // Reached only by a kind outside the enum; it counts as no point.
    return false;
}

// The centres keep above the ground when the running instance asks for it.
void ground_clamp(const EfctHeader* h, Point kind, zuFVec* p) {
    // Damage points pass through unchanged; the clamp is for the two centre kinds.
    if (kind == DMG || kind == MAGIC_DMG) return;
    // The flag is tested on the running instance even when a child is the mover.
    if (!(h->core.flg & 0x2)) return;
    const float ground = EfctControlWorkGetGroundY();
    // Larger y lies lower: with ground at 0, a point at y 5 is lifted to 0, while one at y -10
    // stays where it is.
    if (ground < p->y) p->y = ground;
}

// `h` supplies the magic control and the ground flag, `mover` receives the motion; they are the
// same instance in the plain forms. The point is looked up anew on each call, so the clamp works
// on a private copy.
void move_to(EfctHeader* h, EfctHeader* mover, const Target& t, float timeOrSpeed, How how) {
    zuFVec p = {};
    // Leaving here starts no new motion, so whatever the mover was doing is not replaced.
    if (!point(h, t, &p)) return;
    ground_clamp(h, t.kind, &p);
    if (how == BY_TIME)
        EfctBasicMoveByTime(mover, &p, timeOrSpeed);
    else
        EfctBasicMoveByVel(mover, &p, timeOrSpeed);
}

// Operands from `a`: role (or side), the character number unless the point
// is a centre, then the time or speed.
int chara_move(EfctHeader* h, Point kind, How how, bool children) {
    // Centre kinds store no character number, so the time or speed directly follows the role or
    // side.
    const bool numbered = kind == DMG || kind == MAGIC_DMG;
    // A child move to a damage point reads child 1, role 2, number 3, time 4. A plain move to a
    // centre reads role 1, time 2.
    int a = children ? 2 : 1;
    Target t;
    t.kind = kind;
    t.role = EfctInstArg(h, a++).i;
    t.no = numbered ? EfctInstArg(h, a++).i : 0;
    const float v = EfctInstArg(h, a).f;
    // Without a magic control there is no point to find. The instruction is still passed, so the
    // script does not stall on it.
    if (!h->magicControl) return finish(h);
    if (children)
        EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { move_to(h, c, t, v, how); });
    else
        move_to(h, h, t, v, how);
    return finish(h);
}

// The child forms of the turns taken from a character need the magic
// control; each selected child takes the turn itself.
int child_rot(EfctHeader* h, int (*set)(EfctHeader*, int, int, int), bool node) {
    // `node` tells whether the instruction stores a null or bone number as operand 4; without it
    // that word is not read and 0 is handed on.
    const int role = EfctInstArg(h, 2).i;
    const int no = EfctInstArg(h, 3).i;
    const int nodeNo = node ? EfctInstArg(h, 4).i : 0;
    // The test is on the parent, before any child is visited.
    if (!h->magicControl) return finish(h);
    EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { set(c, role, no, nodeNo); });
    return finish(h);
}

// Drops the node number, so that the position turn fits the signature child_rot calls through.
int set_pos_rot(EfctHeader* h, int role, int no, int) { return EfctBasicSetRotForCharaPosRot(h, role, no); }

// A turn toward the character from the mover's own world position. When the
// character is not found the mover keeps its angles.
void turn_to(EfctHeader* emc, EfctHeader* mover, int role, int no, float time) {
    // The angles depend on where the mover stands, so children at different places get different
    // turns toward the same character.
    zuFVec p = {};
    zuFVec r = {};
    EfctBasicGetWorldPos(mover, &p);
    if (!EMCGetRotateGradToChara(emc, role, no, &p, &r)) return;
    EfctBasicRotateByTime(mover, &r, time);
}

}  // namespace

// The handlers below differ only in point kind, time or speed, and self or children; chara_move
// does the rest.
int EfctBasicInstMoveCharaDmgPos(EfctHeader* thisEfct) { return chara_move(thisEfct, DMG, BY_TIME, false); }
int EfctBasicInstMoveChildCharaDmgPos(EfctHeader* thisEfct) { return chara_move(thisEfct, DMG, BY_TIME, true); }
int EfctBasicInstMoveCharaDmgPosByVel(EfctHeader* thisEfct) { return chara_move(thisEfct, DMG, BY_VEL, false); }
int EfctBasicInstMoveChildCharaDmgPosByVel(EfctHeader* thisEfct) { return chara_move(thisEfct, DMG, BY_VEL, true); }
int EfctBasicInstMoveCharaCenterPos(EfctHeader* thisEfct) { return chara_move(thisEfct, CENTER, BY_TIME, false); }
int EfctBasicInstMoveChildCharaCenterPos(EfctHeader* thisEfct) { return chara_move(thisEfct, CENTER, BY_TIME, true); }
int EfctBasicInstMoveCharaCenterPosByVel(EfctHeader* thisEfct) { return chara_move(thisEfct, CENTER, BY_VEL, false); }
int EfctBasicInstMoveChildCharaCenterPosByVel(EfctHeader* thisEfct) {
    return chara_move(thisEfct, CENTER, BY_VEL, true);
}
int EfctBasicInstMoveCharaMagicDamagePos(EfctHeader* thisEfct) {
    return chara_move(thisEfct, MAGIC_DMG, BY_TIME, false);
}
int EfctBasicInstMoveChildCharaMagicDamagePos(EfctHeader* thisEfct) {
    return chara_move(thisEfct, MAGIC_DMG, BY_TIME, true);
}
int EfctBasicInstMoveCharaMagicDamagePosByVel(EfctHeader* thisEfct) {
    return chara_move(thisEfct, MAGIC_DMG, BY_VEL, false);
}
int EfctBasicInstMoveChildCharaMagicDamagePosByVel(EfctHeader* thisEfct) {
    return chara_move(thisEfct, MAGIC_DMG, BY_VEL, true);
}
// Operand 1 is a side here, 0 source or 1 target, and operand 2 is the time.
int EfctBasicInstMoveDamageCharaCenterPos(EfctHeader* thisEfct) {
    return chara_move(thisEfct, DAMAGED_CENTER, BY_TIME, false);
}
int EfctBasicInstMoveChildDamageCharaCenterPos(EfctHeader* thisEfct) {
    return chara_move(thisEfct, DAMAGED_CENTER, BY_TIME, true);
}

// The setter's result is not looked at: the script goes on whether or not the angles could be
// taken.
int EfctBasicInstGetCharaNullRot(EfctHeader* thisEfct) {
    EfctBasicSetRotForCharaNullRot(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                                   EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}
int EfctBasicInstChildGetCharaNullRot(EfctHeader* thisEfct) {
    return child_rot(thisEfct, EfctBasicSetRotForCharaNullRot, true);
}
int EfctBasicInstGetCharaBoneRot(EfctHeader* thisEfct) {
    EfctBasicSetRotForCharaBoneRot(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                                   EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}
int EfctBasicInstChildGetCharaBoneRot(EfctHeader* thisEfct) {
    return child_rot(thisEfct, EfctBasicSetRotForCharaBoneRot, true);
}
int EfctBasicInstGetCharaRot(EfctHeader* thisEfct) {
    EfctBasicSetRotForCharaPosRot(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i);
    return finish(thisEfct);
}
int EfctBasicInstChildGetCharaRot(EfctHeader* thisEfct) { return child_rot(thisEfct, set_pos_rot, false); }

int EfctBasicInstAttachCharaToSelf(EfctHeader* thisEfct) {
    EfctBasicAttachCharaToSelf(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                               EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}

// One carrier child, numbered by the operand's absolute value.
int EfctBasicInstAttachCharaToChild(EfctHeader* thisEfct) {
    // Widened before the sign is turned, because the lowest int has no positive counterpart in 32
    // bits.
    const long long n = EfctInstArg(thisEfct, 1).i;
    const long long no = n < 0 ? -n : n;
    // Operand -2 picks child 2, not all children as negative selectors do elsewhere. The bound is
    // checked before the cast, so a number at or past childNums gives no carrier and nothing is
    // attached.
    EfctHeader* c = no < thisEfct->core.childNums ? EfctBasicGetChildByNo(thisEfct, static_cast<int>(no)) : nullptr;
    if (c)
        EfctBasicAttachCharaToSelf(c, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).i,
                                   EfctInstArg(thisEfct, 4).i);
    return finish(thisEfct);
}

// Operands 3 and 4 are floats, unlike the integer third operand of the attach instructions; the
// last argument is fixed at 0.
int EfctBasicInstGrubCharaPos(EfctHeader* thisEfct) {
    EfctBasicAttachGrubAttach(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                              EfctInstArg(thisEfct, 3).f, EfctInstArg(thisEfct, 4).f, 0);
    return finish(thisEfct);
}

// Without a magic control the turn is skipped and the script goes on.
int EfctBasicInstRotateToChara(EfctHeader* thisEfct) {
    if (EfctHeader* emc = thisEfct->magicControl)
        turn_to(emc, thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}

// Operands and magic control are taken once from the parent; only the starting position is read
// per child, in turn_to.
int EfctBasicInstRotateChildToChara(EfctHeader* thisEfct) {
    EfctHeader* emc = thisEfct->magicControl;
    if (!emc) return finish(thisEfct);
    const int role = EfctInstArg(thisEfct, 2).i;
    const int no = EfctInstArg(thisEfct, 3).i;
    const float time = EfctInstArg(thisEfct, 4).f;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { turn_to(emc, c, role, no, time); });
    return finish(thisEfct);
}

int EfctBasicInstAttachRideCharaToSelf(EfctHeader* thisEfct) {
    EfctBasicAttachRideCharaToSelf(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                                   EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}
