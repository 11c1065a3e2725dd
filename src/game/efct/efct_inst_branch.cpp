/*
 * Runs the script instructions that hold, branch or randomise a script. Waits return EFCT_RET_CONT
 * until their condition is met and then finish, while the others finish in one call, apart from a
 * taken jump. The go-next flag in the instance's core is the shared state: one script sets it on
 * itself or its children, and another waits for it to appear or to clear.
 */
#include "src/game/efct/efct_inst_branch.h"

#include <bitset>
#include <cmath>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_tree.h"
#include "src/sys/s_main.h"

namespace {

// Child numbers are bytes: a random range stops at the last of them.
constexpr int CHILD_NO_MAX = 255;

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

bool go_next(const EfctHeader* h) { return (h->core.flg & EFCT_FLG_GO_NEXT) != 0; }

void set_go_next(EfctHeader* h, int on) {
    if (on)
        h->core.flg |= EFCT_FLG_GO_NEXT;
    else
        h->core.flg &= ~EFCT_FLG_GO_NEXT;
}

}  // namespace

int EfctBasicInstWaitFrame(EfctHeader* thisEfct) {
    EfctHeaderCore& c = thisEfct->core;
    // The wait flag tells the first call from later ones. With operand 1 at 3, the first call
    // stores 3, the next two leave 2 and 1, and the fourth finishes. The count is cut to a byte,
    // so 256 becomes 0 and finishes at once.
    if (!(c.flg & EFCT_FLG_WAIT)) {
        const u8 n = static_cast<u8>(EfctInstArg(thisEfct, 1).i);
        if (!n) return finish(thisEfct);
        c.flg |= EFCT_FLG_WAIT;
        c.tmp = n;
        return EFCT_RET_CONT;
    }
    if (--c.tmp) return EFCT_RET_CONT;
    // Cleared so that the next frame wait loads its own count instead of going on with this one.
    c.flg &= ~EFCT_FLG_WAIT;
    return finish(thisEfct);
}

int EfctBasicInstWaitNullDist(EfctHeader* thisEfct) {
    EfctHeader* emc = thisEfct->magicControl;
    if (!emc) return finish(thisEfct);
    const int role = EfctInstArg(thisEfct, 1).i;
    const int no = EfctInstArg(thisEfct, 2).i;
    // A null that is not found stays at the origin.
    zuFVec a = {}, b = {};
    // Both nulls belong to the same character. If neither is found, the distance is 0 and a
    // threshold of zero or more ends the wait.
    EMCGetCharaNullPos(emc, role, no, EfctInstArg(thisEfct, 3).i, &a);
    EMCGetCharaNullPos(emc, role, no, EfctInstArg(thisEfct, 4).i, &b);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= EfctInstArg(thisEfct, 5).f) return finish(thisEfct);
    return EFCT_RET_CONT;
}

int EfctBasicInstWaitGoNextFlgOn(EfctHeader* thisEfct) {
    if (!go_next(thisEfct)) return EFCT_RET_CONT;
    // Taking the flag down here makes one set release one wait; the next wait needs a new set.
    set_go_next(thisEfct, 0);
    return finish(thisEfct);
}

int EfctBasicInstWaitGoNextFlgOff(EfctHeader* thisEfct) {
    // Only looks at the flag and leaves it unchanged.
    return go_next(thisEfct) ? EFCT_RET_CONT : finish(thisEfct);
}

int EfctBasicInstWaitChildGoNextFlgOn(EfctHeader* thisEfct) {
    const int child = EfctInstArg(thisEfct, 1).i;
    if (EfctInstAnyChild(thisEfct, child, [](const EfctHeader* c) { return !go_next(c); })) return EFCT_RET_CONT;
    // Consumed only once every selected child has it.
    EfctInstEachChild(thisEfct, child, [](EfctHeader* c) { set_go_next(c, 0); });
    return finish(thisEfct);
}

int EfctBasicInstWaitChildGoNextFlgOff(EfctHeader* thisEfct) {
    if (EfctInstAnyChild(thisEfct, EfctInstArg(thisEfct, 1).i, go_next)) return EFCT_RET_CONT;
    return finish(thisEfct);
}

