/*
 * Keeps the records of a campaign and of the battle being fought. Lasting values (party slots,
 * potch, skill points, clear ranks) and the running battle's values (status bits, earnings, items,
 * totals) are read and written in place in the save data, while placement flags, positions and
 * directions sit in a static table outside it. Earnings gather in the battle record, and
 * SlgGameWork_UpdateGameData pays them into the lasting one. That payment has to come before
 * anything that resets the battle record, such as setting a stage ID.
 */
#include "src/game/slg/slg_gamework.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "src/game/slg/slg_clear_rank.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

// Per-slot flags, position and direction, indexed like the saved SetUp table. Reordering the saved
// slots does not move these entries.
SLG_GAMEWORK gamework;

// Fetched anew on each use and never cached here, so a change through the pointer lands directly
// in the saved record.
SlgGameWorkData* Save() { return SlgSavedataGetGameWork(); }
SlgGameWorkSuspendData* Stage() { return SlgSavedataGetGameWorkSuspendData(); }
SLG_GAMEDATA* Data() { return &Save()->game_data; }

bool IsSlot(int index) { return index >= 0 && index < SLG_GAMEWORK_SETUP_MAX; }

// Keeps an amount between 0 and SLG_GAMEWORK_POTCH_MAX; skill points share the potch limit. The
// 64-bit parameter gives sums room before they are cut.
s64 Clamp(s64 v) { return std::clamp<s64>(v, 0, SLG_GAMEWORK_POTCH_MAX); }

// Clears the running battle's record except its stage and map.
void StageReset() {
    SlgGameWorkSuspendData* s = Stage();
    // Both IDs are copied out first because the memset below wipes the whole record, including
    // status, earnings, items, totals and group flags.
    const int stage_id = s->stage_id, map_id = s->map_id;
    std::memset(static_cast<void*>(s), 0, sizeof(*s));
    s->stage_id = stage_id;
    s->map_id = map_id;
}

// Returns a reference, so assigning to it changes the saved slot. An ID of 0 means the slot is
// empty. There is no range check; callers must pass a valid slot.
int& MainChara(int slot) { return Save()->SetUp[slot].chara_id[0]; }

// Base earnings of the stage scaled by the rank's bonus rate, in single precision.
int RankScaled(int base, int rank) {
    // The cast drops the fraction: a base of 1001 at a rate of 1.5 gives 1501. A float holds whole
    // numbers exactly only up to 16777216, so larger bases may be rounded first.
    return static_cast<int>(static_cast<float>(base) * SlgClearRank_GetBonusPointRate(rank));
}

// Party new-game main characters, slots 0 to 5.
constexpr int new_game_party[] = {75, 76, 85, 2, 3, 5};

}  // namespace

void SlgGameWork_NewGameInit() {
    std::memset(static_cast<void*>(Save()), 0, sizeof(*Save()));
    // Unlike StageReset, this clears the stage and map IDs as well.
    std::memset(static_cast<void*>(Stage()), 0, sizeof(*Stage()));
    Data()->potch = 200;
    Data()->skill_point = 500;
    for (int i = 0; i < static_cast<int>(std::size(new_game_party)); ++i) MainChara(i) = new_game_party[i];
}

void SlgGameWork_Init() { std::memset(static_cast<void*>(&gamework), 0, sizeof(gamework)); }
void SlgGameWork_Quit() { std::memset(static_cast<void*>(&gamework), 0, sizeof(gamework)); }
void SlgGameWork_DataInit() { StageReset(); }
void SlgGameWork_DataQuit() { StageReset(); }

// Takes the snapshot that SlgGameWork_ReturnStartData puts back. It covers these three values
// only; party slots and clear rank counts are not part of it.
void SlgGameWork_SaveStartData() {
    SlgGameWorkStartData* s = SlgSavedataGetGameWorkStartData();
    s->skill_point = Data()->skill_point;
    s->potch = Data()->potch;
    s->unite_learn_flag = Data()->unite_learn_flag;
}

