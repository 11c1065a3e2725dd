// Archive entry numbers of the effect data headers, 2D animations, textures,
// models and icons the effect types and the battle's effects load, keyed by
// what the game side knows. Every lookup is a pure table read; keys outside
// a table give its fallback (0 = no data, unless said otherwise). The
// punishment flag's reader, EfctCheckPunishNoDamage, is efct_basic's.
#pragma once
#include "zu/zu_types.h"

// Enchant effects, by the enchant type of a magic.
enum EfctMagicEnchatnType {
    EFCT_MAGIC_NO_ENCHANT_EFCT = 0,
    EFCT_MAGIC_NORMAL_ENCHANT_EFCT = 1,
    EFCT_MAGIC_FIRE_ENCHANT_EFCT = 2,
    EFCT_MAGIC_WIND_ENCHANT_EFCT = 3,
    EFCT_MAGIC_EARTH_ENCHANT_EFCT = 4,
    EFCT_MAGIC_THUNDER_ENCHANT_EFCT = 5,
    EFCT_MAGIC_WATER_ENCHANT_EFCT = 6,
    EFCT_MAGIC_BLINK_ENCHANT_EFCT = 7,
    EFCT_MAGIC_SOUL_ENCHANT_EFCT = 8,
    EFCT_MAGIC_PUNISH_ENCHANT_EFCT = 9,
    EFCT_MAGIC_ITEM_ENCHANT_EFCT = 10,
    EFCT_MAGIC_SPECIAL_ATTACK_EFCT = 11,
    EFCT_MAGIC_UNISON_ATTACK_EFCT = 12,
    EFCT_MAGIC_UNISON_ATTACK_EFCT_NO_MOTION = 13,
    EFCT_MAGIC_UNISON_ATTACK_EFCT_NO_AFTER_WAIT = 14,
    EFCT_MAGIC_MOTION_ONLY_ENCHANT = 15,
    EFCT_MAGIC_HYBIRD_MAGIC_ENCHANT_EFCT = 16,
    EFCT_MAGIC_ALL_ATTACK_EFCT = 17,
    EFCT_MAGIC_UNISON_ATTACK_EFCT_1 = 18,
    EFCT_MAGIC_UNISON_ATTACK_EFCT_2 = 19,
    EFCT_MAGIC_UNISON_ATTACK_EFCT_3 = 20,
};
enum { EFCT_BTL_FOOT_TYPE_NOTHING = 0, EFCT_BTL_FOOT_TYPE_NORMAL = 1 };
enum { EFCT_BTL_FOOT_SIZE_SMALL = 0, EFCT_BTL_FOOT_SIZE_NORMAL = 1, EFCT_BTL_FOOT_SIZE_BIG = 2 };
enum {
    EFCT_CHARA_EFFECT_WARP1 = 0,
    EFCT_CHARA_EFFECT_WARP2 = 1,
    EFCT_CHARA_EFFECT_WARP1_RETURN = 2,
    EFCT_CHARA_EFFECT_WARP2_RETURN = 3,
    EFCT_CHARA_EFFECT_WARP3 = 4,
};
// The added effects' damage kinds.
enum efctAddEfctWorkParticleDamage {
    EFCT_ADD_EFCT_FIRE = 0,
    EFCT_ADD_EFCT_WIND = 1,
    EFCT_ADD_EFCT_EARTH = 2,
    EFCT_ADD_EFCT_THUNDER = 3,
    EFCT_ADD_EFCT_WATER = 4,
    EFCT_ADD_EFCT_POISON = 5,
};
enum {
    EFCT_ARROW_TYPE_ARROW = 0,
    EFCT_ARROW_TYPE_KNIFE = 1,
    EFCT_ARROW_TYPE_FSHD = 2,
    EFCT_ARROW_TYPE_PECK = 3,
    EFCT_ARROW_TYPE_SKBA = 4,
};
enum {
    EFCT_BASHI_MARK_MONSTER = 0,
    EFCT_BASHI_MARK_NORMAL = 1,
    EFCT_BASHI_MARK_ARCHERY = 2,
    EFCT_BASHI_MARK_HAMMER = 3,
    EFCT_BASHI_MARK_MONSTER_CRITICAL = 4,
    EFCT_BASHI_MARK_NORMAL_CRITICAL = 5,
    EFCT_BASHI_MARK_ARCHERY_CRITICAL = 6,
    EFCT_BASHI_MARK_HAMMER_CRITICAL = 7,
};

struct EfctBtlFootDarIDData {
    s32 darIDBySize[3];
};
struct slgStatusEfctIconData {
    u64 statusFlg;   // one unit status bit
    s32 darID;
};

// Fixed entries.
int EfctStatusEfctDataDarIDGet();
int EfctEnchantDataGetHeaderIdNums();
int EfctStatusEfctGetMagicNoEffectDataDarID();
int EfctStatusEfctGetAutoRecoverDataDarID();
int EfctStatusEfctGetDrainDataDarID();
int EfctCharaEffectNinjaAvoidGetEfctDarID();
int EfctArrowGetArrowInitDataDarID();
int EfctBucketGetDarID();
int EfctGetSlgCommonEfctDataTableDarID();
int EfctGetSlgDefectionEfct();
int EfctGetSystemGalreDarID();

// Keyed entries.
int EfctEnchantDataGetHeaderId(int no);
int EfctFootEfctGetDarID(u_int type, u_int size);
int EfctCharaEffectWarpGetEfctDarID(u_int warpType);
// The balloon's model and its textures 0 to 2, by the battle-mode option.
int EfctBalloonGetModelID();
int EfctBalloonGetTexID(int no);
int EfctCharaEffectMonsterDeadGetEfctDarID(int size);
const char* EfctCharaEffectMOnsterDeadGetEfctDarName(int kind);
int EfctEnchantGetEnchatIDByFSphere(int sphereNo);
int EfctSwordImageGetAtributeAnimeDarID(int atr, int level);
int EfctAddEffectGetInitDataDarID(int atr);
// Unknown types give the arrow's entry, unknown marks the normal mark's.
int EfctArrowGetBowInitDataDarID(int type);
int EfctBashiGetBashiMarkInitDataDarID(int armsType);
// The icon of exactly one status bit; 0 for none or several bits.
int EfctGetSlgStatusEfctIcon(u64 statusFlg);
int EfctGetSlgDeadEfct(int slgCharaSize);
