// Hit-mark data: which effect (an archive entry number) and which
// orientation rule a blow's mark takes, by mark type, by the attacker's
// character or monster and by its weapon type.
#pragma once

// Hit-mark types (the bashi_type of a blow).
enum {
    SLG_BASHI_TYPE_NONE = 0,
    SLG_BASHI_TYPE_NORMAL = 1,
    SLG_BASHI_TYPE_CRITICAL = 2,
    SLG_BASHI_TYPE_NORMAL2 = 3,
    SLG_BASHI_TYPE_FULL_GUARD = 4,
    SLG_BASHI_TYPE_PARING = 5,
    SLG_BASHI_TYPE_UMA = 6,
    SLG_BASHI_TYPE_BIRD = 7,
    SLG_BASHI_TYPE_UMA_CRITICAL = 8,
    SLG_BASHI_TYPE_BIRD_CRITICAL = 9,
    SLG_BASHI_TYPE_ADD_EFFECT = 10,       // 10 to 16
    SLG_BASHI_TYPE_ADD_EFFECT_END = 16,
    SLG_BASHI_TYPE_SHIELD_DEFENCE = 17,
    SLG_BASHI_TYPE_CRITICAL2 = 18,
    SLG_BASHI_TYPE_CRITICAL3 = 19,
    SLG_BASHI_TYPE_NARCY = 20,
    SLG_BASHI_TYPE_SPINING_SHIELD = 21,
    SLG_BASHI_TYPE_NONE2 = 22,
    SLG_BASHI_TYPE_STEAL = 23,
    SLG_BASHI_TYPE_STEAL_MISS = 24,
};

// Weapon types with a mark of their own.
constexpr int SLG_BASHI_WEAPON_TYPE_NUM = 17;

// The effect entry of a blow; 0 means no mark.
int SlgBashiMarkGetDataID(int charaID, int bashiType, int hit_count);
// The orientation rule 0 to 6 of a blow.
int SlgBashiMarkGetRotateType(int charaID, int bashiType, int hit_count);

// By the attacker: characters (through the effective weapon type of the
// blow, slgCharaWType) and monsters (through their kind). The monster
// entry functions take turns through two counters that run across attacks
// and battles.
int slgCharaWType(int charaID, int count);
int charaBashiTypeGetDarID(int charaID, int count);
int charaCriticalBashiTypeGetDarID(int charaID, int count);
int charaBashiRotateTypeGet(int charaID, int count);
int charaCriticalBashiRotateTypeGet(int charaID, int count);
int monsterBashiTypeGetDarID(int charaID, int count);
int monsterCriticalBashiTypeGetDarID(int charaID, int count);
int monsterBashiRotateTypeGet(int charaID, int count);
int monsterCriticalBashiRotateTypeGet(int charaID, int count);
