/*
 * Holds the conditions that decide a battle's win, loss, unit-group creation and events, and
 * evaluates them on request. Setters fill numbered slots in one shared table;
 * SlgGame_InitCheckWork wipes that table, so it has to run before stage-specific conditions are
 * set. A check looks up the function for each slot's kind, collects the answers, then tries the
 * relation masks: the conditions named in one mask are joined by AND, the masks by OR. An event
 * that holds may also change a game flag and reserve a unit group. The same slots can be turned
 * into a list of grid cells, which shows where the position conditions are met.
 */
#include "src/game/slg/slg_game_check.h"

#include <algorithm>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_ai_state.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

constexpr u64 ABSENT_STATUS = 0xa0000000;   // dead or removed

// Zero is the resting state: kind 0 has no function and relation 0 never holds, so a wiped slot
// cannot trigger anything. group_check is indexed by the stage group id and event_check by the
// event number.
struct SlgGameCheckData_ {
    SLG_GAME_CHECK_WORK game_check[2];   // 0 win, 1 lose
    SLG_GAME_CHECK_WORK group_check[SLG_GAME_GROUP_CHECK_MAX];
    SLG_GAME_CHECK_EVENT_WORK event_check[SLG_GAME_EVENT_CHECK_MAX];
    int checking_result;   // 1 while SlgGame_CheckResult runs
};
SlgGameCheckData_ SlgGameCheckData;

// Only the first nums entries of pos are meaningful; the rest may be left over from an earlier
// build.
struct SlgGameCheckOneAreaWork_ {
    int nums;
    SLGGRID_POS pos[SLGGRID_AREA_POS_MAX];
};
// Working storage of MakeAreaInfo: one cell list per condition, scratch for the intersection of a
// single relation, and total for the union of the shown relations. It is one shared object, so
// each call overwrites the lists of the one before.
struct SlgGameCheckAreaWork_ {
    SlgGameCheckOneAreaWork_ list[SLG_GAME_CHECK_NUM];
    SlgGameCheckOneAreaWork_ total;
    SlgGameCheckOneAreaWork_ scratch;
};
SlgGameCheckAreaWork_ SlgGameCheckAreaWork;

// ---- Condition helpers ------------------------------------------------------------------------

SLGGRID_POS PosFromParam(int param) {
    // The row sits in bits 8 to 15 and the column in the low byte, so 0x0305 is row 3, column 5.
    // Both bytes are taken as signed: 0xff becomes -1, a position off the grid.
    return SLGGRID_POS{static_cast<s8>((param >> 8) & 0xff), static_cast<s8>(param & 0xff)};
}

bool HasUnit(int unit) { return SlgUnit_GetUnitWork(unit) != nullptr; }
// The slot is tested first, so the status is not asked of an empty one.
bool Present(int unit) { return HasUnit(unit) && !SlgUnit_CheckStatus(unit, ABSENT_STATUS); }
// The unit's id is converted before the comparison but `chara` is not, so conditions have to name
// the converted id.
bool IsChara(int unit, int chara) { return SlgData_ConvertRealCharaID(SlgUnit_GetCharaID(unit, 0)) == chara; }

SLGGRID_POS UnitPos(int unit) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(unit, &p);
    return p;
}

// Some present unit passing `test`.
template <typename F>
bool AnyPresent(F test) {
    // The scan ends at the first match, and `test` is run on present units only, so it may read
    // position and HP without checking the slot again.
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (Present(u) && test(u)) return true;
    return false;
}

int Dist(int unit, int pos_param) {
    const SLGGRID_POS p = PosFromParam(pos_param), at = UnitPos(unit);
    return SlgGrid_GetDist(&p, &at);
}

// The rows and columns of a rectangle given by two corners in either order.
struct Rect {
    int v0, v1, h0, h1;
};
// Sorts rows and columns separately, so any two opposite corners work: 0x0502 and 0x0207 give rows
// 2 to 5 and columns 2 to 7.
Rect RectOf(int corner0, int corner1) {
    const SLGGRID_POS a = PosFromParam(corner0), b = PosFromParam(corner1);
    return {a.v < b.v ? a.v : b.v, a.v < b.v ? b.v : a.v, a.h < b.h ? a.h : b.h, a.h < b.h ? b.h : a.h};
}
// Inside the rectangle, borders included.
bool InRect(const SLGGRID_POS& p, int corner0, int corner1) {
    const Rect r = RectOf(corner0, corner1);
    return p.v >= r.v0 && p.v <= r.v1 && p.h >= r.h0 && p.h <= r.h1;
}
// On the border of the rectangle or outside it.
bool OnOrOutRect(const SLGGRID_POS& p, int corner0, int corner1) {
    // Border cells satisfy this test and InRect alike. With rows 2 to 5, a unit on row 2 between
    // the outer columns is both in and out, while one on row 3 off the outer columns is only in.
    const Rect r = RectOf(corner0, corner1);
    return p.v <= r.v0 || p.v >= r.v1 || p.h <= r.h0 || p.h >= r.h1;
}

// With skip_40000 set, units carrying status bit 0x40000 are left out of the count.
int SideUnitNum(int side, bool skip_40000) {
    int n = 0;
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (Present(u) && SlgAIState_CheckSide(u, side) && !(skip_40000 && SlgUnit_CheckStatus(u, 0x40000))) n++;
    return n;
}

