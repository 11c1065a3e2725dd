/*
 * Runs the control side of effect scripts: waits, flags, loops, child scripts and forced updates.
 * A handler that is done calls finish to move to the next instruction; one that is not returns
 * EFCT_RET_CONT with the current instruction unchanged, so the same handler is called again later.
 * Progress between calls lives in the instance's core: the wait latch with its timer, one loop
 * return point and one loop counter. The operand helpers read relative to currentTag, so they must
 * be used before finish.
 */
#include "src/game/efct/efct_inst_flow.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_tree.h"
#include "src/sys/s_main.h"

namespace {

// Advances currentTag, after which EfctInstArg would read the next instruction's words.
int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// The shared wait latch: the first call starts a wait of `seconds` and
// yields; later calls add the step until the time is reached.
int wait_seconds(EfctHeader* h, float seconds) {
    // `seconds` counts only on the call that sets the latch. With a wait of 0.1 and steps of 0.04
    // the timer reads 0, 0.04, 0.08, then 0.12, and the fourth call finishes. Even a wait of 0
    // yields once.
    EfctHeaderCore& c = h->core;
    if (!(c.flg & EFCT_FLG_WAIT)) {
        c.flg |= EFCT_FLG_WAIT;
        c.waitTime = seconds;
        c.waitTimer = 0.0f;
        return EFCT_RET_CONT;
    }
    c.waitTimer += c.realTime;
    if (c.waitTimer < c.waitTime) return EFCT_RET_CONT;
    // The latch must be cleared before moving on, or the next wait would take itself for already
    // started.
    c.flg &= ~EFCT_FLG_WAIT;
    return finish(h);
}

// With a mode, one set bit of the mask is enough; with mode 0, all its bits must be clear. For
// mask 0x6 and flags 0x2, mode 1 is met and mode 0 is not.
bool flag_met(u32 flg, u32 mask, int mode) { return mode ? (flg & mask) != 0 : (flg & mask) == 0; }

// The mask works on the same word that holds the wait, loop and end bits.
void set_flag(EfctHeader* h, u32 mask, int mode) {
    if (mode)
        h->core.flg |= mask;
    else
        h->core.flg &= ~mask;
}

// Back to the first instruction of the open loop's body.
int loop_back(EfctHeader* h) {
    // Tag, number and index describe one position and are restored together. The loop flag stays
    // set, so the next loop end can jump again, and yielding limits a loop to one pass per turn.
    EfctHeaderCore& c = h->core;
    c.currentTag = c.returnTag;
    c.currentInstNo = c.returnInstNo;
    c.currentInstIndexNo = c.returnInstIndexNo;
    return EFCT_RET_CONT;
}

// Only the upper side is limited: 5000 becomes 3600, while a negative count passes unchanged.
int capped_repeat(int n) { return n < EFCT_INST_REPEAT_MAX ? n : EFCT_INST_REPEAT_MAX; }

// interval + spread × (1 − 2r), r in [0, 1).
float random_interval(float interval, float spread) {
    // For interval 0.5 and spread 0.2 the result runs from 0.7 at r = 0 down to just above 0.3.
    const float r = static_cast<float>(Rand(0xFFFFFF)) * (1.0f / 16777216.0f);
    return interval + spread * (1.0f - 2.0f * r);
}

}  // namespace

// Word 0 is the instruction itself, which is why operands count from 1.
const EfctTag& EfctInstArg(const EfctHeader* thisEfct, int n) { return thisEfct->core.currentTag[n]; }

bool EfctInstHasArgs(const EfctHeader* thisEfct, int n) { return thisEfct->core.currentTag->inst.dataNums >= n; }

zuFVec EfctInstArgVec(const EfctHeader* thisEfct, int n, float w) {
    const EfctTag* t = thisEfct->core.currentTag;
    return zuFVec{t[n].f, t[n + 1].f, t[n + 2].f, w};
}

// Without children, "all" gives 0 to -1, so a loop over the range runs zero times. A single number
// is not checked against childNums here.
void EfctInstChildRange(const EfctHeader* thisEfct, int child, int* first, int* last) {
    if (child >= 0) {
        *first = *last = child;
    } else {
        *first = 0;
        *last = thisEfct->core.childNums - 1;
    }
}

int EfctBasicInstEnd(EfctHeader* thisEfct) {
    EfctBasicStopInst(thisEfct);
    return EFCT_RET_CONT;
}

// No finish here, since that would step past the first instruction. Yielding keeps an endlessly
// repeating script to one pass per turn.
int EfctBasicInstLoop(EfctHeader* thisEfct) {
    thisEfct->core.currentTag = thisEfct->core.currentTagTable;
    return EFCT_RET_CONT;
}

int EfctBasicInstWaitTime(EfctHeader* thisEfct) { return wait_seconds(thisEfct, EfctInstArg(thisEfct, 1).f); }

