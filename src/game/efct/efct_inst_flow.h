// Basic script instructions for flow, flags, loops and children's scripts,
// and the operand and child-selection helpers every instruction family uses.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_script.h"
#include "zu/zu_vector.h"


// Operand n (from 1) of the current instruction.
const EfctTag& EfctInstArg(const EfctHeader* thisEfct, int n);
// Whether the current instruction stores at least n operand words. A type's
// own instruction stored with fewer is skipped (EfctInstFinish) without
// reading any, as the basic instructions are by their table: its missing
// operands would be the End word and what lies past the script.
bool EfctInstHasArgs(const EfctHeader* thisEfct, int n);
// Operands n, n + 1 and n + 2 as floats, with the given w.
zuFVec EfctInstArgVec(const EfctHeader* thisEfct, int n, float w);
// The child numbers a child operand selects: 0 or more that child, negative
// every child. *first > *last when there is none; a selected number may
// still find no child (missing or disabled).
void EfctInstChildRange(const EfctHeader* thisEfct, int child, int* first, int* last);
// f(child) for every existing child the child operand selects. All children
// are walked by the list, the next one read before the call: f may end a
// child's script and so destroy it, which renumbers the children after it.
template <typename F>
void EfctInstEachChild(EfctHeader* thisEfct, int child, F f) {
    if (child >= 0) {
        if (EfctHeader* c = EfctBasicGetChildByNo(thisEfct, child)) f(c);
        return;
    }
    EfctHeader* c = thisEfct->child;
    for (int n = thisEfct->core.childNums; c && n > 0; n--) {
        EfctHeader* next = c->next;
        if (!(c->core.statusFlg & EFCT_STATUS_DISABLE)) f(c);
        c = next;
    }
}
// Whether pred holds for some existing child the child operand selects.
template <typename P>
bool EfctInstAnyChild(EfctHeader* thisEfct, int child, P pred) {
    int first, last;
    EfctInstChildRange(thisEfct, child, &first, &last);
    for (int i = first; i <= last; i++) {
        const EfctHeader* c = EfctBasicGetChildByNo(thisEfct, i);
        if (c && pred(c)) return true;
    }
    return false;
}
// Repeat counts of the update instructions are capped at this many updates,
// so a stored count cannot hold the frame.
constexpr int EFCT_INST_REPEAT_MAX = 3600;

int EfctBasicInstEnd(EfctHeader* thisEfct);                  // 0: stops the script, yields
int EfctBasicInstLoop(EfctHeader* thisEfct);                 // 1: back to the first instruction, yields
int EfctBasicInstWaitTime(EfctHeader* thisEfct);             // 2
int EfctBasicInstSetFlag(EfctHeader* thisEfct);              // 3
int EfctBasicInstWaitFlag(EfctHeader* thisEfct);             // 4
int EfctBasicInstStart(EfctHeader* thisEfct);                // 5
int EfctBasicInstStop(EfctHeader* thisEfct);                 // 6
int EfctBasicInstSetChildFlag(EfctHeader* thisEfct);         // 7
int EfctBasicInstWaitChildFlag(EfctHeader* thisEfct);        // 8
int EfctBasicInstStartChild(EfctHeader* thisEfct);           // 9: no action
int EfctBasicInstStopChild(EfctHeader* thisEfct);            // 10
int EfctBasicInstSetChildInst(EfctHeader* thisEfct);         // 15
int EfctBasicInstWaitChildInstEnd(EfctHeader* thisEfct);     // 34
int EfctBasicInstSetInitData(EfctHeader* thisEfct);          // 50
int EfctBasicInstLoopStart(EfctHeader* thisEfct);            // 63
int EfctBasicInstLoopEnd(EfctHeader* thisEfct);              // 64
int EfctBasicInstLoopWhileConut(EfctHeader* thisEfct);       // 65
int EfctBasicInstSetTime(EfctHeader* thisEfct);              // 66
int EfctBasicInstPrepareWarp(EfctHeader* thisEfct);          // 67
int EfctBasicInstWarp(EfctHeader* thisEfct);                 // 68
int EfctBasicInstUpdateFuncExec(EfctHeader* thisEfct);       // 71
int EfctBasicInstUpdateFuncExecChild(EfctHeader* thisEfct);  // 79
int EfctBasicInstSetInstAllChild(EfctHeader* thisEfct);      // 87
int EfctBasicInstSetEndFlg(EfctHeader* thisEfct);            // 88
int EfctBasicInstUpdateChild(EfctHeader* thisEfct);          // 176
int EfctBasicInstWaitRandomTime(EfctHeader* thisEfct);       // 187