int GroupUnitNum(int group) {
    int n = 0;
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        // The type is read before Present is tested, so SlgUnit_GetUnitType is called for empty
        // slots too. Units of types 3 and 4 do not count towards their group.
        const int type = SlgUnit_GetUnitType(u);
        if (Present(u) && type != 3 && type != 4 && SlgUnit_GetGroupIndex(u) == group) n++;
    }
    return n;
}

// -1 when the item was not found in this stage.
int FoundItemNum(int item_id) {
    // The first stack with the id gives the answer; counts of several stacks are not added up.
    const int n = SlgGameWork_GetStageItemStackNums();
    for (int i = 0; i < n; i++)
        if (SlgGameWork_GetStageItemID(i) == item_id) return SlgGameWork_GetStageItemNums(i);
    return -1;
}

// A unit of character p0 (present or not) attacked this turn by a unit passing `by`.
template <typename F>
bool Attacked(int chara, F by) {
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!HasUnit(u) || !IsChara(u, chara)) continue;
        // A negative index means there is no attacker to test. The attacker needs a filled slot
        // but not Present, so an attack still counts when the attacker has since died.
        const int attacker = SlgUnit_GetTurnAttackedUnit(u);
        if (attacker >= 0 && HasUnit(attacker) && by(attacker)) return true;
    }
    return false;
}

// Mode 1 is SLG_GAME_MODE_BATTLE. The turn conditions built on this are false during placement,
// events and results, when the current unit says nothing about a running turn.
bool InTurns() { return SlgGame_GetMode() == 1; }

// ---- The condition kinds ----------------------------------------------------------------------

