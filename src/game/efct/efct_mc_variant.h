// The small variants of the magic control: enchant (the emblem of a rune
// chant), event, special attack and monster parts. Each copies the magic
// control's operations, replaces a few and appends its own instructions
// after the magic control's 88 (ids 0xC000 + n).
#pragma once
#include "src/game/efct/efct_magic_control.h"

constexpr int EFCT_TYPE_MAGIC_ENCHANT = 11;
constexpr int EFCT_TYPE_EVENT = 14;
constexpr int EFCT_TYPE_SPECIAL_ATTACK = 37;
constexpr int EFCT_TYPE_MONSTER_PARTS = 47;

// Enchant instances and monster-parts instances are plain magic controls.
typedef EfctMagicControl EfctMagicEnchant;
typedef EfctMagicControl EfctMonsterParts;

// Bits of an enchant's commonFlg.
enum : u16 {
    EFCT_MENCHANT_FLG_ENCHANT_OK = 0x01,   // enchant start allowed
    EFCT_MENCHANT_FLG_EMBLEM_START = 0x02,
    EFCT_MENCHANT_FLG_EMBLEM_END = 0x04,
    EFCT_MENCHANT_FLG_ENCHANT_END = 0x08,
    EFCT_MENCHANT_FLG_MAGIC_OK = 0x10,     // magic start allowed
};

// Own instructions, after the magic control's.
enum {
    EFCT_MENCHANT_DUMMY1 = 0xC000,
    EFCT_MENCHANT_WAIT_START_ENCHANT,
    EFCT_MENCHANT_WAIT_START_EMBLEM,
    EFCT_MENCHANT_END_EMBLEM,
    EFCT_MENCHANT_END_ENCHANT,
    EFCT_MENCHANT_START_ENCHANT_OK,
    EFCT_MENCHANT_START_MATTACK_AFTER_WAIT,
    EFCT_MENCHANT_WAIT_START_MAGIC,
    EFCT_MENCHANT_DUMMY,
    EFCT_MENCHANT_INST_END,
};
enum {
    EFCT_SPATTACK_DUMMY1 = 0xC000,
    EFCT_SPATTACK_KNGA_RUN,
    EFCT_SPATTACK_KNGA_RETURN,
    EFCT_SPATTACK_DUMMY,
    EFCT_SPATTACK_INST_END,
};
// The monster parts name these, but have no instruction table: scripts pass
// over them.
enum {
    EFCT_MONSTER_PARTS_ACTION_1 = 0xC001,
    EFCT_MONSTER_PARTS_ACTION_2,
    EFCT_MONSTER_PARTS_ACTION_3,
    EFCT_MONSTER_PARTS_ACTION_4,
    EFCT_MONSTER_PARTS_ACTION_5,
    EFCT_MONSTER_PARTS_ACTION_6,
    EFCT_MONSTER_PARTS_ACTION_7,
    EFCT_MONSTER_PARTS_ACTION_8,
    EFCT_MONSTER_PARTS_ACTION_9,
    EFCT_MONSTER_PARTS_ACTION_10,
    EFCT_MONSTER_PARTS_ACTION_11,
    EFCT_MONSTER_PARTS_ACTION_12,
    EFCT_MONSTER_PARTS_WAIT_1,
    EFCT_MONSTER_PARTS_WAIT_2,
    EFCT_MONSTER_PARTS_WAIT_3,
};
static_assert(EFCT_MONSTER_PARTS_WAIT_3 == 0xC00F);

int EfctMagicEnchantAttachECW();
int EfctEventAttachECW();
int EfctSpecialAttackAttachECW();
int EfctMonsterPartsAttachECW();

EfctHeader* EfctMagicEnchantCreate(void* initData);
EfctHeader* EfctEventCreate(void* initData);
EfctHeader* EfctSpecialAttackCreate(void* initData);
EfctHeader* EfctMonsterPartsCreate(void* initData);
int EfctMonsterPartsUpdate(EfctHeader* header, float realTime);
int EfctMonsterPartsDestroy(EfctHeader* header);

// Instruction tables (88 copied entries and the type's own); monster parts have none.
const EfctFunc* EfctMagicEnchantGetFuncTable();
const EfctFunc* EfctEventGetFuncTable();
const EfctFunc* EfctSpecialAttackGetFuncTable();
const EfctFunc* EfctMonsterPartsGetFuncTable();

// Enchant timing services.
int EfctMagicEnchantCheckMagicStartTiming(EfctHeader* header);
int EfctMagicEnchantCheckEmblemStartTiming();
void EfctMagicEnchantStartEmblem(EfctHeader* header);
// 1 once the emblem has ended (has been allowed to start).
int EfctMagicEnchantWaitEmblemEnd(EfctHeader* header);
int EfctMagicEnchantWaitEmblemStartOk(EfctHeader* header);
void EfctMagicEnchantSetCharaNo(EfctHeader* header, int charaNo);
int EfctMagicEnchantCheckMagicEndMotionTimingBySC(SubCharacter* sc);
