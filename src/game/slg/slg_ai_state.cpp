/*
 * Answers whether a numbered condition holds for one unit. The entry point checks the kind, then
 * calls the test at that index of a table, passing two integers whose meaning differs from test to
 * test: a threshold, a character, a packed cell, a flag number. The tests share a few scans over
 * the unit indices and keep no state of their own. Tests on the nearest enemy read distances
 * prepared by SlgAIUtil_MakeNearEnemyDistList, so that must have run for the current situation
 * first.
 */
#include "src/game/slg/slg_ai_state.h"

#include "src/game/g_flag.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_ai_inst.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"

int SlgAIState_CheckSide(int unit_index, int side) {
    const int type = SlgUnit_GetUnitType(unit_index);
    switch (side) {
    case 0: return type == 0;
    case 1: return type == 1;
    case 2: return type == 0 || type == 1;
    case 3:
    case 4: return type == 2;
    case 5: return type != 3;
    case 6: return type == 3;
    default: return 0;
    }
}

namespace {

constexpr int SCAN_NUM = 52;     // units the conditions look at
constexpr int NO_DIST = 9999;

bool Exists(int u) { return SlgUnit_GetUnitWork(u) != nullptr; }
// Tests bits 31 and 29. The wider mask in PlayerDist adds bit 18, so a unit with bit 18 alone is
// still living here but is passed over there.
bool Gone(int u) { return SlgUnit_CheckStatus(u, 0xA0000000) != 0; }
bool Living(int u) { return Exists(u) && !Gone(u); }
bool Counted(int u) {
    const int type = SlgUnit_GetUnitType(u);
    return Living(u) && type != SLG_UNIT_TYPE_OBJ && type != SLG_UNIT_TYPE_DUMMY;
}
// The id in slot 0 is converted before comparing, so `chara` has to be a converted id as well.
bool Carries(int u, int chara) { return SlgData_ConvertRealCharaID(SlgUnit_GetCharaID(u, 0)) == chara; }

SLGGRID_POS PosOf(int u) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(u, &p);
    return p;
}
// Unpacks a cell from one integer: bits 8-15 give the first coordinate, bits 0-7 the second, both
// as signed bytes. 0x0305 gives 3 and 5, and a byte of 0xFF gives -1.
SLGGRID_POS Decode(int code) { return {static_cast<s8>((code >> 8) & 0xFF), static_cast<s8>(code & 0xFF)}; }
int DistTo(int d, const SLGGRID_POS& at) {
    const SLGGRID_POS p = PosOf(d);
    return SlgGrid_GetDist(&p, &at);
}
int DistUnits(int a, int b) { return DistTo(a, PosOf(b)); }

// HP rate in per cent; false for a unit without maximum HP (no rate exists).
bool HPRate(int u, int* rate) {
    // Whole-number division truncates: 50 HP of 120 is 41 per cent, and 1 HP of 300 is 0. Callers
    // must not use `rate` after a false result, since it is then left unset.
    const int max = SlgUnit_GetParam(u, 0);
    if (max <= 0) return false;
    *rate = SlgUnit_GetHP(u) * 100 / max;
    return true;
}

// With `friends` false this counts every counted unit that is not a friend, units without any
// relation included. The unit itself is part of the scan.
int CountFriends(int d, bool friends) {
    int n = 0;
    for (int u = 0; u < SCAN_NUM; u++)
        if (Counted(u) && (SlgAIUtil_IsFriendRelation(d, u) != 0) == friends) n++;
    return n;
}

// Some counted friend within `range` (any distance when negative) below `p0` per cent.
bool FriendBelow(int d, int p0, int range) {
    for (int u = 0; u < SCAN_NUM; u++) {
        if (!Counted(u) || !SlgAIUtil_IsFriendRelation(d, u)) continue;
        // The bound is exclusive: a range of 3 lets distances 0 to 2 through. The rate test below
        // is strict too, unlike the one in StateCheck_MyHPRate.
        if (range >= 0 && DistUnits(d, u) >= range) continue;
        int rate;
        if (HPRate(u, &rate) && rate < p0) return true;
    }
    return false;
}