// Undoes spending and learning since the snapshot, then drops what the battle had gathered. It
// relies on SlgGameWork_SaveStartData having run earlier.
void SlgGameWork_ReturnStartData() {
    const SlgGameWorkStartData* s = SlgSavedataGetGameWorkStartData();
    Data()->skill_point = s->skill_point;
    Data()->potch = s->potch;
    Data()->unite_learn_flag = s->unite_learn_flag;
    StageReset();
}

void SlgGameWork_MakeSaveData() {}
void SlgGameWork_MakeSuspendData() {}
void SlgGameWork_LoadData() {}
void SlgGameWork_ResumeData() {}
SLG_GAMEDATA* GData_() { return Data(); }
// Points into the live saved data, so writes by the caller take effect without a further call.
u64* SlgGameWork_GetUniteLearnFlagPointer() { return &Data()->unite_learn_flag; }

void SlgGameWork_SetStageID(int stage_id) {
    // Stored before the reset, which carries the new ID over. The map ID is carried over too and
    // stays that of the previous stage until SlgGameWork_SetMapID is called.
    Stage()->stage_id = stage_id;
    StageReset();
}
int SlgGameWork_GetStageID() { return Stage()->stage_id; }
void SlgGameWork_SetMapID(int map_id) { Stage()->map_id = map_id; }
int SlgGameWork_GetMapID() { return Stage()->map_id; }

int SlgGameWork_GetUnitCharaID(int index, int type) {
    if (!IsSlot(index) || type < 0 || type > 2) return 0;
    // A slot flagged as out reads as empty although its saved IDs are kept; clearing the flag
    // makes them visible again.
    if (gamework.Unit[index].flag & SLG_SETUP_FLAG_OUT) return 0;
    return Save()->SetUp[index].chara_id[type];
}

void SlgGameWork_SetUnitCharaID(int index, int type, int chara_id) {
    if (IsSlot(index) && type >= 0 && type <= 2) Save()->SetUp[index].chara_id[type] = chara_id;
}

// Returns the character's slot, or -1 if none was found. Each pass runs only while no slot has
// been chosen: first the slot already holding the character, then the first empty one, and last,
// for a forced member only, the first slot not held by another forced member, whose character is
// replaced. With a full table and slots 0 and 1 forced, a new forced member takes slot 2.
int SlgGameWork_AddUnitCharaID(int chara_id, int is_force_member) {
    int slot = -1;
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX && slot < 0; ++i)
        if (MainChara(i) == chara_id) slot = i;
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX && slot < 0; ++i)
        if (MainChara(i) == 0) {
            slot = i;
            MainChara(i) = chara_id;
        }
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX && slot < 0 && is_force_member; ++i)
        if (!(gamework.Unit[i].flag & SLG_SETUP_FLAG_FORCE)) {
            slot = i;
            MainChara(i) = chara_id;
        }
    // Also marks a character who was already in the table, so that a later forced member cannot
    // take the slot.
    if (slot >= 0 && is_force_member) gamework.Unit[slot].flag |= SLG_SETUP_FLAG_FORCE;
    return slot;
}

void SlgGameWork_SetUnitPos(int index, const SLGGRID_POS* gpos) {
    if (!IsSlot(index) || !gpos) return;
    gamework.Unit[index].gpos = *gpos;
    // Storing a position is what marks the slot as placed. SlgGameWork_GetUnitPos does not look at
    // this flag.
    gamework.Unit[index].flag |= SLG_SETUP_FLAG_PLACED;
}
void SlgGameWork_GetUnitPos(int index, SLGGRID_POS* dest_gpos) {
    // For a bad index the destination is left untouched, so the caller should give it a value
    // beforehand.
    if (IsSlot(index) && dest_gpos) *dest_gpos = gamework.Unit[index].gpos;
}
void SlgGameWork_SetUnitDir(int index, int dir) {
    if (IsSlot(index)) gamework.Unit[index].dir = static_cast<char>(dir);
}
int SlgGameWork_GetUnitDir(int index) { return IsSlot(index) ? gamework.Unit[index].dir : -1; }

void SlgSetUp_SetCharaFlag(int index, u_int flag, int onoff) {
    if (!IsSlot(index)) return;
    if (onoff) gamework.Unit[index].flag |= flag;
    else gamework.Unit[index].flag &= ~flag;
}
int SlgSetUp_CheckCharaFlag(int index, u_int flag) {
    // With several bits in the mask, one matching bit is enough for 1.
    return IsSlot(index) && (gamework.Unit[index].flag & flag) ? 1 : 0;
}