int GameCheck_RepeatGroup(int, int, int) { return 1; }
// The first unit of the character decides, present or not. The rate is rounded down: 31 of 101 HP
// is 30 percent and meets a limit of 30. A limit below 1 asks for exactly 0 HP instead, because 1
// of 150 HP would also round down to 0 percent.
int GameCheck_CharaHPRateLittle(int p0, int p1, int) {
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!HasUnit(u) || !IsChara(u, p0)) continue;
        const int hp = SlgUnit_GetHP(u), max = SlgUnit_GetParam(u, 0);
        if (p1 < 1 ? hp == 0 : (max > 0 && hp * 100 / max <= p1)) return 1;
        // A dead or removed unit counts as low whatever HP it still has. The raw status answer is
        // returned, which SlgGame_CheckDirect turns into 0 or 1.
        return SlgUnit_CheckStatus(u, ABSENT_STATUS);
    }
    // Without any unit of the character the condition holds, so it is also true before that
    // character has been created.
    return 1;
}
// Works on the unrounded rate, so 299 of 1000 HP (29.9 percent) does not reach 30. Unlike the
// low-HP kind, it needs a present unit; a missing or dead character gives 0.
int GameCheck_CharaHPRateMuch(int p0, int p1, int) {
    return AnyPresent([&](int u) {
        const int max = SlgUnit_GetParam(u, 0);
        return IsChara(u, p0) && max > 0 && static_cast<float>(SlgUnit_GetHP(u)) * 100.0f / max >= p1;
    });
}
// Units with status 0x40000 are ignored only when the question is whether side 0 has nobody left
// (p0 and p1 both 0), so they cannot keep that side in the battle alone. With p1 at 1 they count
// again.
int GameCheck_UnitNumFew(int p0, int p1, int) { return SideUnitNum(p0, p0 == 0 && p1 == 0) <= p1; }
int GameCheck_UnitNumMany(int p0, int p1, int) { return SideUnitNum(p0, false) >= p1; }
// A group that has not been created has 0 units and so passes; GameCheck_CreatedGroupUnitNumFew is
// the form that waits for creation.
int GameCheck_GroupUnitNumFew(int p0, int p1, int) { return GroupUnitNum(p0) <= p1; }
int GameCheck_GroupUnitNumMany(int p0, int p1, int) { return GroupUnitNum(p0) >= p1; }
int GameCheck_CharaReachAreaIn(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return IsChara(u, p0) && Dist(u, p1) <= p2; });
}
// The limit belongs to both distance kinds: a unit exactly p2 away satisfies the in form and the
// out form.
int GameCheck_CharaReachAreaOut(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return IsChara(u, p0) && Dist(u, p1) >= p2; });
}
int GameCheck_UnitReachAreaIn(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return SlgAIState_CheckSide(u, p0) && Dist(u, p1) <= p2; });
}
int GameCheck_UnitReachAreaOut(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return SlgAIState_CheckSide(u, p0) && Dist(u, p1) >= p2; });
}
int GameCheck_CharaReachPosToPosIn(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return IsChara(u, p0) && InRect(UnitPos(u), p1, p2); });
}
int GameCheck_CharaReachPosToPosOut(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return IsChara(u, p0) && OnOrOutRect(UnitPos(u), p1, p2); });
}
int GameCheck_UnitReachPosToPosIn(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return SlgAIState_CheckSide(u, p0) && InRect(UnitPos(u), p1, p2); });
}
int GameCheck_UnitReachPosToPosOut(int p0, int p1, int p2) {
    return AnyPresent([&](int u) { return SlgAIState_CheckSide(u, p0) && OnOrOutRect(UnitPos(u), p1, p2); });
}
int GameCheck_TurnNumAfter(int p0, int, int) { return SlgTurn_GetTotalTurn() >= p0; }
int GameCheck_TurnNumBefore(int p0, int, int) { return SlgTurn_GetTotalTurn() <= p0; }
int GameCheck_GetItemMany(int p0, int p1, int) {
    const int n = FoundItemNum(p0);
    // An item not found is treated as a count of 0, so it passes only for a required number of 0
    // or less. GameCheck_GetItemFew follows the same rule with 0 <= p1.
    return n < 0 ? p1 < 1 : n >= p1;
}
int GameCheck_GetItemFew(int p0, int p1, int) {
    const int n = FoundItemNum(p0);
    return n < 0 ? p1 >= 0 : n <= p1;
}
int GameCheck_HaveItemMany(int p0, int p1, int) { return SlgItem_GetItemNum(p0) >= p1; }
int GameCheck_HaveItemFew(int p0, int p1, int) { return SlgItem_GetItemNum(p0) <= p1; }
int GameCheck_AttributeGridNum(int p0, int p1, int) {
    // Compares the grid's cell counts of two attributes; a tie fails here and is covered by
    // GameCheck_AttributeGridEqual.
    return SlgGrid_GetGridAttributeNums(p0) > SlgGrid_GetGridAttributeNums(p1);
}
int GameCheck_FlagEqual(int p0, int p1, int) { return gFlagGetValue(static_cast<u_int>(p0)) == p1; }
int GameCheck_FlagHigh(int p0, int p1, int) { return gFlagGetValue(static_cast<u_int>(p0)) > p1; }
int GameCheck_FlagLow(int p0, int p1, int) { return gFlagGetValue(static_cast<u_int>(p0)) < p1; }
int GameCheck_NextTurnChara(int p0, int, int) {
    const int u = SlgTurn_GetCurrentUnitIndex();
    return InTurns() && u >= 0 && HasUnit(u) && IsChara(u, p0);
}
int GameCheck_NextTurnUnit(int p0, int, int) {
    const int u = SlgTurn_GetCurrentUnitIndex();
    return InTurns() && u >= 0 && HasUnit(u) && SlgAIState_CheckSide(u, p0);
}
int GameCheck_CharaTurnAfter(int p0, int p1, int) {
    return InTurns() && AnyPresent([&](int u) { return IsChara(u, p0) && SlgTurn_GetUnitTurnNum(u) >= p1; });
}
int GameCheck_CharaTurnBefore(int p0, int p1, int) {
    return InTurns() && AnyPresent([&](int u) { return IsChara(u, p0) && SlgTurn_GetUnitTurnNum(u) <= p1; });
}
int GameCheck_AttackedChara(int p0, int p1, int) {
    return Attacked(p0, [&](int a) { return IsChara(a, p1); });
}
// Holds at all times, so it does not change the outcome of a relation that names it along with
// other conditions. Its work is as a marker: MakeAreaInfo shows only relations that contain this
// kind. In a relation of its own it would make the whole check hold.
int GameCheck_DispArea(int, int, int) { return 1; }
// SlgGame_DeadEventCheck raises this flag for the length of its pass and clears it afterwards,
// which ties the condition to that pass.
int GameCheck_DeadEvent(int, int, int) { return gFlagGetValue(SLG_GAME_DEAD_EVENT_FLAG) != 0; }
// A marker like the display kind: true when evaluated, and looked up by
// SlgGame_IsAnotherPowerGroup through HasKind.
int GameCheck_AnotherPower(int, int, int) { return 1; }
int GameCheck_AttributeGridEqual(int p0, int p1, int) {
    return SlgGrid_GetGridAttributeNums(p0) == SlgGrid_GetGridAttributeNums(p1);
}
int GameCheck_AttackedUnit(int p0, int p1, int) {
    return Attacked(p0, [&](int a) { return SlgAIState_CheckSide(a, p1) != 0; });
}
// A plain negation, so it also holds when no unit of character p0 exists.
int GameCheck_NoAttackedChara(int p0, int p1, int p2) { return !GameCheck_AttackedChara(p0, p1, p2); }
int GameCheck_NoAttackedUnit(int p0, int p1, int p2) { return !GameCheck_AttackedUnit(p0, p1, p2); }
int GameCheck_CreatedGroupUnitNumFew(int p0, int p1, int p2) {
    return SlgGameWork_CheckGroupCreateFlag(p0) && GameCheck_GroupUnitNumFew(p0, p1, p2);
}
int GameCheck_CreatedGroupUnitNumMany(int p0, int p1, int p2) {
    return SlgGameWork_CheckGroupCreateFlag(p0) && GameCheck_GroupUnitNumMany(p0, p1, p2);
}
// Inside a win or lose condition the nested SlgGame_CheckResult answers 0, so this kind and the
// two after it all hold there. In group and event checks they see the real result.
int GameCheck_NotResultWin(int, int, int) { return SlgGame_CheckResult() != 1; }
int GameCheck_NotResultLose(int, int, int) { return SlgGame_CheckResult() != 2; }
int GameCheck_NotResult(int, int, int) { return SlgGame_CheckResult() == 0; }