// One scan serves both region shapes: `inside` receives a unit's cell and the two raw condition
// parameters, and gives them their meaning.
bool NonFriendIn(int d, bool (*inside)(const SLGGRID_POS&, int, int), int a, int b) {
    for (int u = 0; u < SCAN_NUM; u++)
        if (Counted(u) && !SlgAIUtil_IsFriendRelation(d, u) && inside(PosOf(u), a, b)) return true;
    return false;
}
bool InRange(const SLGGRID_POS& p, int dist, int code) {
    const SLGGRID_POS c = Decode(code);
    return SlgGrid_GetDist(&p, &c) <= dist;
}
// The corners may come in either order because each axis is sorted first. Edges belong to the
// rectangle: corners with v 5 and 3 cover v 3 to 5.
bool InRect(const SLGGRID_POS& p, int code0, int code1) {
    const SLGGRID_POS a = Decode(code0), b = Decode(code1);
    const int v0 = a.v < b.v ? a.v : b.v, v1 = a.v < b.v ? b.v : a.v;
    const int h0 = a.h < b.h ? a.h : b.h, h1 = a.h < b.h ? b.h : a.h;
    return p.v >= v0 && p.v <= v1 && p.h >= h0 && p.h <= h1;
}

// Without a living carrier the start value is returned. That is 9999 for the nearest, so a "near"
// test fails for ordinary thresholds, and 0 for the farthest, so a "far" test fails for a
// threshold above 0.
int CharaDist(int d, int chara, bool nearest) {
    int best = nearest ? NO_DIST : 0;
    for (int u = 0; u < SCAN_NUM; u++) {
        if (!Living(u) || !Carries(u, chara)) continue;
        const int dist = DistUnits(d, u);
        if (nearest ? dist < best : dist > best) best = dist;
    }
    return best;
}

// One living carrier meeting the limit is enough, and without one both directions give false. The
// limit itself belongs to both: with `turns` 3, a unit at turn 3 is "after" and "before".
bool CharaTurn(int chara, int turns, bool after) {
    for (int u = 0; u < SCAN_NUM; u++) {
        if (!Living(u) || !Carries(u, chara)) continue;
        const int n = SlgTurn_GetUnitTurnNum(u);
        if (after ? n >= turns : n <= turns) return true;
    }
    return false;
}

// Levels 1-4 map to indices 0-3. Another value, 0 for instance, asks for the sum over the four
// levels.
int RuneCount(int d, int level) {
    if (level >= 1 && level <= 4) return SlgUnit_GetMagicCountPure(d, level - 1);
    int n = 0;
    for (int l = 0; l < 4; l++) n += SlgUnit_GetMagicCountPure(d, l);
    return n;
}

int GroupUnits(int group) {
    int n = 0;
    // Runs to SLGUNIT_MAX instead of SCAN_NUM, so group members at indices outside the usual scan
    // count as well.
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (Counted(u) && SlgUnit_GetGroupIndex(u) == group) n++;
    return n;
}

// Measured afresh on each call, unlike the nearest-enemy distance. With no player unit left it
// stays at 9999, so the far condition holds and the near one fails for ordinary thresholds.
int PlayerDist(int d) {
    int best = NO_DIST;
    for (int u = 0; u < SCAN_NUM; u++) {
        if (!Exists(u) || SlgUnit_GetUnitType(u) != SLG_UNIT_TYPE_FRIEND || SlgUnit_CheckStatus(u, 0xA0040000)) continue;
        const int dist = DistUnits(d, u);
        if (dist < best) best = dist;
    }
    return best;
}

bool GoodAtr(int d, const SLGGRID_POS& p) {
    return SlgUnit_GetUnitAttributeType(d, SlgGrid_GetGridAttribute(&p)) == 1;
}

// The target of the instruction in force, -1 without one (or when it names nobody).
int InstTarget(int d) {
    // Both flag tests must pass before the stored target is read. The callers treat a negative
    // result as "condition does not hold".
    if (!SlgAIData_CheckFlag(d, 0x4) || !SlgAIData_CheckFlag(d, 0x40 | 0x80)) return -1;
    return SlgAIData_GetTargetUnit(d);
}