void SlgGameWork_SetupDataStageInit() {
    // Only the flags are cleared; positions and directions keep their old values, now without the
    // placed mark.
    for (auto& u : gamework.Unit) u.flag = 0;
    SlgGameWork_OptimizeCharaTable();
}

// Removes duplicates, then characters who may not take part, and then moves later slots down into
// the empty ones. The order of the remaining characters is kept.
void SlgGameWork_OptimizeCharaTable() {
    auto& set = Save()->SetUp;
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX; ++i)
        for (int j = i + 1; j < SLG_GAMEWORK_SETUP_MAX; ++j)
            if (MainChara(i) && MainChara(j) == MainChara(i)) MainChara(j) = 0;
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX; ++i) {
        const int c = MainChara(i);
        // A character stays only if not dead, with flag 1 set and flag 256 clear.
        if (c && (SlgData_IsDead(c) || !SlgData_CheckCharaFlag(c, 1) || SlgData_CheckCharaFlag(c, 256))) MainChara(i) = 0;
    }
    // Once per slot, so two adjacent empty slots can leave a gap.
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX - 1; ++i) {
        if (MainChara(i)) continue;
        // Main character and partner move together, so a pair is not split by the shift.
        for (int j = i; j < SLG_GAMEWORK_SETUP_MAX - 1; ++j) {
            set[j].chara_id[0] = set[j + 1].chara_id[0];
            set[j].chara_id[1] = set[j + 1].chara_id[1];
        }
        // The shift copies the last pair down but leaves the original in place; without this it
        // would appear twice.
        set[SLG_GAMEWORK_SETUP_MAX - 1].chara_id[0] = 0;
        set[SLG_GAMEWORK_SETUP_MAX - 1].chara_id[1] = 0;
    }
}

// Rebuilds the table from the units on the field: listed characters with a friend unit come first,
// then friends not yet listed, then listed characters without a unit. With table 5, 7, 9, no unit
// for 7 and friend units in the order 9, 12, 5, the result is 9, 5, 12, 7.
void SlgGameWork_UpdateCharaTable() {
    auto& set = Save()->SetUp;
    int bench[SLG_GAMEWORK_SETUP_MAX], bench_n = 0;
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX; ++i) {
        const int c = MainChara(i);
        if (!c) continue;
        if (!SlgUnit_IsValidIndex(SlgUnit_GetUnitIndexFromCharaID(c, 0))) {
            bench[bench_n++] = c;
            // The slot is emptied so that the scan below cannot match a benched character.
            MainChara(i) = 0;
        }
    }
    int kept[SLG_GAMEWORK_SETUP_MAX], kept_n = 0, fresh[SLG_GAMEWORK_SETUP_MAX], fresh_n = 0;
    // The bound on the sum keeps both arrays within their size, as each unit adds to one of them.
    for (int u = 0; u < SLGUNIT_MAX && kept_n + fresh_n < SLG_GAMEWORK_SETUP_MAX; ++u) {
        if (!SlgUnit_GetUnitWork(u) || SlgUnit_GetUnitType(u) != SLG_UNIT_TYPE_FRIEND) continue;
        const int c = SlgUnit_GetCharaID(u, 0);
        bool in_table = false;
        for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX; ++i) in_table |= c && MainChara(i) == c;
        if (in_table) kept[kept_n++] = c;
        else fresh[fresh_n++] = c;
    }
    // Cleared only now, because the scan above still compares units with the old table.
    for (auto& s : set) s.chara_id[0] = s.chara_id[1] = 0;
    int n = 0;
    for (int i = 0; i < kept_n && n < SLG_GAMEWORK_SETUP_MAX; ++i) MainChara(n++) = kept[i];
    for (int i = 0; i < fresh_n && n < SLG_GAMEWORK_SETUP_MAX; ++i) MainChara(n++) = fresh[i];
    // Benched characters come last, so they are the ones dropped when the table fills up.
    for (int i = 0; i < bench_n && n < SLG_GAMEWORK_SETUP_MAX; ++i) MainChara(n++) = bench[i];
    for (auto& s : set) {
        const int u = s.chara_id[0] ? SlgUnit_GetUnitIndexFromCharaID(s.chara_id[0], 0) : -1;
        // Partners are read back from the units, so a benched character ends with partner 0.
        s.chara_id[1] = SlgUnit_IsValidIndex(u) ? SlgUnit_GetCharaID(u, 1) : 0;
    }
}

