/*
 * Grades a battle with a rank from 0, the best, to 3. Five checks compare a battle total with a
 * base value, their ranks turn into points, and the averaged points give a rank that losses of
 * friends or NPCs can worsen. Two stages bypass this and use a single measure of their own. A
 * separate special check tests one condition with its own reward item. The bases, items and
 * special condition live in one static work block and must be set for the stage before ranking.
 */
#include "src/game/slg/slg_clear_rank.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

SLG_CLEAR_RANK_WORK clear_rank_work;

// Sign for each check: 1 where a low figure is good, -1 where a high one is. Multiplying by it
// lets both kinds share one less-or-equal comparison.
const int rank_check_ls[SLG_CLEAR_RANK_CHECK_MAX] = {1, 1, -1, -1, -1};
// Percent of slack from the base allowed for ranks 0, 1 and 2. Worse than the last one is rank C,
// which needs no entry.
int rank_rate[SLG_CLEAR_RANK_CHECK_MAX][3] = {{0, 30, 80}, {0, 30, 80}, {0, 30, 80}, {0, 30, 80}, {0, 30, 80}};
// Penalty points by rank, so a lower average is better.
int check_rank_point[SLG_CLEAR_RANK_MAX] = {0, 10, 30, 60};
// Each border reached by the average worsens the rank by one step: below 5 is rank 0, 5 to 12 is
// 1, 13 to 30 is 2, and 31 or more is 3.
int rank_border[3] = {5, 13, 31};
const int rank_cap_by_dead_num[3] = {0, 1, 2};
// Differences that must be exceeded, not just met: 16 gives rank 0, while 15 gives rank 1.
const int vude_rank_grid_diff_num[3] = {15, 10, 5};
// Remaining HP percentages; each one reached worsens the rank by one.
const int seda_rank_hp_rate[3] = {5, 25, 50};
const float rank_bonus_point_rate[SLG_CLEAR_RANK_MAX] = {1.5f, 1.25f, 1.1f, 1.0f};
const float total_rank_point[SLG_CLEAR_RANK_MAX] = {100.0f, 75.0f, 35.0f, 0.0f};
const float total_rank_border_point[SLG_CLEAR_RANK_MAX] = {80.0f, 55.0f, 25.0f, 0.0f};

// Stages whose experience base is 250 per enemy instead of 500; the next list lowers it to 100.
// The lists are searched linearly, so their order does not matter.
const int base_exp_low_stage_list[] = {3000,   7000,   8000,   104010, 104020, 111000, 111020, 113000,
                                       114000, 118000, 122000, 124000, 125010, 127000, 138100, 138101,
                                       138102, 139100, 139101, 139102, 140100, 140101, 140102, 141100,
                                       141101, 141102, 119100, 119101, 119102};
const int base_exp_very_low_stage_list[] = {4000, 114010};

struct SLG_CLEAR_RANK_STAGE_CHECK_NPC {
    int stage_id;
    int num;   // NPC units the stage expects to keep alive
};
// A stage not listed here puts no NPC limit on the rank.
const SLG_CLEAR_RANK_STAGE_CHECK_NPC check_npc_stage_list[] = {{104020, 1}, {111000, 1}, {114000, 1},
                                                               {118000, 3}, {125010, 3}, {127000, 1}};

constexpr int VUDE_STAGE = 104000;
constexpr int SEDA_STAGE = 125000;
constexpr int NPC_SKIP_STAGE = 118000;
constexpr int SEDA_MONSTER = 0x10000095;
constexpr int NPC_SKIP_MONSTER = 0x1000009B;
constexpr u64 ABSENT_STATUS = 0xA0000000;
// The absent mask plus bit 0x40000, used when looking for living NPCs and for the monster that
// decides stage 125000.
constexpr u64 NPC_GONE_STATUS = 0xA0040000;