int StateCheck_FriendNumFew(int d, int p0, int) { return CountFriends(d, true) <= p0; }
int StateCheck_MyHPRate(int d, int p0, int) {
    int rate;
    return HPRate(d, &rate) && rate <= p0;
}
int StateCheck_FriendHPRate(int d, int p0, int) { return FriendBelow(d, p0, -1); }
// The first existing carrier settles the answer, later ones are not looked at. A character who is
// gone, or has no unit in the scan, counts as below any rate.
int StateCheck_CharaHPRate(int, int p0, int chara) {
    for (int u = 0; u < SCAN_NUM; u++) {
        if (!Exists(u) || !Carries(u, chara)) continue;
        if (Gone(u)) return 1;
        // A threshold of 0 looks at the HP itself, because a rate of 0 would also fit a unit still
        // alive with 1 HP of 300.
        if (p0 <= 0) return SlgUnit_GetHP(u) == 0;
        int rate;
        return HPRate(u, &rate) && rate <= p0;
    }
    return 1;
}
// Reads the prepared table, where a unit without an entry of its own has 100. Such a unit is "far"
// for thresholds up to 100 and "near" only from 100 on.
int StateCheck_EnemyDistFar(int d, int p0, int) { return SlgAIUtil_GetNearEnemyDist(d) >= p0; }
int StateCheck_EnemyDistNear(int d, int p0, int) { return SlgAIUtil_GetNearEnemyDist(d) <= p0; }
// Also holds for a character who has no unit in the scan at all. Here the character comes first,
// whereas the distance and HP rate tests take it second.
int StateCheck_CharaDeath(int, int chara, int) {
    for (int u = 0; u < SCAN_NUM; u++)
        if (Living(u) && Carries(u, chara)) return 0;
    return 1;
}
int StateCheck_CharaDistNear(int d, int p0, int chara) { return CharaDist(d, chara, true) <= p0; }
int StateCheck_CharaDistFar(int d, int p0, int chara) { return CharaDist(d, chara, false) >= p0; }
// Holds only while both flags are set, since the destination is read as valid on their word alone.
int StateCheck_InstDestNear(int d, int p0, int) {
    if (!SlgAIData_CheckFlag(d, 0x4) || !SlgAIData_CheckFlag(d, 0x8)) return 0;
    SLGGRID_POS dest{};
    SlgAIData_GetDestPos(d, &dest);
    return DistTo(d, dest) <= p0;
}
int StateCheck_InstTargetNear(int d, int p0, int) {
    const int t = InstTarget(d);
    return t >= 0 && DistUnits(d, t) <= p0;
}
int StateCheck_InstTargetDeath(int d, int, int) {
    const int t = InstTarget(d);
    return t >= 0 && Gone(t);
}
int StateCheck_EnemyWithinRange(int d, int p0, int p1) { return NonFriendIn(d, InRange, p0, p1); }
// The plain negation of the test above, so it also holds when there is no non-friend anywhere.
int StateCheck_EnemyWithoutRange(int d, int p0, int p1) { return !NonFriendIn(d, InRange, p0, p1); }
int StateCheck_EnemyWithinPosToPos(int d, int p0, int p1) { return NonFriendIn(d, InRect, p0, p1); }
int StateCheck_EnemyWithoutPosToPos(int d, int p0, int p1) { return !NonFriendIn(d, InRect, p0, p1); }
int StateCheck_True(int, int, int) { return 1; }
int StateCheck_CharaExist(int d, int chara, int p1) { return !StateCheck_CharaDeath(d, chara, p1); }
int StateCheck_TurnNumAfter(int, int p0, int) { return SlgTurn_GetTotalTurn() >= p0; }
int StateCheck_TurnNumBefore(int, int p0, int) { return SlgTurn_GetTotalTurn() <= p0; }
int StateCheck_MyTurnNumAfter(int d, int p0, int) { return SlgTurn_GetUnitTurnNum(d) >= p0; }
int StateCheck_MyTurnNumBefore(int d, int p0, int) { return SlgTurn_GetUnitTurnNum(d) <= p0; }
int StateCheck_CharaTurnAfter(int, int chara, int p1) { return CharaTurn(chara, p1, true); }
int StateCheck_CharaTurnBefore(int, int chara, int p1) { return CharaTurn(chara, p1, false); }
int StateCheck_FlagEqual(int, int p0, int p1) { return gFlagGetValue(static_cast<u_int>(p0)) == p1; }
int StateCheck_FlagHigh(int, int p0, int p1) { return gFlagGetValue(static_cast<u_int>(p0)) > p1; }
int StateCheck_FlagLow(int, int p0, int p1) { return gFlagGetValue(static_cast<u_int>(p0)) < p1; }
int StateCheck_FriendNumMany(int d, int p0, int) { return CountFriends(d, true) >= p0; }
int StateCheck_RuneCountFew(int d, int p0, int p1) { return RuneCount(d, p1) <= p0; }
int StateCheck_RuneCountMany(int d, int p0, int p1) { return RuneCount(d, p1) >= p0; }
int StateCheck_EnemyNumFew(int d, int p0, int) { return CountFriends(d, false) <= p0; }
int StateCheck_EnemyNumMany(int d, int p0, int) { return CountFriends(d, false) >= p0; }
int StateCheck_MyHPRateHaveRecoverMeans(int d, int p0, int p1) {
    return SlgAIEval_HaveRecoverMeans(d) && StateCheck_MyHPRate(d, p0, p1);
}
// The means are checked first, then their greatest range limits which friends are considered; a
// needy friend out of reach does not trigger the condition.
int StateCheck_FriendHPRateHaveRecoverMeans(int d, int p0, int) {
    return SlgAIEval_HaveRecoverMeans(d) && FriendBelow(d, p0, SlgAIEval_GetRecoverMeansMaxRange(d));
}
int StateCheck_CharaHPRateHaveRecoverMeans(int d, int p0, int p1) {
    return SlgAIEval_HaveRecoverMeans(d) && StateCheck_CharaHPRate(d, p0, p1);
}
int StateCheck_PosNear(int d, int p0, int p1) { return DistTo(d, Decode(p0)) <= p1; }
int StateCheck_PosFar(int d, int p0, int p1) { return DistTo(d, Decode(p0)) >= p1; }
int StateCheck_PosAtr(int, int p0, int p1) {
    const SLGGRID_POS p = Decode(p0);
    return SlgGrid_GetGridAttribute(&p) == p1;
}
int StateCheck_PosDifferentAtr(int d, int p0, int p1) { return !StateCheck_PosAtr(d, p0, p1); }
int StateCheck_PosGoodAtr(int d, int p0, int) { return GoodAtr(d, Decode(p0)); }
int StateCheck_PosNoGoodAtr(int d, int p0, int) { return !GoodAtr(d, Decode(p0)); }
int StateCheck_GoodAtr(int d, int, int) { return GoodAtr(d, PosOf(d)); }
int StateCheck_NoGoodAtr(int d, int, int) { return !GoodAtr(d, PosOf(d)); }
int StateCheck_GroupUnitNumFew(int, int p0, int p1) { return GroupUnits(p0) <= p1; }
int StateCheck_GroupUnitNumMany(int, int p0, int p1) { return GroupUnits(p0) >= p1; }
int StateCheck_PlayerDistFar(int d, int p0, int) { return PlayerDist(d) >= p0; }
int StateCheck_PlayerDistNear(int d, int p0, int) { return PlayerDist(d) <= p0; }