using GameCheckFunc = int (*)(int, int, int);
// The index is the kind number stored in check_type, so the order is fixed: inserting or moving an
// entry would change the meaning of existing conditions. The KIND_ constants, the cases in
// SlgGame_GetCheckTargetChara, the defaults in SlgGame_InitCheckWork and the area table all rely
// on these positions. A null entry makes SlgGame_CheckDirect answer 0.
const GameCheckFunc game_check_func[SLG_GAME_CHECK_TYPE_MAX] = {
    nullptr,
    GameCheck_RepeatGroup,
    GameCheck_CharaHPRateLittle,
    GameCheck_CharaHPRateMuch,
    GameCheck_UnitNumFew,
    GameCheck_UnitNumMany,
    GameCheck_GroupUnitNumFew,
    GameCheck_GroupUnitNumMany,
    GameCheck_CharaReachAreaIn,
    GameCheck_CharaReachAreaOut,
    GameCheck_UnitReachAreaIn,
    GameCheck_UnitReachAreaOut,
    GameCheck_CharaReachPosToPosIn,
    GameCheck_CharaReachPosToPosOut,
    GameCheck_UnitReachPosToPosIn,
    GameCheck_UnitReachPosToPosOut,
    GameCheck_TurnNumAfter,
    GameCheck_TurnNumBefore,
    GameCheck_GetItemMany,
    GameCheck_GetItemFew,
    GameCheck_HaveItemMany,
    GameCheck_HaveItemFew,
    GameCheck_AttributeGridNum,
    GameCheck_FlagEqual,
    GameCheck_FlagHigh,
    GameCheck_FlagLow,
    GameCheck_NextTurnChara,
    GameCheck_NextTurnUnit,
    GameCheck_CharaTurnAfter,
    GameCheck_CharaTurnBefore,
    GameCheck_AttackedChara,
    GameCheck_DispArea,
    GameCheck_DeadEvent,
    GameCheck_AnotherPower,
    GameCheck_AttributeGridEqual,
    GameCheck_AttackedUnit,
    GameCheck_NoAttackedChara,
    GameCheck_NoAttackedUnit,
    GameCheck_CreatedGroupUnitNumFew,
    GameCheck_CreatedGroupUnitNumMany,
    GameCheck_NotResultWin,
    GameCheck_NotResultLose,
    GameCheck_NotResult,
    nullptr,
};

// Kinds that are also searched for by number with HasKind. The values have to match the positions
// in game_check_func.
constexpr int KIND_REPEAT_GROUP = 1;
constexpr int KIND_DISP_AREA = 31;
constexpr int KIND_DEAD_EVENT = 32;
constexpr int KIND_ANOTHER_POWER = 33;

// ---- Flag operations --------------------------------------------------------------------------

void GameCheckFlag_SetValue(u_int flag_id, int param) { gFlagSetValue(flag_id, static_cast<u_char>(param & 255)); }
// The amount is passed on whole here, whereas the set operation keeps only the low 8 bits: setting
// 256 stores 0.
void GameCheckFlag_IncValue(u_int flag_id, int param) { gFlagIncValue(flag_id, param); }
void GameCheckFlag_DecValue(u_int flag_id, int param) { gFlagIncValue(flag_id, -param); }
// Indexed by the event's flag operation type: 1 sets, 2 adds, 3 subtracts. Entry 0 is null, so
// callers have to test the type first, as SlgGame_EventCheck does.
void (*const game_check_flag_func[4])(u_int, int) = {nullptr, GameCheckFlag_SetValue, GameCheckFlag_IncValue,
                                                     GameCheckFlag_DecValue};

// ---- Area builders ----------------------------------------------------------------------------

void AreaAdd(SlgGameCheckOneAreaWork_* list, int v, int h) {
    // Once the list is full, further cells are dropped silently.
    if (list->nums < SLGGRID_AREA_POS_MAX)
        list->pos[list->nums++] = SLGGRID_POS{static_cast<s8>(v), static_cast<s8>(h)};
}

