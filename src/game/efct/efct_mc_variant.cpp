/*
 * Registers four effect types that are magic controls with small changes. An attach call copies
 * the magic control's operations into a file-level struct, swaps in the type's create function and
 * instruction table, and registers the result with a file prefix. Creation then runs the magic
 * control's own and rewrites the id. Enchant scripts and outside code talk through the bits of
 * commonFlg: a caller raises the emblem start bit for a waiting instruction, and the script raises
 * bits such as the emblem's end for callers to poll.
 */
#include "src/game/efct/efct_mc_variant.h"

#include <cstring>

#include "src/game/efct/efct_mc_inst.h"

namespace {

// With the variant base at 0xC000 this is 0xC009 - 0xC000 = 9, the length of enchantOwn; the
// special attack's count is 4.
constexpr int ENCHANT_OWN_NUMS = EFCT_MENCHANT_INST_END - EFCT_INST_VARIANT_BASE;
constexpr int SPATTACK_OWN_NUMS = EFCT_SPATTACK_INST_END - EFCT_INST_VARIANT_BASE;

EfctBasicFunc enchantFunc, eventFunc, specialAttackFunc, monsterPartsFunc;
EfctFunc enchantTable[EFCT_MAGIC_CONTROL_INST_NUMS + ENCHANT_OWN_NUMS];
EfctFunc eventTable[EFCT_MAGIC_CONTROL_INST_NUMS];
EfctFunc specialAttackTable[EFCT_MAGIC_CONTROL_INST_NUMS + SPATTACK_OWN_NUMS];

// The cast relies on the instance having been made by EfctMagicControlCreate, as the create
// functions below do. The result is a reference so that callers can set bits through it.
u16& common_flg(EfctHeader* header) { return reinterpret_cast<EfctMagicControl*>(header)->commonFlg; }

// Moves to the next instruction and waits for the next frame.
int advance(EfctHeader* header) {
    EfctInstFinish(&header->core);
    return EFCT_RET_CONT;
}

// Both outcomes return EFCT_RET_CONT; what differs is whether the script has moved on. The bit is
// not cleared, so a later wait on it passes at once.
int wait_flag(EfctHeader* header, u16 bit) { return (common_flg(header) & bit) ? advance(header) : EFCT_RET_CONT; }

int wait_start_enchant(EfctHeader* h) { return wait_flag(h, EFCT_MENCHANT_FLG_ENCHANT_OK); }
// The run that sees the start bit just raises EFCT_FLG_WAIT; the next run lowers it and advances.
// It must be lowered before leaving, because start_mattack_after_wait takes the same flag as the
// sign of its own second run.
int wait_start_emblem(EfctHeader* h) {
    if (h->core.flg & EFCT_FLG_WAIT) {
        h->core.flg &= ~EFCT_FLG_WAIT;
        return advance(h);
    }
    if (common_flg(h) & EFCT_MENCHANT_FLG_EMBLEM_START) h->core.flg |= EFCT_FLG_WAIT;
    return EFCT_RET_CONT;
}
int end_emblem(EfctHeader* h) {
    common_flg(h) |= EFCT_MENCHANT_FLG_EMBLEM_END;
    return advance(h);
}
int end_enchant(EfctHeader* h) {
    common_flg(h) |= EFCT_MENCHANT_FLG_ENCHANT_END;
    return advance(h);
}
// Hands back the result of EfctInstFinish, where the two end instructions above give EFCT_RET_CONT
// and so yield the frame.
int start_enchant_ok(EfctHeader* h) {
    common_flg(h) |= EFCT_MENCHANT_FLG_ENCHANT_OK;
    return EfctInstFinish(&h->core);
}
// Delays the script by one run: the first raises the flag and stays, the second lowers it and
// finishes.
int start_mattack_after_wait(EfctHeader* h) {
    if (h->core.flg & EFCT_FLG_WAIT) {
        h->core.flg &= ~EFCT_FLG_WAIT;
        return EfctInstFinish(&h->core);
    }
    h->core.flg |= EFCT_FLG_WAIT;
    return EFCT_RET_CONT;
}
int wait_start_magic(EfctHeader* h) { return wait_flag(h, EFCT_MENCHANT_FLG_MAGIC_OK); }

// Entry n serves id 0xC000 + n, so the order must follow the enum: EFCT_MENCHANT_START_ENCHANT_OK
// is 0xC005, entry 5 here and slot 88 + 5 = 93 in the built table.
constexpr EfctFunc enchantOwn[ENCHANT_OWN_NUMS] = {
    nullptr,        wait_start_enchant,       wait_start_emblem, end_emblem, end_enchant, start_enchant_ok,
    start_mattack_after_wait, wait_start_magic, nullptr,
};
constexpr EfctFunc specialAttackOwn[SPATTACK_OWN_NUMS] = {nullptr, advance, advance, advance};

// The magic control's table with `own` after its 88 instructions.
void build_table(EfctFunc* table, const EfctFunc* own, int ownNums) {
    std::memcpy(table, EfctMagicControlGetEMCFuncTable(), sizeof(EfctFunc) * EFCT_MAGIC_CONTROL_INST_NUMS);
    for (int i = 0; i < ownNums; i++) table[EFCT_MAGIC_CONTROL_INST_NUMS + i] = own[i];
}

// The id is replaced after creation, since EfctMagicControlCreate knows nothing of the variant; a
// failed creation passes through as null.
EfctHeader* create_as(void* initData, int id) {
    EfctHeader* h = EfctMagicControlCreate(initData);
    if (h) h->core.id = static_cast<u16>(id);
    return h;
}

// The struct f is a file-level object, so the address given to the registry outlives this call. A
// null table gets a count of 0 whatever tableNums says.
int attach(EfctBasicFunc& f, int id, const char* prefix, EfctHeader* (*create)(void*), const EfctFunc* table,
           int tableNums) {
    f = *EfctMagicControlGetBasicFunc();
    f.createFunc = create;
    f.funcTable = table;
    f.funcTableNums = table ? tableNums : 0;
    EfctControlWorkSetFuncTable(id, &f);
    EfctControlWorkSetFilePrefix(id, prefix);
    return 1;
}

}  // namespace