// The type is a bit mask, so one call can change several bits. The parameters are left as they
// are.
void SlgGameWork_SetStatus(int status_type, int onoff) {
    u_int& st = Stage()->status;
    st = onoff ? (st | static_cast<u_int>(status_type)) : (st & ~static_cast<u_int>(status_type));
}
int SlgGameWork_CheckStatus(int status_type) { return Stage()->status & static_cast<u_int>(status_type) ? 1 : 0; }
// Gives the matching bits themselves, where SlgGameWork_CheckStatus gives 0 or 1: with status 20
// and type 16 the results are 16 and 1.
int SlgGameWork_GetStatus(int status_type) { return static_cast<int>(Stage()->status & static_cast<u_int>(status_type)); }

void SlgGameWork_SetStatusParam(int status_type, int param) {
    // Parameters exist for bits 0 to 4 only; the getter gives 0 beyond, so a
    // set beyond is ignored rather than written past the table.
    const int bit = SlgTzc_UInt(static_cast<u_int>(status_type));
    // Stored as a signed byte, so only -128 to 127 survive. The status bit itself is not switched
    // on here.
    if (bit < SLG_GAMEWORK_STATUS_PARAM_MAX) Stage()->status_param[bit] = static_cast<s8>(param);
}
char SlgGameWork_GetStatusParam(int status_type) {
    const int bit = SlgTzc_UInt(static_cast<u_int>(status_type));
    return bit < SLG_GAMEWORK_STATUS_PARAM_MAX ? Stage()->status_param[bit] : 0;
}

// The status ends on the call that finds the parameter already at 0. A parameter of 2 goes to 1,
// then 0, and the third call clears the bit, so it lasts one call longer than the number set.
void SlgGameWork_UpdateStatus_TurnEnd() {
    constexpr int countdown = 16;
    if (!SlgGameWork_CheckStatus(countdown)) return;
    const char p = SlgGameWork_GetStatusParam(countdown);
    if (p > 0) SlgGameWork_SetStatusParam(countdown, p - 1);
    else SlgGameWork_SetStatus(countdown, 0);
}

// Stores the value as given; the limits are applied by SlgGameWork_AddPotch.
int SlgGameWork_SetPotch(int potch) { return static_cast<int>(Data()->potch = potch); }
int SlgGameWork_AddPotch(int potch) { return static_cast<int>(Data()->potch = Clamp(Data()->potch + potch)); }
// Stops at 0 without reporting a shortfall: taking 300 from 200 returns 0. Callers who need the
// full price paid must compare with the balance first.
int SlgGameWork_SubPotch(int potch) { return SlgGameWork_AddPotch(-potch); }
int SlgGameWork_GetPotch() { return static_cast<int>(Data()->potch); }
int SlgGameWork_SetSkillPoint(int skill_point) { return static_cast<int>(Data()->skill_point = skill_point); }
int SlgGameWork_AddSkillPoint(int skill_point) {
    return static_cast<int>(Data()->skill_point = Clamp(Data()->skill_point + skill_point));
}
int SlgGameWork_SubSkillPoint(int skill_point) { return SlgGameWork_AddSkillPoint(-skill_point); }
int SlgGameWork_GetSkillPoint() { return static_cast<int>(Data()->skill_point); }
// Changes the battle's earnings only; the player's own potch stays the same until
// SlgGameWork_UpdateGameData.
void SlgGameWork_SetStagePotch(int potch) { Stage()->stage_potch = Clamp(potch); }
void SlgGameWork_AddStagePotch(int potch) { Stage()->stage_potch = Clamp(Stage()->stage_potch + potch); }
int SlgGameWork_GetStagePotch() { return static_cast<int>(Stage()->stage_potch); }
void SlgGameWork_SetStageSkillPoint(int skill_point) { Stage()->stage_skill_point = Clamp(skill_point); }
void SlgGameWork_AddStageSkillPoint(int skill_point) {
    Stage()->stage_skill_point = Clamp(Stage()->stage_skill_point + skill_point);
}
int SlgGameWork_GetStageSkillPoint() { return static_cast<int>(Stage()->stage_skill_point); }
int SlgGameWork_GetStageBasePotch(int rank) { return RankScaled(SlgStage_GetBasePotch(SlgGameWork_GetStageID()), rank); }
int SlgGameWork_GetStageBaseSkillPoint(int rank) {
    return RankScaled(SlgStage_GetBaseSkillPoint(SlgGameWork_GetStageID()), rank);
}