const char* const rank_check_type_str[SLG_CLEAR_RANK_SP_CHECK_MAX] = {
    "SLG_CLEAR_RANK_SP_CHECK_NONE",
    "SLG_CLEAR_RANK_SP_CHECK_KILL_ENEMY",
    "SLG_CLEAR_RANK_SP_CHECK_TURN",
    "SLG_CLEAR_RANK_SP_CHECK_FRIEND_DAMAGE",
    "SLG_CLEAR_RANK_SP_CHECK_ATTACK_DAMAGE",
    "SLG_CLEAR_RANK_SP_CHECK_EXP",
    "SLG_CLEAR_RANK_SP_CHECK_GOOD_ATR_TURN",
    "SLG_CLEAR_RANK_SP_CHECK_ATTACK_DAMAGE_EFFICIENT",
    "SLG_CLEAR_RANK_SP_CHECK_NPC_NUM",
    "SLG_CLEAR_RANK_SP_CHECK_KILL_ENEMY_FEW",
    "SLG_CLEAR_RANK_SP_CHECK_ATR_GRID_DIFF",
};
// All the names share this 24-character prefix, so skipping it stays inside the string.
constexpr int TYPE_STR_PREFIX = 24;   // "SLG_CLEAR_RANK_SP_CHECK_"

// Shift-JIS texts.
const char* const rank_check_explain_str[SLG_CLEAR_RANK_SP_CHECK_MAX] = {
    "\x82\xc8\x82\xb5",
    "\x8c\x82\x94j\x90\x94",
    "\x83^\x81[\x83\x93\x90\x94",
    "\x96\xa1\x95\xfb\x94\xed\x8aQ\x90\x94",
    "\x97^\x82\xa6\x82\xbd\x83_\x83\x81\x81[\x83W\x90\x94",
    "\x8e\xe6\x93\xbe\x8co\x8c\xb1\x92l",
    "\x93\xbe\x88\xd3\x91\xae\x90\xab\x8f\xe3\x82\xc5\x82\xcc\x8ds\x93\xae\x8fI\x97\xb9\x89\xf1\x90\x94",
    "\x83_\x83\x81\x81[\x83W\x8c\xf8\x97\xa6",
    "NPC\x82\xcc\x90\x94",
    "\x8c\x82\x94j\x90\x94\x82\xaa\x8ew\x92\xe8\x90\x94\x88\xc8\x89\xba\x82\xbe\x82\xc1\x82\xbd\x82\xe7",
    ("\x8f\x9f\x97\x98\x8f\xf0\x8c\x8f\x82\xc9\x90\xdd\x92\xe8\x82\xb3\x82\xea\x82\xbd\x91\xae\x90\xab\x82\xcc\x8d\xb7"
     "\x82\xaa\x8ew\x92\xe8\x90\x94\x88\xc8\x89\xba\x82\xc8\x82\xe7"),
};

// Check 4 counts experience; special checks 8 and 9 count units, 10 cells.
const int rank_check_param_type[SLG_CLEAR_RANK_CHECK_MAX] = {2, 3, 2, 3, 4};
// In both arrays 1 stands for units, 2 for turns, 3 for damage and 4 for experience; here 0 marks
// the entries with none of these.
const int rank_sp_check_param_type[SLG_CLEAR_RANK_SP_CHECK_MAX] = {0, 1, 2, 3, 3, 4, 2, 3, 1, 1, 0};

template <int N>
bool Listed(const int (&list)[N], int id) {
    for (int v : list)
        if (v == id) return true;
    return false;
}

bool HasUnit(int unit) { return SlgUnit_GetUnitWork(unit) != nullptr; }
int RealChara(int unit) { return SlgData_ConvertRealCharaID(SlgUnit_GetCharaID(unit, 0)); }

// Enemies of the battle less those still standing.
int KilledEnemyNum() {
    // Works by subtraction, so an enemy in the battle total counts as killed once it has no unit
    // standing: 12 in total with 3 standing gives 9.
    int standing = 0;
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (HasUnit(u) && SlgUnit_GetUnitType(u) == 1 && !SlgUnit_CheckStatus(u, ABSENT_STATUS)) standing++;
    return SlgGameWork_GetTotalEnemyNum() - standing;
}