int EfctBasicInstSetGoNextFlg(EfctHeader* thisEfct) {
    set_go_next(thisEfct, EfctInstArg(thisEfct, 1).i);
    return finish(thisEfct);
}

int EfctBasicInstSetChildGoNextFlgOff(EfctHeader* thisEfct) {
    // Operand 2 decides the new state, so a nonzero value turns the flag on despite the name.
    const int on = EfctInstArg(thisEfct, 2).i;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { set_go_next(c, on); });
    return finish(thisEfct);
}

int EfctBasicInstJumpBrunchTarget(EfctHeader* thisEfct) {
    // Any one bit of the mask counts as set. With mask 6 and only bit 2 on, set is true, so the
    // jump is taken when operand 2 is nonzero.
    const bool set = (thisEfct->core.flg & EfctInstArg(thisEfct, 1).flg) != 0;
    if (set != (EfctInstArg(thisEfct, 2).i != 0)) return finish(thisEfct);
    // The search leaves the script on the marker, or on its End or Loop when
    // the markers run out; either runs next, in this frame.
    EfctBasicJumpBrunchTarget(thisEfct, EfctInstArg(thisEfct, 3).i);
    // The search has already placed the script, so finish is not called on this path.
    return EFCT_RET_END;
}

int EfctBasicInstBrunchTarget(EfctHeader* thisEfct) { return finish(thisEfct); }

int EfctBasicInstSetFlagRandom(EfctHeader* thisEfct) {
    const u32 r = static_cast<u32>(Rand(EfctInstArg(thisEfct, 3).i));
    // The limit is inclusive: a draw of 30 against 30 passes. A draw above it leaves the flags as
    // they were and does not apply the opposite state.
    if (r <= EfctInstArg(thisEfct, 4).u_i) {
        const u32 mask = EfctInstArg(thisEfct, 1).flg;
        if (EfctInstArg(thisEfct, 2).i)
            thisEfct->core.flg |= mask;
        else
            thisEfct->core.flg &= ~mask;
    }
    return finish(thisEfct);
}

int EfctBasicInstSetRandomChildInst(EfctHeader* thisEfct) {
    const int childNums = thisEfct->core.childNums;
    if ((thisEfct->core.statusFlg & EFCT_STATUS_STOP_ALL_CHILD) || !childNums) return finish(thisEfct);
    int a = EfctInstArg(thisEfct, 1).i;
    int b = EfctInstArg(thisEfct, 2).i;
    // Both ends are held to 0 to 255 so that a drawn number stays a valid index into the bitset.
    a = a < 0 ? 0 : a > CHILD_NO_MAX ? CHILD_NO_MAX : a;
    b = b < 0 ? 0 : b > CHILD_NO_MAX ? CHILD_NO_MAX : b;
    // The operands may come in either order: 7 and 3 give lo 3 and range 5, covering 3 to 7.
    const int lo = a < b ? a : b;
    const int range = (a < b ? b - a : a - b) + 1;
    // A negative count starts nothing.
    int n = EfctInstArg(thisEfct, 3).i;
    if (n > childNums) n = childNums;
    if (n <= 0) return finish(thisEfct);
    std::bitset<CHILD_NO_MAX + 1> drawn;
    for (;;) {
        const int r = lo + Rand(range);
        // Marks distinct numbers, and repeats add nothing. This bounds the search when fewer
        // children are free than asked for: the loop gives up on a failed draw once the whole
        // range has been seen.
        drawn.set(static_cast<size_t>(r));
        EfctHeader* c = EfctBasicGetChildByNo(thisEfct, r);
        // A child whose script already runs is passed over and does not use up the count.
        if (c && !(c->core.flg & EFCT_FLG_INST)) {
            EfctBasicStartInst(c);
            if (--n == 0) break;
        } else if (static_cast<int>(drawn.count()) == range) {
            break;
        }
    }
    return finish(thisEfct);
}

int EfctBasicInstWaitAllChildInstEnd(EfctHeader* thisEfct) {
    return EfctBasicCheckAllChildInstEnd(thisEfct) ? finish(thisEfct) : EFCT_RET_CONT;
}