// The square around the centre is clipped to the grid before the scan: the
// radius comes from stage data and may be far larger than the grid. 512
// reaches past every cell from any centre a parameter can name.
void MakeArea_ReachAreaIn(SlgGameCheckOneAreaWork_* list, int, int p1, int p2) {
    const SLGGRID_POS c = PosFromParam(p1);
    // The lower bound of -1 makes a negative radius give an empty scan, since the first row then
    // lies past the last. The upper bound also keeps the additions and subtractions below from
    // overflowing. With centre row 1 and radius 3 the rows run from 0 to 4.
    const int r = std::clamp(p2, -1, 512);
    const int v0 = std::max(c.v - r, 0), v1 = std::min(c.v + r, SLGGRID_NUM - 1);
    const int h0 = std::max(c.h - r, 0), h1 = std::min(c.h + r, SLGGRID_NUM - 1);
    for (int v = v0; v <= v1; v++)
        for (int h = h0; h <= h1; h++) {
            const SLGGRID_POS at{static_cast<s8>(v), static_cast<s8>(h)};
            // The square only narrows the scan; the distance test against the original p2 decides,
            // just as in the condition itself, so the cells match where a unit would trigger it.
            if (SlgGrid_GetDist(&c, &at) <= p2) AreaAdd(list, v, h);
        }
}
void MakeArea_ReachAreaOut(SlgGameCheckOneAreaWork_* list, int, int p1, int p2) {
    const SLGGRID_POS c = PosFromParam(p1);
    for (int v = 0; v < SLGGRID_NUM; v++)
        for (int h = 0; h < SLGGRID_NUM; h++) {
            const SLGGRID_POS at{static_cast<s8>(v), static_cast<s8>(h)};
            // Uses the same >= as the condition, so cells exactly p2 away are included.
            if (SlgGrid_GetDist(&c, &at) >= p2) AreaAdd(list, v, h);
        }
}
void MakeArea_ReachPosToPosIn(SlgGameCheckOneAreaWork_* list, int, int p1, int p2) {
    for (int v = 0; v < SLGGRID_NUM; v++)
        for (int h = 0; h < SLGGRID_NUM; h++)
            if (InRect(SLGGRID_POS{static_cast<s8>(v), static_cast<s8>(h)}, p1, p2)) AreaAdd(list, v, h);
}
void MakeArea_ReachPosToPosOut(SlgGameCheckOneAreaWork_* list, int, int p1, int p2) {
    for (int v = 0; v < SLGGRID_NUM; v++)
        for (int h = 0; h < SLGGRID_NUM; h++)
            if (OnOrOutRect(SLGGRID_POS{static_cast<s8>(v), static_cast<s8>(h)}, p1, p2)) AreaAdd(list, v, h);
}
// The character and the side forms of each kind build the same cells.
void MakeArea_CharaReachAreaIn(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachAreaIn(l, p0, p1, p2);
}
void MakeArea_UnitReachAreaIn(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachAreaIn(l, p0, p1, p2);
}
void MakeArea_CharaReachAreaOut(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachAreaOut(l, p0, p1, p2);
}
void MakeArea_UnitReachAreaOut(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachAreaOut(l, p0, p1, p2);
}
void MakeArea_CharaReachPosToPosIn(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachPosToPosIn(l, p0, p1, p2);
}
void MakeArea_UnitReachPosToPosIn(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachPosToPosIn(l, p0, p1, p2);
}
void MakeArea_CharaReachPosToPosOut(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachPosToPosOut(l, p0, p1, p2);
}
void MakeArea_UnitReachPosToPosOut(SlgGameCheckOneAreaWork_* l, int p0, int p1, int p2) {
    MakeArea_ReachPosToPosOut(l, p0, p1, p2);
}

using MakeAreaFunc = void (*)(SlgGameCheckOneAreaWork_*, int, int, int);
// Parallel to game_check_func: only kinds 8 to 15 describe cells. The entries not written out
// after them are null, and MakeAreaInfo leaves the list of such a kind empty.
const MakeAreaFunc game_check_make_area_func[SLG_GAME_CHECK_TYPE_MAX] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    MakeArea_CharaReachAreaIn,
    MakeArea_CharaReachAreaOut,
    MakeArea_UnitReachAreaIn,
    MakeArea_UnitReachAreaOut,
    MakeArea_CharaReachPosToPosIn,
    MakeArea_CharaReachPosToPosOut,
    MakeArea_UnitReachPosToPosIn,
    MakeArea_UnitReachPosToPosOut,
};

bool ListHas(const SlgGameCheckOneAreaWork_& list, const SLGGRID_POS& p) {
    for (int i = 0; i < list.nums; i++)
        if (list.pos[i].v == p.v && list.pos[i].h == p.h) return true;
    return false;
}

// Builds the cells in three stages: a list for each condition, the intersection of the lists
// within each shown relation, and the union of those results. It evaluates no condition, so the
// area is the same whether or not the check holds at the moment. Returns null when no cell is
// left.
SLGGRID_AREAINFO* MakeAreaInfo(const SLG_GAME_CHECK_WORK& check) {
    SlgGameCheckAreaWork_& w = SlgGameCheckAreaWork;
    for (int k = 0; k < SLG_GAME_CHECK_NUM; k++) {
        w.list[k].nums = 0;
        const int type = check.check_type[k];
        if (type < 0 || type >= SLG_GAME_CHECK_TYPE_MAX) continue;
        if (MakeAreaFunc f = game_check_make_area_func[type])
            f(&w.list[k], check.check_param[k][0], check.check_param[k][1], check.check_param[k][2]);
    }
    w.total.nums = 0;
    for (int r = 0; r < SLG_GAME_CHECK_NUM; r++) {
        // Bit k stands for condition k. With kinds 12 and 31 in slots 0 and 1, mask 3 shows the
        // rectangle of slot 0, while mask 1 shows nothing because the display kind is not part of
        // it.
        const int rel = check.check_relation[r];
        bool shown = false;
        for (int k = 0; k < SLG_GAME_CHECK_NUM; k++)
            if ((rel >> k & 1) && check.check_type[k] == KIND_DISP_AREA) shown = true;
        if (rel == 0 || !shown) continue;
        bool first = true;
        w.scratch.nums = 0;
        for (int k = 0; k < SLG_GAME_CHECK_NUM; k++) {
            // A condition with an empty list sets no limit. Otherwise a turn or flag condition,
            // and the display kind itself, would wipe out the area of the position conditions they
            // are joined with.
            if (!(rel >> k & 1) || w.list[k].nums == 0) continue;
            if (first) {
                // The first list is copied rather than filtered, because there is nothing to
                // intersect it with yet; later lists only remove cells from the copy.
                w.scratch = w.list[k];
                first = false;
                continue;
            }
            int kept = 0;
            // Filters in place: kept never passes i, so a write lands only on an entry that has
            // already been read.
            for (int i = 0; i < w.scratch.nums; i++)
                if (ListHas(w.list[k], w.scratch.pos[i])) w.scratch.pos[kept++] = w.scratch.pos[i];
            w.scratch.nums = kept;
        }
        // Relations may overlap, so cells already in the total are skipped and each cell is passed
        // to the grid once.
        for (int i = 0; i < w.scratch.nums; i++)
            if (!ListHas(w.total, w.scratch.pos[i])) AreaAdd(&w.total, w.scratch.pos[i].v, w.scratch.pos[i].h);
    }
    return w.total.nums == 0 ? nullptr : SlgGrid_MakePointer(w.total.pos, w.total.nums);
}