int LivingNpcNum(bool skip_escort_monster) {
    int n = 0;
    for (int u = 0; u < SLGUNIT_SAVE_MAX; u++) {
        // Unit type 2 is the NPC side. The optional skip leaves out one monster kind that must not
        // make up for a lost NPC.
        if (!HasUnit(u) || SlgUnit_GetUnitType(u) != 2 || SlgUnit_CheckStatus(u, NPC_GONE_STATUS)) continue;
        if (skip_escort_monster && RealChara(u) == NPC_SKIP_MONSTER) continue;
        n++;
    }
    return n;
}

int DamagePerAttack() {
    const int attacks = SlgGameWork_GetTotalAttackNum();
    const int damage = SlgGameWork_GetTotalEnemyDamage();
    // Whole-number division: 350 damage in 4 attacks gives 87. Without attacks the damage itself
    // is returned, which avoids dividing by zero.
    return attacks > 0 ? damage / attacks : damage;
}

// Cells of the first attribute less cells of the second, for the last win
// condition of kind 22; 0 when there is none.
int AttributeGridDiff() {
    int d = 0;
    for (int no = 0; no < 4; no++)
        if (SlgGame_GetCheckType(0, no) == 22)
            d = SlgGrid_GetGridAttributeNums(SlgGame_GetCheckParam(0, no, 0)) -
                SlgGrid_GetGridAttributeNums(SlgGame_GetCheckParam(0, no, 1));
    return d;
}

// The parameter is a minimum for kills, damage dealt, experience, good-attribute turns, efficiency
// and NPCs, and a maximum for turns, friend damage, few kills and the cell difference.
int SpCheck_KillEnemy(int param) { return KilledEnemyNum() >= param; }
int SpCheck_Turn(int param) { return SlgTurn_GetTotalTurn() <= param; }
int SpCheck_FriendDamage(int param) { return SlgGameWork_GetTotalFriendDamage() <= param; }
int SpCheck_AttackDamage(int param) { return SlgGameWork_GetTotalEnemyDamage() >= param; }
int SpCheck_Exp(int param) { return SlgGameWork_GetTotalExp() >= param; }
int SpCheck_GoodAtrTurn(int param) { return SlgGameWork_GetGoodAtrTurn() >= param; }
int SpCheck_AttackDamageEfficient(int param) { return DamagePerAttack() >= param; }
int SpCheck_NpcNum(int param) { return LivingNpcNum(false) >= param; }
int SpCheck_KillEnemyFew(int param) { return KilledEnemyNum() <= param; }
// Without a win condition of kind 22 the difference is 0, which passes for any parameter of 0 or
// more.
int SpCheck_AtrGridDiff(int param) { return AttributeGridDiff() <= param; }

// Indexed by special check type, so the order must match the name, explanation and parameter type
// arrays. The null first entry means no check.
int (*const sp_check_func[SLG_CLEAR_RANK_SP_CHECK_MAX])(int) = {
    nullptr,          SpCheck_KillEnemy,   SpCheck_Turn,   SpCheck_FriendDamage,
    SpCheck_AttackDamage, SpCheck_Exp,     SpCheck_GoodAtrTurn, SpCheck_AttackDamageEfficient,
    SpCheck_NpcNum,   SpCheck_KillEnemyFew, SpCheck_AtrGridDiff,
};

bool CheckOk(int check) { return check >= 0 && check < SLG_CLEAR_RANK_CHECK_MAX; }
bool RankOk(int rank) { return rank >= 0 && rank < SLG_CLEAR_RANK_MAX; }

}  // namespace

// Clears the work block only. Rates, points and borders changed through the setters below keep
// their values.
void SlgClearRank_Init() { clear_rank_work = {}; }

void SlgClearRank_SetCheckRankBase(int base, int check) {
    if (CheckOk(check)) clear_rank_work.base[check] = base;
}