int EfctMagicEnchantAttachECW() {
    return attach(enchantFunc, EFCT_TYPE_MAGIC_ENCHANT, "encntm", EfctMagicEnchantCreate,
                  EfctMagicEnchantGetFuncTable(), EFCT_MAGIC_CONTROL_INST_NUMS + ENCHANT_OWN_NUMS);
}

int EfctEventAttachECW() {
    return attach(eventFunc, EFCT_TYPE_EVENT, "evefct", EfctEventCreate, EfctEventGetFuncTable(),
                  EFCT_MAGIC_CONTROL_INST_NUMS);
}

int EfctSpecialAttackAttachECW() {
    return attach(specialAttackFunc, EFCT_TYPE_SPECIAL_ATTACK, "spa0", EfctSpecialAttackCreate,
                  EfctSpecialAttackGetFuncTable(), EFCT_MAGIC_CONTROL_INST_NUMS + SPATTACK_OWN_NUMS);
}

int EfctMonsterPartsAttachECW() {
    attach(monsterPartsFunc, EFCT_TYPE_MONSTER_PARTS, "mnstr", EfctMonsterPartsCreate,
           EfctMonsterPartsGetFuncTable(), 0);
    // These replace the entries attach copied from the magic control; the update and destroy
    // wrappers forward to it unchanged, while the stop entry is emptied.
    monsterPartsFunc.updateFunc = EfctMonsterPartsUpdate;
    monsterPartsFunc.destroyFunc = EfctMonsterPartsDestroy;
    monsterPartsFunc.stopFunc = nullptr;
    return 1;
}

EfctHeader* EfctMagicEnchantCreate(void* initData) { return create_as(initData, EFCT_TYPE_MAGIC_ENCHANT); }
EfctHeader* EfctEventCreate(void* initData) { return create_as(initData, EFCT_TYPE_EVENT); }
EfctHeader* EfctSpecialAttackCreate(void* initData) { return create_as(initData, EFCT_TYPE_SPECIAL_ATTACK); }
EfctHeader* EfctMonsterPartsCreate(void* initData) { return create_as(initData, EFCT_TYPE_MONSTER_PARTS); }
int EfctMonsterPartsUpdate(EfctHeader* header, float realTime) { return EfctMagicControlUpdate(header, realTime); }
int EfctMonsterPartsDestroy(EfctHeader* header) { return EfctMagicControlDestroy(header); }

// Refills the shared static array on each call and returns that same array, so callers must not
// free it.
const EfctFunc* EfctMagicEnchantGetFuncTable() {
    build_table(enchantTable, enchantOwn, ENCHANT_OWN_NUMS);
    return enchantTable;
}
const EfctFunc* EfctEventGetFuncTable() {
    // A count of 0 keeps build_table from reading the null list.
    build_table(eventTable, nullptr, 0);
    return eventTable;
}
const EfctFunc* EfctSpecialAttackGetFuncTable() {
    build_table(specialAttackTable, specialAttackOwn, SPATTACK_OWN_NUMS);
    return specialAttackTable;
}
const EfctFunc* EfctMonsterPartsGetFuncTable() { return nullptr; }

int EfctMagicEnchantCheckMagicStartTiming(EfctHeader*) { return 1; }
int EfctMagicEnchantCheckEmblemStartTiming() { return 1; }

void EfctMagicEnchantStartEmblem(EfctHeader* header) {
    if (EfctMagicControlOf(header)) common_flg(header) |= EFCT_MENCHANT_FLG_EMBLEM_START;
}

// Polls without blocking: 0 means not yet, or that the header has no magic control behind it.
int EfctMagicEnchantWaitEmblemEnd(EfctHeader* header) {
    return EfctMagicControlOf(header) && (common_flg(header) & EFCT_MENCHANT_FLG_EMBLEM_END) ? 1 : 0;
}

// The bit tested is the one start_enchant_ok raises from the script.
int EfctMagicEnchantWaitEmblemStartOk(EfctHeader* header) {
    return EfctMagicControlOf(header) && (common_flg(header) & EFCT_MENCHANT_FLG_ENCHANT_OK) ? 1 : 0;
}

void EfctMagicEnchantSetCharaNo(EfctHeader* header, int charaNo) {
    if (EfctMagicControl* mc = EfctMagicControlOf(header)) mc->tmpNo = static_cast<u8>(charaNo);
}

int EfctMagicEnchantCheckMagicEndMotionTimingBySC(SubCharacter*) { return 0; }