// ---- Checks -----------------------------------------------------------------------------------

SLG_GAME_CHECK_WORK* ResultWork(int result) {
    // This and the next lookups give null for an index out of range. The setters, getters and
    // checks below accept that null, so a bad index is ignored or answers 0 instead of reaching
    // outside the table.
    return result >= 0 && result < 2 ? &SlgGameCheckData.game_check[result] : nullptr;
}
SLG_GAME_CHECK_WORK* GroupWork(int group_id) {
    return group_id >= 0 && group_id < SLG_GAME_GROUP_CHECK_MAX ? &SlgGameCheckData.group_check[group_id] : nullptr;
}
SLG_GAME_CHECK_EVENT_WORK* EventWork(int no) {
    return no >= 0 && no < SLG_GAME_EVENT_CHECK_MAX ? &SlgGameCheckData.event_check[no] : nullptr;
}
SLG_GAME_CHECK_WORK* EventCheckWork(int no) { return EventWork(no) ? &EventWork(no)->event_check : nullptr; }

void SetType(SLG_GAME_CHECK_WORK* w, int no, int type, int p0, int p1, int p2) {
    // A bad slot or kind leaves the old condition as it was; the kind and its three parameters are
    // replaced together or not at all.
    if (!w || no < 0 || no >= SLG_GAME_CHECK_NUM || type < 0 || type >= SLG_GAME_CHECK_TYPE_MAX) return;
    w->check_type[no] = type;
    w->check_param[no][0] = p0;
    w->check_param[no][1] = p1;
    w->check_param[no][2] = p2;
}
// The relation is a bit mask over the condition slots of the same check: 5 asks for conditions 0
// and 2 together.
void SetRelation(SLG_GAME_CHECK_WORK* w, int no, int relation) {
    if (w && no >= 0 && no < SLG_GAME_CHECK_NUM) w->check_relation[no] = relation;
}
int GetType(const SLG_GAME_CHECK_WORK* w, int no) {
    return w && no >= 0 && no < SLG_GAME_CHECK_NUM ? w->check_type[no] : 0;
}
int GetParam(const SLG_GAME_CHECK_WORK* w, int no, int n) {
    return w && no >= 0 && no < SLG_GAME_CHECK_NUM && n >= 0 && n < 3 ? w->check_param[no][n] : 0;
}
int GetRelation(const SLG_GAME_CHECK_WORK* w, int no) {
    return w && no >= 0 && no < SLG_GAME_CHECK_NUM ? w->check_relation[no] : 0;
}

int CheckOne(const SLG_GAME_CHECK_WORK* w, int no) {
    if (!w || no < 0 || no >= SLG_GAME_CHECK_NUM) return 0;
    return SlgGame_CheckDirect(w->check_type[no], w->check_param[no][0], w->check_param[no][1], w->check_param[no][2]);
}

// `held` carries one answer per condition slot. Holds when every slot named in the mask is
// nonzero; slots outside the mask do not matter.
int RelationHolds(const SLG_GAME_CHECK_WORK* w, int no, const int* held) {
    if (!w || no < 0 || no >= SLG_GAME_CHECK_NUM) return 0;
    const int rel = w->check_relation[no];
    // An empty mask would otherwise pass the loop with nothing to fail on, and every unused group
    // or event slot would count as holding.
    if (rel == 0) return 0;
    for (int k = 0; k < SLG_GAME_CHECK_NUM; k++)
        if ((rel >> k & 1) && !held[k]) return 0;
    return 1;
}

int RelationOne(const SLG_GAME_CHECK_WORK* w, int no) {
    int held[SLG_GAME_CHECK_NUM];
    // All slots are evaluated, including those the relation does not name.
    for (int k = 0; k < SLG_GAME_CHECK_NUM; k++) held[k] = CheckOne(w, k);
    return RelationHolds(w, no, held);
}

// Every condition first, then the relations in order.
int Check(const SLG_GAME_CHECK_WORK* w) {
    if (!w) return 0;
    int held[SLG_GAME_CHECK_NUM];
    // Each condition is evaluated once and its answer shared, so relations naming the same
    // condition cannot disagree within one check.
    for (int k = 0; k < SLG_GAME_CHECK_NUM; k++) held[k] = CheckOne(w, k);
    for (int r = 0; r < SLG_GAME_CHECK_NUM; r++)
        if (RelationHolds(w, r, held)) return 1;
    return 0;
}