int SlgClearRank_GetCheckRankBase(int check) {
    // The experience base is derived from the enemy count, so a base stored for this check is not
    // used. Ten enemies give 5000 on an ordinary stage, 2500 on a low one and 1000 on a very low
    // one.
    if (check == SLG_CLEAR_RANK_CHECK_TOTAL_EXP) {
        const int n = SlgGameWork_GetTotalEnemyNum();
        const int stage = SlgGameWork_GetStageID();
        if (Listed(base_exp_low_stage_list, stage)) return 250 * n;
        if (Listed(base_exp_very_low_stage_list, stage)) return 100 * n;
        return 500 * n;
    }
    return CheckOk(check) ? clear_rank_work.base[check] : 0;
}

void SlgClearRank_SetRankItem(int item_id) { clear_rank_work.s_item_id = item_id; }
void SlgClearRank_SetSpRankData(int type, int param, int item_id) {
    SlgClearRank_SetSpRankType(type);
    SlgClearRank_SetSpRankParam(param);
    SlgClearRank_SetSpRankItem(item_id);
}
void SlgClearRank_SetSpRankType(int type) { clear_rank_work.sp_type = type; }
void SlgClearRank_SetSpRankParam(int param) { clear_rank_work.sp_param = param; }
void SlgClearRank_SetSpRankItem(int item_id) { clear_rank_work.sp_item_id = item_id; }

// Returns the raw figure; the sign that says whether high or low is good is applied by the caller.
int SlgClearRank_GetPoint(int check) {
    switch (check) {
    case SLG_CLEAR_RANK_CHECK_TURN: return SlgTurn_GetTotalTurn();
    case SLG_CLEAR_RANK_CHECK_FRIEND_DAMAGE: return SlgGameWork_GetTotalFriendDamage();
    case SLG_CLEAR_RANK_CHECK_GOOD_ATR: return SlgGameWork_GetGoodAtrTurn();
    case SLG_CLEAR_RANK_CHECK_DAMAGE_EFFICIENT: return DamagePerAttack();
    case SLG_CLEAR_RANK_CHECK_TOTAL_EXP: return SlgGameWork_GetTotalExp();
    default: return 0;
    }
}

int SlgClearRank_CalcRankOne(int check) {
    if (!CheckOk(check)) return SLG_CLEAR_RANK_C;
    const int ls = rank_check_ls[check];
    const int base = SlgClearRank_GetCheckRankBase(check);
    const int score = ls * SlgClearRank_GetPoint(check);
    for (int r = 0; r < 3; r++) {
        // For turns with base 10 the limits are 10, 13 and 18, so 12 turns is rank 1. For a
        // high-is-good check with base 100 the slack is subtracted, giving 100, 70 and 20; the
        // limits become -100, -70 and -20, and a figure of 75 scores -75, which is rank 1.
        const float widened = static_cast<float>(base) + static_cast<float>(base * ls * rank_rate[check][r]) * 0.01f;
        // The cast drops the fraction toward zero: 19.5 turns becomes 19, and a needed figure of
        // 10.5 becomes 10.
        const int limit = static_cast<int>(static_cast<float>(ls) * widened);
        if (score <= limit) return r;
    }
    return SLG_CLEAR_RANK_C;
}

int SlgClearRank_CalcRankOneVUDEGame() {
    // Here a larger lead in cells is better. A stage without the matching win condition yields 0
    // and so rank C.
    const int d = AttributeGridDiff();
    for (int r = 0; r < 3; r++)
        if (vude_rank_grid_diff_num[r] < d) return r;
    return SLG_CLEAR_RANK_C;
}

