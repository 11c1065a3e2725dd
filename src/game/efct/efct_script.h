// The effect script machine and the per-frame update of instance trees. A
// script is a stream of 32-bit words: an instruction head (operand count in
// the low half, instruction id in the high half) followed by its operands.
// Each frame an instance's script steps until an instruction waits; then the
// motion, the type's update and the drawing links follow.
#pragma once
#include "zu/zu_types.h"

struct EfctHeader;
struct EfctHeaderCore;
struct EfctBasicFunc;

struct EfctInst {
    u16 dataNums;   // operand words after the head
    u16 instID;
};

union EfctTag {
    int i;
    EfctInst inst;
    u32 u_i;
    float f;
    u32 flg;
    u32 i_bool;
    EePtr32<void> p;
};
static_assert(sizeof(EfctTag) == 4);

// A handler: 0 the next instruction runs in the same frame, nonzero the
// script waits for the next frame.
typedef int (*EfctFunc)(EfctHeader* header);
enum { EFCT_RET_END = 0, EFCT_RET_CONT = 1 };

constexpr int EFCT_BASIC_INST_NUMS = 260;
// Type instruction ids; 0xC000 + n is entry 88 + n of the type's table.
constexpr u16 EFCT_INST_TYPE_BASE = 0x8000;
constexpr u16 EFCT_INST_VARIANT_BASE = 0xC000;
constexpr int EFCT_MAGIC_CONTROL_INST_NUMS = 88;
// Instructions one instance may run in one update before it is made to
// wait: a script that jumps back without waiting would otherwise hold the
// frame for ever.
constexpr int EFCT_INST_STEP_BUDGET = 4096;

enum {
    EFCT_INST_END = 0,
    EFCT_INST_LOOP = 1,
    EFCT_INST_WAIT_TIME = 2,
};

extern const EfctFunc efctBasicFuncTable[EFCT_BASIC_INST_NUMS];
// The operand words each basic instruction's handler reads; one written with
// fewer is skipped.
extern const u8 efctBasicInstDataNums[EFCT_BASIC_INST_NUMS];

// Moves the script past the current instruction and says so (EFCT_RET_END):
// what a handler that finishes returns, and what a skipped instruction does.
int EfctInstFinish(EfctHeaderCore* core);

// Instruction execution.
int EfctBasicDoInst(EfctHeader* header, const EfctBasicFunc* basicFunc);
void EfctBasicUpdateInst(EfctHeader* header, const EfctBasicFunc* basicFunc);
void EfctHeaderCoreUpdateInst(EfctHeaderCore* headerCore, const EfctBasicFunc* basicFunc, float realTime);
void EfctBasicInstExec(EfctHeader* header);

// Script selection.
int EfctHeaderCoreSetInst(EfctHeaderCore* headerCore, EfctTag* tagTable);
int EfctBasicSetInst(EfctHeader* header, EfctTag* tagTable);
int EfctBasicSetInstByNo(EfctHeader* header, int no);
int EfctBasicStartInst(EfctHeader* header);
int EfctBasicStopInst(EfctHeader* header);
EfctTag* EfctBasicGetInstTag(EfctHeader* header, int diff);
EePtr32<EfctTag>* EfctBasicSetInstTagArray(EfctHeader* header, int indexNo, EfctTag* tag);
EePtr32<EfctTag>* EfctBasicGetInstTagArrayPointer(EfctHeader* header, int indexNo);

// Script words.
int EfctTagCopyTag(EfctTag* dest, const EfctTag* source, int instNo);
EfctTag* EfctTagGetInstByNo(EfctTag* tag, int instNo);
int EfctTagGetAllTagNums(const EfctTag* tag);
int EfctTagGetAllInstNums(const EfctTag* tag);

// Update.
int EfctBasicUpdate(EfctHeader* header, float realTime);
int EfctBasicUpdateMain(EfctHeader* header, float realTime, int addRender, EfctHeader** top, int render);
int EfctBasicUpdateMainWithoutRender(EfctHeader* header, float realTime);
int EfctBasicUpdateNums(EfctHeader* header, float realTime, int nums);
int EfctBasicUpdateFunc(EfctHeader* header, float updateTime, int loop, int instRun);
void EfctBasicUpdateSetUpRenderLink(EfctHeader* header, EfctHeader** top, int addRender, int render, int topFlg);

// Draw.
int EfctBasicRenderSelf(EfctHeader* header);
int EfctBasicRender(EfctHeader* header);
int EfctBasicRenderByPriority(EfctHeader* header);
int EfctBasicRenderByPriorityFromTop(EfctHeader* header);

// Priority chains.
EfctHeader* EfctBasicPrioritySortInsert(EfctHeader* top, EfctHeader* add);
EfctHeader* EfctBasicPrioritySortChild(EfctHeader* header);
void EfctBasicClearPriorityLink(EfctHeader* header);
void EfctBasicDelPriorityLink(EfctHeader* header);
void EfctBasicDelUpdateLink(EfctHeader* header);
