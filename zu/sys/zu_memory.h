// Engine heap: 128-byte-aligned blocks tracked in one list so that a soft
// reset can free everything at once, with an allocation-mark stack.
#pragma once
#include "zu/zu_types.h"

void* zuMalloc(int size);
void* zuCalloc(int number, int size);
// zuCalloc for a caller that can do without: null when the heap cannot
// give the block, where zuCalloc halts.
void* zuCallocOrNull(int number, int size);
char* zuStrdup(const char* p);
void zuFree(void* ptr);
// The size asked for a live block, or -1 for a pointer that is no live block.
int zuMemBlockSize(const void* ptr);
void zuFreeAll();
void zuInitHeap();

int zuMemMark();
void zuMemSetMark(int mark);
int zuMemMarkLevel();
void zuMemSetMarkLevel(int level);
void zuMemPushMark(int mark);
void zuMemPopMark();

[[noreturn]] void zuMemPrint();
void zuMemPrintMark(int mark);
int zuMemCheckMark(int mark);
// Frees every live block allocated under the mark.
void zuMemFreeMark(int mark);
void zuMemDebug();
void zuMemDebug2();
void zuMemDebug3();
void zuMemCheck();

// Counters of the heap work, for diagnostics and tests.
int zuMemBlockCount();   // live blocks
int zuMemTaken();        // bytes the live blocks take, headers and rounding included
int zuMemFootprint(int size);  // bytes a block of `size` takes
// Which allocation the live block holding `p` is (the same block always
// answers the same, a block made later at the same place another); 0 when
// `p` lies in no live block. Constant time for a block's start; any other
// pointer walks the blocks.
u32 zuMemBlockSerial(const void* p);
// The start of the live block holding `p` (what the allocation answered);
// null when `p` lies in no live block. Walks the blocks as above.
void* zuMemBlockStart(const void* p);
// A budget blocks are charged to: while a charge scope is open, every block
// taken is first charged by its footprint (charge answers 0 to refuse it),
// and a block refused, by the budget or the heap, is answered null, never a
// halt, by every allocation; a block so charged refunds its footprint when
// it is freed, in a scope or not. Scopes nest; one budget at a time. A
// scope is the EE thread's that opened it: blocks other threads take while
// it is switched out, and blocks interrupt handlers take, are not charged.
struct ZuMemBudget {
    int (*charge)(int bytes);
    void (*refund)(int bytes);
};
void zuMemOpenCharge(const ZuMemBudget* budget);
void zuMemCloseCharge();
int zuMemChargeDepth();     // scopes the calling thread holds open
// A window inside the scopes for blocks that are not the budget's: while the
// calling thread holds a suspension open, its blocks are taken as outside
// any scope (uncharged, and exhaustion halts unless the caller asked for
// null), also in scopes opened within it. Suspend and Resume pair up and
// nest; a block charged before still refunds when it is freed inside.
void zuMemSuspendCharge();
void zuMemResumeCharge();
u32 zuMemChargeCount();     // blocks charged since program load
// Blocks taken uncharged since program load (no scope open for the taker,
// or taken by the budget's own calls; a suspension's blocks are not counted):
// over a call that should take only charged blocks, it must not move.
u32 zuMemUnchargedCount();
// For tests: the n-th block charged from now on (1 the next) is refused as
// the budget would refuse it, and with andOn every one after it too, as a
// full budget refuses them; 0 refuses none.
void zuMemRefuseCharge(u32 n, bool andOn = false);
int zuMemSize();         // sum of requested sizes of live blocks
int zuMemMaxSize();      // highest value the sum has reached since program load