int SlgClearRank_CalcRankOneSEDAGame() {
    int hp = 0, max = 0;
    for (int u = 0; u < SLGUNIT_SAVE_MAX; u++)
        if (HasUnit(u) && !SlgUnit_CheckStatus(u, NPC_GONE_STATUS) && RealChara(u) == SEDA_MONSTER) {
            hp = SlgUnit_GetHP(u);
            max = SlgUnit_GetParam(u, 0);
        }
    // A missing or fallen monster gives the worst rank, and the test on the maximum also guards
    // the division below.
    if (hp == 0 || max <= 0) return SLG_CLEAR_RANK_C;
    // With HP 30 of 100 the borders 5 and 25 are reached, giving rank 2; under 5 percent but still
    // alive gives rank 0.
    const int p = hp * 100 / max;
    int rank = 0;
    for (int border : seda_rank_hp_rate)
        if (border <= p) rank++;
    return rank;
}

int SlgClearRank_GetRankCapByDeadFriendNum() {
    // The result is the best rank still open: no loss allows 0, one loss 1, two losses 2, and more
    // than that leaves C.
    const int lost = SlgGameWork_GetTotalFriendNum() - SlgUnit_GetUnitNums(0);
    for (int r = 0; r < 3; r++)
        if (lost <= rank_cap_by_dead_num[r]) return r;
    return SLG_CLEAR_RANK_C;
}

int SlgClearRank_GetRankCapByDeadNpcNum() {
    const int stage = SlgGameWork_GetStageID();
    int n = 0;
    for (const auto& s : check_npc_stage_list)
        if (s.stage_id == stage) n = s.num;
    // Returning before the division below keeps a count of zero out of it, and 0 imposes no limit.
    if (n == 0) return 0;
    const int alive = LivingNpcNum(stage == NPC_SKIP_STAGE);
    // Spreads the three rank steps over the expected NPCs: losing one of three gives 1, losing the
    // only one gives 3. More NPCs alive than expected gives a negative number, which the caller's
    // comparison ignores.
    const int cap = static_cast<int>((3.0f / static_cast<float>(n)) * static_cast<float>(n - alive));
    return cap > SLG_CLEAR_RANK_C ? SLG_CLEAR_RANK_C : cap;
}

int SlgClearRank_CalcRank() {
    // These two stages return at once, so neither the five checks nor the loss limits apply to
    // them.
    const int stage = SlgGameWork_GetStageID();
    if (stage == VUDE_STAGE) return SlgClearRank_CalcRankOneVUDEGame();
    if (stage == SEDA_STAGE) return SlgClearRank_CalcRankOneSEDAGame();
    int total = 0;
    for (int c = 0; c < SLG_CLEAR_RANK_CHECK_MAX; c++) total += check_rank_point[SlgClearRank_CalcRankOne(c)];
    // Ranks 0, 0, 1, 1 and 2 add up to 50 points, an average of 10; that reaches one border and
    // gives rank 1.
    const int average = total / SLG_CLEAR_RANK_CHECK_MAX;
    int rank = 0;
    for (int border : rank_border)
        if (border <= average) rank++;
    // A higher number is a worse rank, so the limits can only raise it. A rank 0 battle with two
    // friends lost ends as rank 2.
    const int friend_cap = SlgClearRank_GetRankCapByDeadFriendNum();
    if (friend_cap > rank) rank = friend_cap;
    const int npc_cap = SlgClearRank_GetRankCapByDeadNpcNum();
    if (npc_cap > rank) rank = npc_cap;
    return rank;
}

int SlgClearRank_GetRankItem(int rank) {
    switch (rank) {
    case SLG_CLEAR_RANK_S: {
        const int item = clear_rank_work.s_item_id;
        // The S item is handed out once: if it is already held or equipped, the reward is 0. The
        // other ranks give fixed items that may repeat.
        return SlgItem_GetItemNum(item) > 0 || SlgItem_GetEquipItemNum(item) > 0 ? 0 : item;
    }
    case SLG_CLEAR_RANK_A: return 236;
    case SLG_CLEAR_RANK_B: return 235;
    case SLG_CLEAR_RANK_C: return 234;
    default: return 0;
    }
}