// Looks at the stored kinds only, whether or not a relation names the slot. `w` must not be null.
bool HasKind(const SLG_GAME_CHECK_WORK* w, int kind) {
    for (int k = 0; k < SLG_GAME_CHECK_NUM; k++)
        if (w->check_type[k] == kind) return true;
    return false;
}

// A check of a group already created counts as not holding, unless it repeats.
int GroupedCheck(const SLG_GAME_CHECK_WORK* w, int group_id) {
    // Group id 0 stands for no group and skips this test. For any other id, creation of the group
    // shuts the check off, which stops it from bringing the same group twice; a kind 1 condition
    // in any slot lifts that.
    if (group_id != 0 && SlgGameWork_CheckGroupCreateFlag(group_id) && !HasKind(w, KIND_REPEAT_GROUP)) return 0;
    return Check(w);
}

}  // namespace

void SlgGame_InitCheckWork() {
    // Clears the group and event conditions and the checking_result guard as well, so conditions
    // set before this call are lost.
    std::memset(&SlgGameCheckData, 0, sizeof SlgGameCheckData);
    // Win when no unit of side 1 is left, lose when none of side 0 is.
    SlgGame_SetCheckType(0, 0, 4, 1, 0, 0);
    // Mask 1 names condition 0 alone. Without a relation the condition would be evaluated but
    // could never bring a victory.
    SlgGame_SetCheckRelation(0, 0, 1);
    // Side 0 with a limit of 0 is the case in which GameCheck_UnitNumFew leaves out units with
    // status 0x40000, so the battle is lost when only such units remain.
    SlgGame_SetCheckType(1, 0, 4, 0, 0, 0);
    SlgGame_SetCheckRelation(1, 0, 1);
}

void SlgGame_SetCheckType(int result, int no, int type, int param0, int param1, int param2) {
    SetType(ResultWork(result), no, type, param0, param1, param2);
}
void SlgGame_SetGroupCheckType(int group_id, int no, int type, int param0, int param1, int param2) {
    SetType(GroupWork(group_id), no, type, param0, param1, param2);
}
void SlgGame_SetEventCheckType(int event_no, int no, int type, int param0, int param1, int param2) {
    SetType(EventCheckWork(event_no), no, type, param0, param1, param2);
}
void SlgGame_SetCheckRelation(int result, int no, int relation) { SetRelation(ResultWork(result), no, relation); }
void SlgGame_SetGroupCheckRelation(int group_id, int no, int relation) {
    SetRelation(GroupWork(group_id), no, relation);
}
void SlgGame_SetEventCheckRelation(int event_no, int no, int relation) {
    SetRelation(EventCheckWork(event_no), no, relation);
}

// The type is stored unchecked; SlgGame_EventCheck runs the operation only for types 1 to 3.
void SlgGame_SetFlagOp(int no, int type, u_int flag_id, int param) {
    if (SLG_GAME_CHECK_EVENT_WORK* e = EventWork(no)) {
        e->type = type;
        e->flag = flag_id;
        e->param = param;
    }
}

// The group id matters even when `create` is 0: it still shuts the event off once that group
// exists, and it is what SlgGame_IsAnotherPowerGroup matches.
void SlgGame_SetGroup(int no, int group_id, int create) {
    if (SLG_GAME_CHECK_EVENT_WORK* e = EventWork(no)) {
        e->group_id = group_id;
        e->create = create;
    }
}

int SlgGame_GetCheckType(int result, int no) { return GetType(ResultWork(result), no); }
int SlgGame_GetGroupCheckType(int group_id, int no) { return GetType(GroupWork(group_id), no); }
int SlgGame_GetEventCheckType(int event_no, int no) { return GetType(EventCheckWork(event_no), no); }
int SlgGame_GetCheckParam(int result, int no, int param_n) { return GetParam(ResultWork(result), no, param_n); }
int SlgGame_GetGroupCheckParam(int group_id, int no, int param_n) { return GetParam(GroupWork(group_id), no, param_n); }
int SlgGame_GetEventCheckParam(int event_no, int no, int param_n) {
    return GetParam(EventCheckWork(event_no), no, param_n);
}
int SlgGame_GetCheckRelation(int result, int no) { return GetRelation(ResultWork(result), no); }
int SlgGame_GetGroupCheckRelation(int group_id, int no) { return GetRelation(GroupWork(group_id), no); }
int SlgGame_GetEventCheckRelation(int event_no, int no) { return GetRelation(EventCheckWork(event_no), no); }
u_int SlgGame_GetFlagId(int no) { return EventWork(no) ? EventWork(no)->flag : 0; }
int SlgGame_GetFlagOpType(int no) { return EventWork(no) ? EventWork(no)->type : 0; }
int SlgGame_GetFlagOpParam(int no) { return EventWork(no) ? EventWork(no)->param : 0; }
int SlgGame_GetGroup(int no) { return EventWork(no) ? EventWork(no)->group_id : 0; }