using StateCheckFunc = int (*)(int unit_index, int param0, int param1);
// The position in this table is the kind number: 2 is StateCheck_MyHPRate, 17 is StateCheck_True,
// 47 the last. New tests belong at the end, as inserting one would shift the meaning of the kinds
// behind it. Entry 0 is null and must not be called.
constexpr StateCheckFunc check_state_func[48] = {
    nullptr,
    StateCheck_FriendNumFew, StateCheck_MyHPRate, StateCheck_FriendHPRate, StateCheck_CharaHPRate,
    StateCheck_EnemyDistFar, StateCheck_EnemyDistNear, StateCheck_CharaDeath, StateCheck_CharaDistNear,
    StateCheck_CharaDistFar, StateCheck_InstDestNear, StateCheck_InstTargetNear, StateCheck_InstTargetDeath,
    StateCheck_EnemyWithinRange, StateCheck_EnemyWithoutRange, StateCheck_EnemyWithinPosToPos,
    StateCheck_EnemyWithoutPosToPos, StateCheck_True, StateCheck_CharaExist, StateCheck_TurnNumAfter,
    StateCheck_TurnNumBefore, StateCheck_MyTurnNumAfter, StateCheck_MyTurnNumBefore, StateCheck_CharaTurnAfter,
    StateCheck_CharaTurnBefore, StateCheck_FlagEqual, StateCheck_FlagHigh, StateCheck_FlagLow,
    StateCheck_FriendNumMany, StateCheck_RuneCountFew, StateCheck_RuneCountMany, StateCheck_EnemyNumFew,
    StateCheck_EnemyNumMany, StateCheck_MyHPRateHaveRecoverMeans, StateCheck_FriendHPRateHaveRecoverMeans,
    StateCheck_CharaHPRateHaveRecoverMeans, StateCheck_PosNear, StateCheck_PosFar, StateCheck_PosAtr,
    StateCheck_PosDifferentAtr, StateCheck_PosGoodAtr, StateCheck_PosNoGoodAtr, StateCheck_GoodAtr,
    StateCheck_NoGoodAtr, StateCheck_GroupUnitNumFew, StateCheck_GroupUnitNumMany, StateCheck_PlayerDistFar,
    StateCheck_PlayerDistNear,
};

}  // namespace

int SlgAIState_CheckState(int unit_index, int type, int param0, int param1) {
    // Keeps the null entry 0 and indices past the table from being called. The upper limit has to
    // grow together with the table.
    if (type < 1 || type > 47) return 0;
    return check_state_func[type](unit_index, param0, param1) ? 1 : 0;
}

const char* SlgAIState_GetTypeStr(int) { return nullptr; }
const char* SlgAIState_GetTypeStrNoPrefix(int) { return nullptr; }
const char* SlgAIState_GetExplainStr(int) { return nullptr; }
const char* SlgAIState_GetParamExplainStr(int, int) { return nullptr; }
int SlgAIState_GetParamKind(int, int) { return 0; }