// Gives 0 both for a failed condition and for a stage without one, so callers that must tell them
// apart need the type as well.
int SlgClearRank_CheckSp() {
    const int type = clear_rank_work.sp_type;
    // A type from the stage file outside the table is no check.
    if (type < 0 || type >= SLG_CLEAR_RANK_SP_CHECK_MAX || !sp_check_func[type]) return 0;
    return sp_check_func[type](clear_rank_work.sp_param) ? 1 : 0;
}

int SlgClearRank_GetSpRankItem() { return clear_rank_work.sp_item_id; }
float SlgClearRank_GetBonusPointRate(int rank) { return RankOk(rank) ? rank_bonus_point_rate[rank] : 0.0f; }
int SlgClearRank_GetSRankItem() { return clear_rank_work.s_item_id; }
int SlgClearRank_GetSpRankType() { return clear_rank_work.sp_type; }
int SlgClearRank_GetSpRankParam() { return clear_rank_work.sp_param; }

int SlgClearRank_GetCheckRankRate(int check, int rank) {
    // Rank C has no rate or border of its own, being what remains when the other three fail, so
    // these accessors accept ranks 0 to 2. The point accessors cover all ranks.
    return CheckOk(check) && rank >= 0 && rank < 3 ? rank_rate[check][rank] : 0;
}
void SlgClearRank_SetCheckRankRate(int rate, int check, int rank) {
    if (CheckOk(check) && rank >= 0 && rank < 3) rank_rate[check][rank] = rate;
}
int SlgClearRank_GetRankPoint(int rank) { return RankOk(rank) ? check_rank_point[rank] : 0; }
void SlgClearRank_SetRankPoint(int point, int rank) {
    if (RankOk(rank)) check_rank_point[rank] = point;
}
int SlgClearRank_GetCheckRankBorder(int rank) { return rank >= 0 && rank < 3 ? rank_border[rank] : 0; }
void SlgClearRank_SetCheckRankBorder(int point, int rank) {
    if (rank >= 0 && rank < 3) rank_border[rank] = point;
}

const char* SlgClearRank_GetTypeStr(int type) {
    // An unknown type falls back to entry 0, so the result is a valid string. It points to static
    // text and must not be freed.
    return rank_check_type_str[type >= 0 && type < SLG_CLEAR_RANK_SP_CHECK_MAX ? type : 0];
}
const char* SlgClearRank_GetTypeStrNoPrefix(int type) { return SlgClearRank_GetTypeStr(type) + TYPE_STR_PREFIX; }
const char* SlgClearRank_GetExplainStr(int type) {
    return rank_check_explain_str[type >= 0 && type < SLG_CLEAR_RANK_SP_CHECK_MAX ? type : 0];
}
int SlgClearRank_GetCheckParamType(int check) { return CheckOk(check) ? rank_check_param_type[check] : 0; }
int SlgClearRank_GetSpCheckParamType(int type) {
    return type >= 0 && type < SLG_CLEAR_RANK_SP_CHECK_MAX ? rank_sp_check_param_type[type] : 0;
}

int SlgClearRank_CalcTotalRank() {
    int n = 0;
    float sum = 0.0f;
    for (int r = 0; r < SLG_CLEAR_RANK_MAX; r++) {
        // Averages the points of all ranks earned so far, weighted by count. Counts of 2, 1, 1 and
        // 0 sum to 310 over 4 battles, or 77.5, which is total rank 1.
        const int c = SlgGameWork_GetClearRankNum(r);
        n += c;
        sum += total_rank_point[r] * static_cast<float>(c);
    }
    // With no ranked battle there is nothing to average, and this return avoids dividing by zero.
    if (n == 0) return SLG_CLEAR_RANK_C;
    const float a = sum / static_cast<float>(n);
    // The border must be exceeded, so an average of exactly 80 is rank 1. An average of 0 exceeds
    // none and reaches the final return.
    for (int r = 0; r < SLG_CLEAR_RANK_MAX; r++)
        if (a > total_rank_border_point[r]) return r;
    return SLG_CLEAR_RANK_C;
}

void SlgClearRank_DebugPrint() {}