// The listed kinds are the HP, distance and rectangle conditions whose parameter 0 is a character.
// Other kinds, and an index out of range (which reads as kind 0), give -1.
int SlgGame_GetCheckTargetChara(int result, int no) {
    switch (SlgGame_GetCheckType(result, no)) {
    case 2:
    case 3:
    case 8:
    case 9:
    case 12:
    case 13: return SlgGame_GetCheckParam(result, no, 0);
    default: return -1;
    }
}

const char* SlgGame_GetTypeStr(int) { return nullptr; }
const char* SlgGame_GetTypeStrNoPrefix(int) { return nullptr; }
const char* SlgGame_GetExplainStr(int) { return nullptr; }
int SlgGame_GetParamKind(int, int) { return 0; }
const char* SlgGame_GetParamExplainStr(int, int) { return nullptr; }
const char* SlgGame_GetFlagTypeStr(int) { return nullptr; }
const char* SlgGame_GetFlagTypeStrNoPrefix(int) { return nullptr; }
const char* SlgGame_GetFlagExplainStr(int) { return nullptr; }

int SlgGame_CheckDirect(int type, int param0, int param1, int param2) {
    if (type < 0 || type >= SLG_GAME_CHECK_TYPE_MAX || !game_check_func[type]) return 0;
    // Some conditions return raw nonzero values such as status bits; this narrows them to 0 or 1.
    return game_check_func[type](param0, param1, param2) ? 1 : 0;
}

int SlgGame_CheckResultOne(int result, int no) { return CheckOne(ResultWork(result), no); }
int SlgGame_GroupCheckOne(int group_id, int no) { return CheckOne(GroupWork(group_id), no); }
int SlgGame_EventCheckOne(int event_no, int no) { return CheckOne(EventCheckWork(event_no), no); }
int SlgGame_CheckRelationOne(int result, int no) { return RelationOne(ResultWork(result), no); }
int SlgGame_GroupCheckRelationOne(int group_id, int no) { return RelationOne(GroupWork(group_id), no); }
int SlgGame_EventCheckRelationOne(int event_no, int no) { return RelationOne(EventCheckWork(event_no), no); }

int SlgGame_CheckResult() {
    // A win or lose condition of kinds 40 to 42 asks for the result while it
    // is being decided; the nested question is answered "undecided" instead
    // of recursing until the stack is gone.
    if (SlgGameCheckData.checking_result) return 0;
    SlgGameCheckData.checking_result = 1;
    // Defeat is tested first and wins a tie: if the last units of both sides fall together, the
    // default conditions give 2, not 1.
    const int result = Check(ResultWork(1)) ? 2 : Check(ResultWork(0)) ? 1 : 0;
    // Has to be reached after every evaluation; a guard left at 1 would make all later calls
    // answer 0.
    SlgGameCheckData.checking_result = 0;
    return result;
}

int SlgGame_GroupCheck(int group_id) { return GroupWork(group_id) ? GroupedCheck(GroupWork(group_id), group_id) : 0; }

// Tests the event and, if it holds, carries out the effects the caller allows. With flag_exec and
// create both 0 it changes no flag and reserves no group. Nothing here records that the event has
// fired, so an event without a group runs its flag operation on every such call while its
// conditions hold; an add of 1 called twice adds 2.
int SlgGame_EventCheck(int no, int flag_exec, int create) {
    SLG_GAME_CHECK_EVENT_WORK* e = EventWork(no);
    if (!e || !GroupedCheck(&e->event_check, e->group_id)) return 0;
    if (flag_exec && e->type > 0 && e->type < 4) game_check_flag_func[e->type](e->flag, e->param);
    // Needs the caller's permission, a real group and the event's own create setting. The group is
    // only reserved at this point.
    if (create && e->group_id != 0 && e->create) SlgUnit_ReserveUnitCreateGroup(e->group_id);
    return 1;
}

// Runs the events that contain a kind 32 condition while the flag makes that kind true. Flag
// operations are carried out, but groups are not reserved, since create is passed as 0. The flag
// must be cleared at the end, or later ordinary checks would still see those conditions as true.
void SlgGame_DeadEventCheck() {
    gFlagSetValue(SLG_GAME_DEAD_EVENT_FLAG, 1);
    for (int no = 0; no < SLG_GAME_EVENT_CHECK_MAX; no++)
        if (HasKind(&SlgGameCheckData.event_check[no].event_check, KIND_DEAD_EVENT)) SlgGame_EventCheck(no, 1, 0);
    gFlagSetValue(SLG_GAME_DEAD_EVENT_FLAG, 0);
}

// One event that names the group and has a kind 33 condition in any slot is enough; whether that
// event holds at the moment plays no part.
int SlgGame_IsAnotherPowerGroup(int group_id) {
    for (const SLG_GAME_CHECK_EVENT_WORK& e : SlgGameCheckData.event_check)
        if (e.group_id == group_id && HasKind(&e.event_check, KIND_ANOTHER_POWER)) return 1;
    return 0;
}

SLGGRID_AREAINFO* SlgGame_MakeResultAreaInfo(int result) {
    return ResultWork(result) ? MakeAreaInfo(*ResultWork(result)) : nullptr;
}
SLGGRID_AREAINFO* SlgGame_MakeEventAreaInfo(int no) {
    return EventCheckWork(no) ? MakeAreaInfo(*EventCheckWork(no)) : nullptr;
}