// Returns how many were really added, which may be fewer than asked. An item already listed grows
// in its own entry; otherwise a new entry is opened at the end.
int SlgGameWork_AddStageItem(int item_id, int nums) {
    // Runs before the limits are tested, so it happens even when nothing can be added.
    SlgItem_SetHideItem(item_id);
    const int max = SlgItem_GetItemNumMax(item_id);
    SlgGameWorkSuspendData* s = Stage();
    // The clamp keeps a stored count outside the range from indexing past the table.
    const int used = std::clamp<int>(s->get_item_kind_nums, 0, SLG_GAMEWORK_GET_ITEM_MAX);
    for (int i = 0; i < used; ++i) {
        auto& e = s->GetItem[i];
        if (e.get_item_id != item_id) continue;
        // Adds only up to the item's limit: with 97 held, a limit of 99 and 5 offered, 2 are
        // added. The lower bound of 0 means a negative number cannot take items away.
        const int add = std::max(0, std::min(nums, max - e.get_item_nums));
        e.get_item_nums = static_cast<short>(e.get_item_nums + add);
        return add;
    }
    const int add = std::min(nums, max);
    if (used >= SLG_GAMEWORK_GET_ITEM_MAX || add < 1) return 0;
    s->GetItem[used].get_item_id = static_cast<short>(item_id);
    s->GetItem[used].get_item_nums = static_cast<short>(add);
    s->get_item_kind_nums = static_cast<short>(used + 1);
    return add;
}
int SlgGameWork_GetStageItemStackNums() { return std::clamp<int>(Stage()->get_item_kind_nums, 0, SLG_GAMEWORK_GET_ITEM_MAX); }
int SlgGameWork_GetStageItemID(int no) {
    // Entries at or beyond the used count give 0.
    return no >= 0 && no < SlgGameWork_GetStageItemStackNums() ? Stage()->GetItem[no].get_item_id : 0;
}
int SlgGameWork_GetStageItemNums(int no) {
    return no >= 0 && no < SlgGameWork_GetStageItemStackNums() ? Stage()->GetItem[no].get_item_nums : 0;
}

void SlgGameWork_SetGroupCreateFlag(int group_id) {
    // One bit for each group, starting with bit 0 for group 0. StageReset clears them all.
    if (group_id >= 0 && group_id < SLG_GAMEWORK_GROUP_MAX) Stage()->create_group_flag |= 1 << group_id;
}
int SlgGameWork_CheckGroupCreateFlag(int group_id) {
    return group_id >= 0 && group_id < SLG_GAMEWORK_GROUP_MAX && (Stage()->create_group_flag >> group_id & 1) ? 1 : 0;
}