int EfctBasicInstWaitRandomTime(EfctHeader* thisEfct) {
    float seconds = EfctInstArg(thisEfct, 1).f;
    const float spread = EfctInstArg(thisEfct, 2).f;
    // Drawn once, when the wait begins.
    if (!(thisEfct->core.flg & EFCT_FLG_WAIT) && spread > 0.0f) seconds += RandF(spread);
    // Later calls pass the bare base time, which does no harm because the latch keeps the drawn
    // one.
    return wait_seconds(thisEfct, seconds);
}

int EfctBasicInstSetFlag(EfctHeader* thisEfct) {
    set_flag(thisEfct, EfctInstArg(thisEfct, 1).flg, EfctInstArg(thisEfct, 2).i);
    return finish(thisEfct);
}

// Needs no latch: the instruction stays current and the flags are tested afresh on each call.
int EfctBasicInstWaitFlag(EfctHeader* thisEfct) {
    if (!flag_met(thisEfct->core.flg, EfctInstArg(thisEfct, 1).flg, EfctInstArg(thisEfct, 2).i)) return EFCT_RET_CONT;
    return finish(thisEfct);
}

int EfctBasicInstStart(EfctHeader* thisEfct) {
    EfctBasicStart(thisEfct);
    return finish(thisEfct);
}

int EfctBasicInstStop(EfctHeader* thisEfct) {
    EfctBasicStop(thisEfct);
    return finish(thisEfct);
}

int EfctBasicInstSetChildFlag(EfctHeader* thisEfct) {
    const u32 mask = EfctInstArg(thisEfct, 2).flg;
    const int mode = EfctInstArg(thisEfct, 3).i;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { set_flag(c, mask, mode); });
    return finish(thisEfct);
}

// Holds while one selected child still fails the test. Children that are not found do not count,
// so an empty selection finishes at once.
int EfctBasicInstWaitChildFlag(EfctHeader* thisEfct) {
    const u32 mask = EfctInstArg(thisEfct, 2).flg;
    const int mode = EfctInstArg(thisEfct, 3).i;
    const auto unmet = [&](const EfctHeader* c) { return !flag_met(c->core.flg, mask, mode); };
    if (EfctInstAnyChild(thisEfct, EfctInstArg(thisEfct, 1).i, unmet)) return EFCT_RET_CONT;
    return finish(thisEfct);
}

// The instruction still has to be passed, or the script would stay on it.
int EfctBasicInstStartChild(EfctHeader* thisEfct) { return finish(thisEfct); }

int EfctBasicInstStopChild(EfctHeader* thisEfct) {
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, EfctBasicStop);
    return finish(thisEfct);
}

// While the instance has its children stopped, the instruction is passed without starting
// anything.
int EfctBasicInstSetChildInst(EfctHeader* thisEfct) {
    if (!(thisEfct->core.statusFlg & EFCT_STATUS_STOP_ALL_CHILD)) {
        const int entry = EfctInstArg(thisEfct, 2).i;
        EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i,
                          [&](EfctHeader* c) { EfctBasicSetInstByNo(c, entry); });
    }
    return finish(thisEfct);
}

// A child that no longer exists counts as ended.
int EfctBasicInstWaitChildInstEnd(EfctHeader* thisEfct) {
    const auto running = [](const EfctHeader* c) { return (c->core.flg & EFCT_FLG_INST) != 0; };
    if (EfctInstAnyChild(thisEfct, EfctInstArg(thisEfct, 1).i, running)) return EFCT_RET_CONT;
    return finish(thisEfct);
}

int EfctBasicInstSetInitData(EfctHeader* thisEfct) {
    EfctBasicSetInitDataByNo(thisEfct, EfctInstArg(thisEfct, 1).i);
    return finish(thisEfct);
}

// finish comes first, so the saved position is the body and not this instruction. There is one
// return point per instance: opening another loop replaces it.
int EfctBasicInstLoopStart(EfctHeader* thisEfct) {
    finish(thisEfct);
    EfctHeaderCore& c = thisEfct->core;
    c.flg |= EFCT_FLG_LOOP;
    c.returnTag = c.currentTag;
    c.returnInstNo = c.currentInstNo;
    c.returnInstIndexNo = c.currentInstIndexNo;
    return EFCT_RET_END;
}

// Repeats without limit for as long as the loop flag is set; with no open loop it just goes on.
int EfctBasicInstLoopEnd(EfctHeader* thisEfct) {
    if (thisEfct->core.flg & EFCT_FLG_LOOP) return loop_back(thisEfct);
    finish(thisEfct);
    return EFCT_RET_CONT;
}