// Adds the units' current turn values to the running total, so calling it twice on the same values
// counts them twice.
void SlgGameWork_AddTurnTotalFriendDamage() {
    for (int u = 0; u < SLGUNIT_MAX; ++u)
        if (SlgUnit_GetUnitWork(u) && SlgUnit_GetUnitType(u) == SLG_UNIT_TYPE_FRIEND)
            Stage()->total_friend_damage += SlgUnit_GetTurnDamage(u);
}
void SlgGameWork_AddTurnTotalEnemyDamage() {
    for (int u = 0; u < SLGUNIT_MAX; ++u) {
        if (!SlgUnit_GetUnitWork(u) || SlgUnit_GetUnitType(u) != SLG_UNIT_TYPE_ENEMY) continue;
        // Damage counts only if the recorded attacker still has unit work and is a friend. The
        // enemy's whole turn damage is then added.
        const int attacker = SlgUnit_GetTurnAttackedUnit(u);
        if (SlgUnit_GetUnitWork(attacker) && SlgUnit_GetUnitType(attacker) == SLG_UNIT_TYPE_FRIEND)
            Stage()->total_enemy_damage += SlgUnit_GetTurnDamage(u);
    }
}
void SlgGameWork_AddTurnTotalRecover() {
    for (int u = 0; u < SLGUNIT_MAX; ++u)
        if (SlgUnit_GetUnitWork(u) && SlgUnit_GetUnitType(u) == SLG_UNIT_TYPE_FRIEND)
            Stage()->total_recover += SlgUnit_GetTurnRecover(u);
}
void SlgGameWork_AddGoodAtrTurn() { Stage()->good_atr_turn++; }
void SlgGameWork_AddTotalFriendDamage(int damage) { Stage()->total_friend_damage += damage; }
void SlgGameWork_AddTotalEnemyDamage(int damage) { Stage()->total_enemy_damage += damage; }
void SlgGameWork_AddTotalRecover(int recover) { Stage()->total_recover += recover; }
void SlgGameWork_AddTotalExp(int exp) { Stage()->total_exp += exp; }
void SlgGameWork_AddTotalFriendNum(int num) { Stage()->total_friend_num += num; }
void SlgGameWork_AddTotalEnemyNum(int num) { Stage()->total_enemy_num += num; }
void SlgGameWork_AddTotalEnemyLevel(int level) { Stage()->total_enemy_level += level; }
void SlgGameWork_AddTotalAttackNum(int num) { Stage()->total_attack_num += num; }
int SlgGameWork_GetTotalFriendDamage() { return Stage()->total_friend_damage; }
int SlgGameWork_GetTotalEnemyDamage() { return Stage()->total_enemy_damage; }
int SlgGameWork_GetTotalRecover() { return Stage()->total_recover; }
int SlgGameWork_GetTotalExp() { return Stage()->total_exp; }
int SlgGameWork_GetTotalFriendNum() { return Stage()->total_friend_num; }
int SlgGameWork_GetTotalEnemyNum() { return Stage()->total_enemy_num; }
int SlgGameWork_GetTotalEnemyLevel() { return Stage()->total_enemy_level; }
int SlgGameWork_GetTotalAttackNum() { return Stage()->total_attack_num; }
int SlgGameWork_GetGoodAtrTurn() { return Stage()->good_atr_turn; }
int SlgGameWork_GetAverageEnemyLevel() {
    const SlgGameWorkSuspendData* s = Stage();
    // Whole-number division: a level total of 32 over 3 enemies gives 10. With no enemies counted
    // the answer is 1, which also avoids dividing by zero.
    return s->total_enemy_num ? s->total_enemy_level / s->total_enemy_num : 1;
}

void SlgGameWork_AddClearRankNum(int rank, int num) {
    // Ranks outside 0 to 3 are not counted.
    if (rank >= 0 && rank < 4) Data()->total_rank_num[rank] += num;
}
int SlgGameWork_GetClearRankNum(int rank) { return rank >= 0 && rank < 4 ? Data()->total_rank_num[rank] : 0; }

// Pays out the battle: earnings gathered on the stage plus its base amounts scaled by rank, then
// the items. The battle record is not cleared here, so a second call would pay everything again.
void SlgGameWork_UpdateGameData() {
    // Calculated once and first, because the count and both bonuses must use the same rank.
    const int rank = SlgClearRank_CalcRank();
    SlgGameWork_AddClearRankNum(rank, 1);
    SlgGameWork_AddPotch(SlgGameWork_GetStagePotch() + SlgGameWork_GetStageBasePotch(rank));
    SlgGameWork_AddSkillPoint(SlgGameWork_GetStageSkillPoint() + SlgGameWork_GetStageBaseSkillPoint(rank));
    for (int i = 0; i < SlgGameWork_GetStageItemStackNums(); ++i)
        SlgItem_AddItemSack(SlgGameWork_GetStageItemID(i), SlgGameWork_GetStageItemNums(i));
}