// The operand counts repeats after the first pass: with 3, the count goes 3, 2, 1, 0 at successive
// arrivals and the body runs four times. With 0 it runs once.
int EfctBasicInstLoopWhileConut(EfctHeader* thisEfct) {
    EfctHeaderCore& c = thisEfct->core;
    const bool open = (c.flg & EFCT_FLG_LOOP) != 0;
    if (!(c.flg & EFCT_FLG_LOOP_COUNT)) {
        const int n = EfctInstArg(thisEfct, 1).i;
        if (n) {
            c.flg |= EFCT_FLG_LOOP_COUNT;
            c.count = static_cast<u8>(n);
            if (open) return loop_back(thisEfct);
        }
    } else {
        c.count--;
        if (c.count && open) return loop_back(thisEfct);
    }
    // Both flags go together, so a later loop starts with a fresh count.
    c.flg &= ~(EFCT_FLG_LOOP | EFCT_FLG_LOOP_COUNT);
    finish(thisEfct);
    return EFCT_RET_CONT;
}

// Velocity moves are timed against this clock, so changing it also shifts when waits on them end.
int EfctBasicInstSetTime(EfctHeader* thisEfct) {
    thisEfct->core.time = EfctInstArg(thisEfct, 1).f;
    return finish(thisEfct);
}

int EfctBasicInstPrepareWarp(EfctHeader* thisEfct) {
    EfctBasicPrepareWarp(thisEfct);
    return finish(thisEfct);
}

int EfctBasicInstWarp(EfctHeader* thisEfct) {
    EfctBasicWarp(thisEfct);
    return finish(thisEfct);
}

int EfctBasicInstUpdateFuncExec(EfctHeader* thisEfct) {
    EfctBasicUpdateFunc(thisEfct, EfctInstArg(thisEfct, 1).f, capped_repeat(EfctInstArg(thisEfct, 2).i), 0);
    return finish(thisEfct);
}

int EfctBasicInstUpdateFuncExecChild(EfctHeader* thisEfct) {
    if (!(thisEfct->core.statusFlg & EFCT_STATUS_STOP_ALL_CHILD)) {
        const float step = EfctInstArg(thisEfct, 2).f;
        const int repeat = capped_repeat(EfctInstArg(thisEfct, 3).i);
        EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i,
                          [&](EfctHeader* c) { EfctBasicUpdateFunc(c, step, repeat, 1); });
    }
    return finish(thisEfct);
}

// Unlike the two child instructions above that test it, this one does not look at the
// stop-all-children status.
int EfctBasicInstUpdateChild(EfctHeader* thisEfct) {
    const float step = EfctInstArg(thisEfct, 2).f;
    const int count = capped_repeat(EfctInstArg(thisEfct, 3).i);
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i,
                      [&](EfctHeader* c) { EfctBasicUpdateNums(c, step, count); });
    return finish(thisEfct);
}

// Starts the children's scripts one after another. With three children, interval 0.5 and spread 0
// they start at about 0.5, 1.0 and 1.5. The wait latch marks the sequence as running and `tmp`
// holds the next child's number.
int EfctBasicInstSetInstAllChild(EfctHeader* thisEfct) {
    EfctHeaderCore& c = thisEfct->core;
    const float interval = EfctInstArg(thisEfct, 1).f;
    const float spread = EfctInstArg(thisEfct, 2).f;
    if (!(c.flg & EFCT_FLG_WAIT)) {
        if (!c.childNums) return finish(thisEfct);
        c.flg |= EFCT_FLG_WAIT;
        c.tmp = 0;
        c.waitTimer = 0.0f;
        c.waitTime = random_interval(interval, spread);
        return EFCT_RET_CONT;
    }
    c.waitTimer += c.realTime;
    if (c.waitTimer < c.waitTime) return EFCT_RET_CONT;
    // A child that is not found ends the whole sequence, as the test for a next child below also
    // needs it.
    EfctHeader* child = EfctBasicGetChildByNo(thisEfct, c.tmp);
    if (child && !(c.statusFlg & EFCT_STATUS_STOP_ALL_CHILD)) EfctBasicSetInstByNo(child, EfctInstArg(thisEfct, 3).i);
    if (child && c.tmp + 1 < c.childNums) {
        c.tmp++;
        // The timer restarts from 0, so a long step starts at most one child and its excess is
        // dropped.
        c.waitTimer = 0.0f;
        c.waitTime = random_interval(interval, spread);
        return EFCT_RET_CONT;
    }
    c.flg &= ~EFCT_FLG_WAIT;
    return finish(thisEfct);
}

// Moves past the instruction but yields, so nothing after it runs in the same turn as the flag is
// set.
int EfctBasicInstSetEndFlg(EfctHeader* thisEfct) {
    thisEfct->core.flg |= EFCT_FLG_END;
    finish(thisEfct);
    return EFCT_RET_CONT;
}
