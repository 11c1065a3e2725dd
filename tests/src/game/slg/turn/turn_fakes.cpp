/*
 * Replaces the functions around the unit turn at link time: a call to a wrapped function lands in
 * its __wrap_ twin, while the __real_ name reaches the function itself. The twins share one
 * global, tf. A test fills in answers there, runs frames, and then reads back what the twins
 * recorded. Some answers are used up by the first read and others hold until changed, which
 * decides whether a test must set them again. Several twins pass the call on to the real function
 * unless the test has asked for scripting.
 */
#include "tests/src/game/slg/turn/turn_fakes.h"

#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_rune.h"
#include "tests/support/wrap_real.h"

// TurnField assigns a fresh TurnFake before and after each test, so answers and records do not
// leak from one test to the next.
TurnFake tf;

namespace {
// Looks up without inserting, unlike operator[], so asking about a unit the test never set leaves
// the map as it was.
int Get(const std::map<int, int>& m, int key, int dflt) {
    auto it = m.find(key);
    return it == m.end() ? dflt : it->second;
}
// A move lasts tf.move_frames calls of SlgUnit_MoveEnd.
std::map<int, int> move_left;
}  // namespace

extern "C" {
// The symbol spells out the name's length, the name and the parameter types: 9, gPadPushF, then ii
// for two ints. If the signature changes, this name must change with it or the call is no longer
// caught. The pad number is ignored, so every pad reports the same keys.
int __wrap__Z9gPadPushFii(int, int key) { return tf.push.count(key) ? 1 : 0; }
int __wrap__Z11gPadRepeatFii(int, int key) { return tf.repeat.count(key) ? 1 : 0; }
int __wrap__Z10gPadPressFii(int, int key) { return tf.press.count(key) ? 1 : 0; }
// This overload takes only the pad and returns a button mask; the one above takes a key as well
// and has a different symbol.
u16 __wrap__Z9gPadPressi(int) { return 0; }
u16 __wrap__Z10gPadRepeati(int) { return tf.pad_repeat; }
int __wrap__Z13MenuWindowSubP15_MenuWindowData(MenuWindowData* wd) {
    // Wraps at both ends: with 5 rows, cursor 0 and a move of -1 give (0 - 1 + 5) % 5 = 4. A
    // single rows count is added, so a move further up than that could leave a negative row. A
    // window without rows is skipped, which also avoids dividing by zero.
    if (tf.sub_move && wd->cursor_y_num > 0)
        wd->cursor_y = static_cast<s8>((wd->cursor_y + tf.sub_move + wd->cursor_y_num) % wd->cursor_y_num);
    tf.sub_move = 0;
    // The answer is taken and cleared, so one command is not chosen again on the next frame. The
    // first window to run its input step gets it, whichever window that is.
    const int s = tf.sub;
    tf.sub = 0;
    return s;
}
void __wrap__Z12gSoundSECalli(int se) { tf.se.push_back(se); }
float __wrap__Z11gPadLStickXi(int) { return tf.stick_x; }
float __wrap__Z11gPadLStickYi(int) { return tf.stick_y; }

// Without a script the AI answers at once with a single wait. A script's return value is handed on
// unchanged, and the call is counted in both cases.
int __wrap__Z12SlgAI_AIMainP18SLG_AI_RESULT_WORKi(SLG_AI_RESULT_WORK* w, int) {
    tf.ai_calls++;
    if (tf.ai) return tf.ai(w);
    w->action[0] = SLG_AI_ACTION_WAIT;
    w->action_num = 1;
    return 1;
}

// Cells are keyed as v * 256 + h, so (2, 3) is 515; the long constant matches the set's element
// type.
int __wrap__Z23SlgUnit_CheckEnableMoveiPK11SLGGRID_POS(int, const SLGGRID_POS* p) {
    return tf.bad_cells.count(p->v * 256L + p->h) ? 0 : 1;
}
int __wrap__Z15SlgUnit_MoveSetiPK11SLGGRID_POS(int u, const SLGGRID_POS* p) {
    tf.moves.emplace_back(u, p->v * 256 + p->h);
    // The old position has to be backed up before the new one is set, or there would be nothing to
    // take the move back to. The unit stands on its target at once; only the end of the move is
    // delayed.
    SlgUnit_BackUpPos(u);
    SlgUnit_SetPos(u, p);
    // The count lives outside tf and is not reset between tests, so it is overwritten at the start
    // of each move.
    move_left[u] = tf.move_frames;
    return 3;
}
// Tests the count before lowering it: with 2 frames the calls return 0, 0, 1. Later calls keep
// returning 1, and a unit that never moved has a count of 0 and ends at once.
int __wrap__Z15SlgUnit_MoveEndi(int u) { return move_left[u]-- <= 0 ? 1 : 0; }
int __wrap__Z25SlgUnit_CheckEnableAttackii(int, int t) { return tf.no_attack.count(t) ? 0 : 1; }
int __wrap__Z28SlgUnit_CheckEnableAttackDirii(int, int d) { return d >= 0 && d < 4 ? 1 : 0; }
// Only notes who attacked whom and hands back no task, so a test sees the request without an
// attack being played.
SLGTASK* __wrap__Z15SlgAttack_Startii(int u, int t) {
    tf.attacks.emplace_back(u, t);
    return nullptr;
}
SLGTASK* __wrap__Z20SlgAttack_StartByDirii(int u, int d) {
    tf.dir_attacks.emplace_back(u, d);
    return nullptr;
}
int __real__Z17SlgMenu_GetSelecti(int);
int __wrap__Z17SlgMenu_GetSelecti(int menu_no) {
    // Menus not listed by the test keep their own answers. A listed menu gives its stored answer
    // once and 0 after that, so a choice is not repeated on the following frames.
    if (!tf.scripted_menus.count(menu_no)) return __real__Z17SlgMenu_GetSelecti(menu_no);
    auto it = tf.select.find(menu_no);
    if (it == tf.select.end()) return 0;
    const int s = it->second;
    tf.select.erase(it);
    return s;
}
SLG_TURN_PRIM* __wrap__Z22SlgTurn_GetCurrentTurnv() { return &tf.entry; }
// Booking is only recorded. The entry and the turn order stay as they are, so a test can run the
// same unit's turn again.
void __wrap__Z25SlgTurn_SetCurrentTurnEndii(int u, int) { tf.booked.push_back(u); }
// Past either end of the scripted order the answer is -1, so a caller may walk the indexes until
// it meets that value.
int __wrap__Z20SlgTurn_GetUnitIndexi(int i) {
    return i >= 0 && i < static_cast<int>(tf.turn_order.size()) ? tf.turn_order[static_cast<size_t>(i)] : -1;
}
int __wrap__Z26SlgTurn_GetSortTurnPrimNumv() { return static_cast<int>(tf.turn_order.size()); }
int __wrap__Z18SlgUnit_GetCharaIDii(int u, int) { return Get(tf.chara, u, 1); }
// The two character checks are exact opposites: 31 and 34 count as support, any other number as
// battle. Units default to character 1, so a test sets tf.chara to get a support unit.
int __wrap__Z16SlgData_IsBattlei(int c) { return c != 34 && c != 31 ? 1 : 0; }
int __wrap__Z17SlgData_IsSupporti(int c) { return c == 34 || c == 31 ? 1 : 0; }
// Keeps just the last switch per unit, so a test sees whether the area ended up shown but not how
// often it changed.
void __wrap__Z26SlgUnit_MoveAreaDispSwitchii(int u, int on) { tf.move_area[u] = on; }
void __wrap__Z28SlgUnit_AttackAreaDispSwitchii(int u, int on) { tf.attack_area[u] = on; }
void __wrap__Z36SlgUnit_AttackAreaFollowCursorSwitchii(int, int) {}
void __wrap__Z32SlgUnit_SetCursorLimitAttackAreaii(int, int) {}
void __wrap__Z26SlgUnit_ChangeDirForBattleii(int, int) {}
void __wrap__Z33SlgUnit_ChangeDirGridPosForBattleiPK11SLGGRID_POS(int, const SLGGRID_POS*) {}
void __wrap__Z33SlgUnit_AttackAreaDispSwitchForAIiii(int, int, int) {}
void __wrap__Z38SlgUnit_AttackAreaDispSwitchForAIByDiriii(int, int, int) {}
void __wrap__Z21SlgUnit_MakeUnitColori(int) {}
int __wrap__Z19SlgUnit_GetUnitSizei(int u) { return Get(tf.size, u, 0); }
int __wrap__Z26SlgMcStepSuspendResumeMaini(int) { return tf.suspend_answer; }
void __wrap__Z16SlgGame_SetBreakv() { tf.breaks++; }
void __wrap__Z16SlgGame_SetRetryv() { tf.retries++; }
void __wrap__Z26gGameTitleInitialSelectioni(int s) { tf.title_selection = s; }
void __wrap__Z25gEventSetSimulationChangei(int id) { tf.simulation_change = id; }
void __wrap__Z21gEventSetInterruptionv() {}
int __wrap__Z20SlgOption_GetAISpeedv() { return tf.ai_speed; }
int __wrap__Z20SlgMenu_UnitInfoMainv() { return 0; }
int __wrap__Z29SlgUnit_IsAttackCursorDirModei(int) { return 0; }
int __wrap__Z32SlgCursor_GetOffsetCursorModeDirv() { return -1; }
// The scripted bits are held in an int, so bits 0 to 30 can be set singly; bit 31 would make the
// value negative and fill the upper half of the 64-bit mask test.
int __wrap__Z19SlgUnit_CheckStatusim(int u, u64 mask) { return (Get(tf.status, u, 0) & mask) ? 1 : 0; }
// Every unit has the same attack in slot 0 and none in the others; the default of -1 leaves slot 0
// empty too.
int __wrap__Z25SlgUnite_GetUniteAttackIDii(int, int slot) { return slot == 0 ? tf.unite_id : -1; }
int __wrap__Z30SlgUnite_CheckUsableUnitePointi(int) { return 1; }
int __wrap__Z26SlgUnite_CheckMemberStatusi(int) { return 1; }
int __wrap__Z23SlgUnite_CheckLearnFlagi(int) { return 1; }
int __wrap__Z31SlgUnite_CheckUsableUniteAttackii(int, int) { return 0; }
int __wrap__Z29SlgTalk_CheckFukidashiUniteOKi(int id) { return tf.announced.count(id) ? 1 : 0; }
// Feeds the check above, so an attack announced once is reported as announced from then on.
void __wrap__Z27SlgTalk_SetFukidashiUniteOKi(int id) { tf.announced.insert(id); }
int __wrap__Z22SlgFukidashi_SetSerifuiiii(int u, int, int, int type) {
    tf.balloons.emplace_back(u, type);
    return 0;
}
void __wrap__Z30SlgTurn_GetAfterOrderSortResetv() { tf.preview_resets++; }
int __wrap__Z21SlgUnit_GetAttackAreai(int) { return 1; }
int __wrap__Z31SlgTutorial_CheckFirstMoveEventv() { return tf.first_move_event; }
// Counts down after the test: event_frames of 2 gives 1, 1, 0, and the default of 0 means no event
// is running.
int __wrap__Z11gEventChecki(int) { return tf.event_frames-- > 0 ? 1 : 0; }
void __wrap__Z16SlgTutorial_Mainv() { tf.tutorial_main++; }
void __wrap__Z15SlgTutorial_Endv() {
    tf.tutorial_end++;
    // Clearing the pending event keeps the next check from finding the same tutorial event again.
    tf.first_move_event = 0;
}
int __wrap__Z16SlgUnit_IsRideOni(int u) { return tf.riding.count(u) ? 1 : 0; }

// Magic commands: the sub-menus' answers are scripted where a test asks for
// it, and the menus' own otherwise.
int __real__Z22SlgMenu_GetSelectMagicv();
int __real__Z21SlgMenu_GetSelectRunev();
int __real__Z21SlgMenu_GetSelectItemi(int);
int __real__Z24SlgMenu_GetSelectItemPosv();
// Sub-menus a test answers itself never open: they have ended at once.
void __real__Z30SlgMenu_DispStartWithUnitIndexii(int, int);
int __real__Z13SlgMenu_IsEndi(int);
void __real__Z15SlgMenu_EndLoopi(int);
// The three fakes for opening, ending and closing must agree on closed_menus: such a menu is not
// opened, reports its end at once, and is not asked to close.
void __wrap__Z30SlgMenu_DispStartWithUnitIndexii(int menu_no, int unit) {
    if (!tf.closed_menus.count(menu_no)) __real__Z30SlgMenu_DispStartWithUnitIndexii(menu_no, unit);
}
int __wrap__Z13SlgMenu_IsEndi(int menu_no) {
    return tf.closed_menus.count(menu_no) ? 1 : __real__Z13SlgMenu_IsEndi(menu_no);
}
void __wrap__Z15SlgMenu_EndLoopi(int menu_no) {
    if (!tf.closed_menus.count(menu_no)) __real__Z15SlgMenu_EndLoopi(menu_no);
}
int __wrap__Z22SlgMenu_GetSelectMagicv() {
    if (!tf.scripted_selects) return __real__Z22SlgMenu_GetSelectMagicv();
    // Counted only while the answers are scripted; it lets a test see how often the turn asked.
    tf.magic_asks++;
    return tf.magic;
}
int __wrap__Z21SlgMenu_GetSelectRunev() {
    return tf.scripted_selects ? tf.rune : __real__Z21SlgMenu_GetSelectRunev();
}
int __wrap__Z21SlgMenu_GetSelectItemi(int menu_no) {
    return tf.scripted_selects ? tf.item : __real__Z21SlgMenu_GetSelectItemi(menu_no);
}
int __wrap__Z24SlgMenu_GetSelectItemPosv() {
    return tf.scripted_selects ? tf.item_pos : __real__Z24SlgMenu_GetSelectItemPosv();
}
int __wrap__Z25SlgUnit_GetMagicChantTurnii(int, int) { return tf.chant_turns; }
// The cell and direction are ignored: one switch decides for all casts, and the counter shows
// whether the turn checked at all.
int __wrap__Z24SlgRune_CheckUsableMagiciiiPK11SLGGRID_POSi(int, int, int, const SLGGRID_POS*, int) {
    tf.usable_checks++;
    return tf.usable ? 1 : 0;
}
SLG_RUNE_WORK* __wrap__Z20SlgRune_SetStartInfoiiiPK11SLGGRID_POSi(int rune, int magic, int u, const SLGGRID_POS* p,
                                                                  int dir) {
    // Stored in the order rune, magic, unit, cell, direction, so a test can compare a whole cast
    // with one list. The position is read directly and must not be null.
    tf.casts.push_back({rune, magic, u, p->v * 256 + p->h, dir});
    return nullptr;
}
int __real__Z21SlgUnit_GetSkillParamiii(int, int, int);
TEST_WRAP_REAL(__real__Z21SlgUnit_GetSkillParamiii);
int __wrap__Z21SlgUnit_GetSkillParamiii(int u, int skill, int type) {
    // Only skill 25 is overridden, and for every unit; other skills still come from the real data.
    // The move power below depends on the same switch, so that a unit with the skill also has
    // cells to move.
    if (skill == 25 && tf.move_after_acting) return 1;
    return __real__Z21SlgUnit_GetSkillParamiii(u, skill, type);
}
int __real__Z20SlgUnit_GetMovePoweri(int);
TEST_WRAP_REAL(__real__Z20SlgUnit_GetMovePoweri);
int __wrap__Z20SlgUnit_GetMovePoweri(int u) {
    return tf.move_after_acting ? 4 : __real__Z20SlgUnit_GetMovePoweri(u);
}
static int SupportEffect(void*) {
    // Lowers the count before testing it: with 3 frames the task returns 0, 0 and then 1 on its
    // third run.
    if (--tf.support_frames > 0) return 0;
    // Taken at the moment the effect ends: 1 if no turn was booked yet, 0 if one was. The initial
    // -1 therefore means that no effect ever finished.
    tf.support_ended_unbooked = tf.booked.empty() ? 1 : 0;
    return 1;
}
SLGTASK* __wrap__Z22SlgSupport_RneGridEfctii(int, int) {
    // The task joins the real task list, which Frame runs after the turn's own step, so a booking
    // made in the same frame already counts as earlier.
    return tf.support_frames > 0 ? SlgTask_AddTaskMain(0, SupportEffect, nullptr, nullptr) : nullptr;
}
// The count is checked first so that operator[] does not add an entry for a unit without such a
// magic.
int __wrap__Z22SlgUnit_GetDeadMagicIDi(int u) { return tf.dead_magic.count(u) ? tf.dead_magic[u] : 0; }
int __wrap__Z18gSlgMagicCheckFlagii(int, int) { return 0; }
int __wrap__Z31gSlgMagicIsMagicTargetAttributei(int) { return 0; }
int __wrap__Z27gSlgMagicGetTargetAttributeii(int, int) { return 0; }
int __wrap__Z30gSlgMagicIsGridAttributeChangei(int) { return 0; }
int __wrap__Z21gSlgMagicGetMagicTypei(int) { return 0; }
void __wrap__Z30SlgUnit_MagicUseAreaDispSwitchiii(int, int, int) {}
void __wrap__Z33SlgUnit_MagicEffectAreaDispSwitchiiii(int, int, int, int) {}
void __wrap__Z39SlgUnit_MagicEfctAreaFollowCursorSwitchii(int, int) {}
void __wrap__Z32SlgUnit_MagicAreaChantModeSwitchiii(int, int, int) {}
void __wrap__Z34SlgUnit_SetCursorLimitMagicUseAreaiii(int, int, int) {}
void __wrap__Z35SlgUnit_SetCursorLimitMagicEfctAreaiii(int, int, int) {}
void __wrap__Z29SlgUnit_SetMagicCursorInitPosii(int, int) {}
void __wrap__Z22SlgChant_StartWaitTurniii(int u, int, int) { tf.chant_starts.push_back(u); }
void __wrap__Z21SlgChant_StopWaitTurni(int u) { tf.chant_stops.push_back(u); }
void __wrap__Z23SlgTurn_CancelChantTurni(int u) {
    tf.chant_cancels.push_back(u);
    // Besides the record, the shared entry is changed, so whoever reads wait_type after the cancel
    // finds 0.
    tf.entry.wait_type = 0;
}
void __wrap__Z21SlgUnit_DecMagicCountiii(int u, int rune, int) { tf.paid_runes.emplace_back(u, rune); }
int __wrap__Z21SlgUnit_GetMagicLeveliii(int, int, int) { return 1; }
// All items share one use record, which is null until the test points it at its own data.
SLG_ITEM_USE_DATA* __wrap__Z25SlgItem_GetUseItemPointeri(int) { return tf.item_use; }
int __wrap__Z22SlgItem_CheckTraitInfoii(int item, int flag) { return flag == 0x40 && tf.kept_items.count(item); }
// Spending an item goes to one of three lists, by equipment slot here and by item number for the
// sack and for the plain removal below, so a test can tell which way was taken.
int __wrap__Z31SlgUnit_RemoveUseItemByEquipPosii(int, int pos) {
    tf.item_slots_used.push_back(pos);
    return 1;
}
int __wrap__Z19SlgItem_SubItemSackii(int item, int) {
    tf.sack_items_used.push_back(item);
    return 1;
}
void __wrap__Z21SlgUnit_RemoveUseItemii(int, int item) { tf.ai_items_used.push_back(item); }
void __wrap__Z29SlgCamera_SetCursorMarginModei(int) {}
void __wrap__Z36SlgCamera_ReserveCursorMarginModeSeti(int) {}
void __wrap__Z41SlgCamera_ReserveRestorePreEfctCameraModev() {}

// Talk, change and ride.
int __wrap__Z23SlgTalk_UniteEventCheckii(int, int) { return tf.unite_event; }
int __wrap__Z22SlgTalk_CheckEventTalki(int) { return tf.event_talk; }
int __wrap__Z24SlgTalk_GetEvent2UniteIDi(int) { return tf.event_unite; }
// Tests compare these entries as whole strings, so the wording and the single space before the
// number must stay in step with them.
void __wrap__Z21SlgUnite_SetLearnFlagii(int id, int) { tf.log.push_back("learn " + std::to_string(id)); }
void __wrap__Z17gEventLoadEventIDi(int id) { tf.log.push_back("event " + std::to_string(id)); }
// A fixed number, so a talk that takes its event from this table shows up in the log as "event
// 300".
int __wrap__Z22SlgData_GetTalkEventIDiii(int, int, int) { return 300; }
int __wrap__Z22SlgData_SetTalkEndFlagiii(int, int, int) {
    tf.log.push_back("talk done");
    return 1;
}
void __wrap__Z19SlgCalc_LoveLevelUpii(int, int) { tf.log.push_back("love up"); }
void __wrap__Z23gEventDialogLoveLevelUpv() { tf.log.push_back("love dialog"); }
void __wrap__Z22gEventDialogUniteLearni(int id) { tf.log.push_back("unite dialog " + std::to_string(id)); }
int __wrap__Z16gEventDialogExecv() { return 0; }
int __wrap__Z20SlgUnit_GetLoveLevelii(int, int) { return 1; }
void __wrap__Z32SlgUnit_ChangeDirAtUnitForBattleii(int, int) {}
void __wrap__Z17SlgUnit_ChangeDiriif(int, int, float) {}
void __wrap__Z26SlgUnit_TalkAreaDispSwitchii(int, int on) { tf.log.push_back("talk area " + std::to_string(on)); }
int __wrap__Z28SlgMenu_GetSelectChangeCharav() { return tf.change_chara; }
void __wrap__Z27SlgUnit_ModelLoadFixAddressii(int, int) {}
int __wrap__Z16gDataLoadSyncSeti(int) { return 1; }
int __wrap__Z13gDataLoadSynci(int) { return 0; }
void __wrap__Z23SlgUnit_UnitChangeStartii(int, int c) { tf.log.push_back("change " + std::to_string(c)); }
void __wrap__Z21SlgUnit_UnitChangeEndi(int) {}
int __wrap__Z25gMessageWindowPageControli(int) { return 0; }
int __wrap__Z20gMessageSubtitleDrawi(int) { return 0; }
int __wrap__Z25gMessageSubtitleGetStatusi(int) { return 0; }
int __wrap__Z28SlgMenu_GetSelectRideOnCharav() { return tf.ride_chara; }
void __wrap__Z17SlgUnit_RideStartiii(int, int, int) { tf.log.push_back("ride start"); }
void __wrap__Z15SlgUnit_RideEndii(int, int) { tf.log.push_back("ride end"); }

// Unite attacks.
int __wrap__Z22SlgMenu_GetSelectUnitei(int) { return tf.unite_pick; }
// The pick comes through the line above: the unite list opens and closes at
// once and itself cancels.
int __real__Z19SlgMenu_SelectUnitev();
int __wrap__Z19SlgMenu_SelectUnitev() { return -1; }
int __real__Z24SlgMenu_SelectUnite_Initi(int);
int __wrap__Z24SlgMenu_SelectUnite_Initi(int) { return 1; }
int __real__Z24SlgMenu_SelectUnite_Openv();
int __wrap__Z24SlgMenu_SelectUnite_Openv() { return 1; }
int __real__Z25SlgMenu_SelectUnite_Closev();
int __wrap__Z25SlgMenu_SelectUnite_Closev() { return 1; }
int __real__Z24SlgMenu_SelectUnite_Quitv();
int __wrap__Z24SlgMenu_SelectUnite_Quitv() { return -1; }
// Likewise the member list of the character change.
int __real__Z25SlgMenu_SelectMember_Initv();
int __wrap__Z25SlgMenu_SelectMember_Initv() { return 1; }
int __real__Z25SlgMenu_SelectMember_Openv();
int __wrap__Z25SlgMenu_SelectMember_Openv() { return 1; }
int __real__Z20SlgMenu_SelectMemberv();
int __wrap__Z20SlgMenu_SelectMemberv() { return -1; }
int __real__Z26SlgMenu_SelectMember_Closev();
int __wrap__Z26SlgMenu_SelectMember_Closev() { return 1; }
int __real__Z25SlgMenu_SelectMember_Quitv();
int __wrap__Z25SlgMenu_SelectMember_Quitv() { return -1; }
int __wrap__Z19SlgUnite_GetMagicIDi(int) { return 70; }
int __wrap__Z24SlgUnite_IsBootDirSelecti(int) { return tf.boot_dir ? 1 : 0; }
int __wrap__Z23SlgUnite_GetBootPosTypei(int) { return tf.boot_pos_type; }
int __wrap__Z24SlgUnite_GetForceBootDiri(int) { return -1; }
// Always the cell where TurnField places the player, with direction 0; it does not follow a unit
// that has moved.
void __wrap__Z19SlgUnite_GetBasePosP11SLGGRID_POSPii(SLGGRID_POS* pos, int* dir, int) {
    *pos = P(2, 2);
    *dir = 0;
}
int __wrap__Z23SlgUnite_GetInitBootDirii(int, int) { return 0; }
SLGTASK* __wrap__Z14SlgUnite_StartiiPK11SLGGRID_POSi(int, int, const SLGGRID_POS*, int) {
    tf.unite_starts++;
    return nullptr;
}
void __wrap__Z30SlgUnit_UniteUseAreaDispSwitchiii(int, int, int) {}
void __wrap__Z33SlgUnit_UniteEffectAreaDispSwitchiiii(int, int, int dir, int on) {
    // Switching an area off leaves the direction alone, so turning the old area off after the new
    // one is on does not lose it.
    if (on) tf.unite_dir = dir;
}
// A direction missing from the map has 0 cells, which is how a test marks it as empty.
int __wrap__Z34SlgUnit_GetUniteEffectAreaGridNumsiii(int, int, int dir) { return Get(tf.area_cells, dir, 0); }
void __wrap__Z34SlgUnit_SetCursorLimitUniteUseAreaiii(int, int, int) {}
void __wrap__Z35SlgUnit_SetCursorLimitUniteEfctAreaiii(int, int, int) {}
// The first cursor cell follows the effect area's direction.
void __wrap__Z29SlgUnit_SetUniteCursorInitPosii(int, int) {
    // Direction 1 gives (4, 3). The initial -1, when no area has been shown, gives (3, 3), the
    // same cell as direction 0.
    const SLGGRID_POS p = P(3 + (tf.unite_dir > 0 ? tf.unite_dir : 0), 3);
    SlgCursor_SetPos(&p);
}
int __wrap__Z25SlgUnit_EfctAreaUnitCheckiii(int, int, int) { return tf.unite_target ? 1 : 0; }
s8 __real__Z13SlgPad_GetDiri(int);
s8 __wrap__Z13SlgPad_GetDiri(int pad) {
    // -2 is the only value passed on to the real conversion; -1 is itself an answer and stands for
    // no direction.
    return tf.pad_dir == -2 ? __real__Z13SlgPad_GetDiri(pad) : static_cast<s8>(tf.pad_dir);
}
}  // extern "C"
// Every __real_ function declared above has such a line; those for the skill and the move power
// stand beside their declarations.
TEST_WRAP_REAL(__real__Z13SlgPad_GetDiri);
TEST_WRAP_REAL(__real__Z17SlgMenu_GetSelecti);
TEST_WRAP_REAL(__real__Z22SlgMenu_GetSelectMagicv);
TEST_WRAP_REAL(__real__Z30SlgMenu_DispStartWithUnitIndexii);
TEST_WRAP_REAL(__real__Z13SlgMenu_IsEndi);
TEST_WRAP_REAL(__real__Z15SlgMenu_EndLoopi);
TEST_WRAP_REAL(__real__Z21SlgMenu_GetSelectRunev);
TEST_WRAP_REAL(__real__Z21SlgMenu_GetSelectItemi);
TEST_WRAP_REAL(__real__Z24SlgMenu_GetSelectItemPosv);
TEST_WRAP_REAL(__real__Z19SlgMenu_SelectUnitev);
TEST_WRAP_REAL(__real__Z24SlgMenu_SelectUnite_Initi);
TEST_WRAP_REAL(__real__Z24SlgMenu_SelectUnite_Openv);
TEST_WRAP_REAL(__real__Z25SlgMenu_SelectUnite_Closev);
TEST_WRAP_REAL(__real__Z24SlgMenu_SelectUnite_Quitv);
TEST_WRAP_REAL(__real__Z25SlgMenu_SelectMember_Initv);
TEST_WRAP_REAL(__real__Z25SlgMenu_SelectMember_Openv);
TEST_WRAP_REAL(__real__Z20SlgMenu_SelectMemberv);
TEST_WRAP_REAL(__real__Z26SlgMenu_SelectMember_Closev);
TEST_WRAP_REAL(__real__Z25SlgMenu_SelectMember_Quitv);

// The end of the turn.
extern "C" {
// The three point changes go into one list with a kind number, so a test can check their order as
// well as their units.
void __wrap__Z21SlgCalc_AddLeavePointi(int u) { tf.points.emplace_back(0, u); }
void __wrap__Z23SlgCalc_ResetLeavePointi(int u) { tf.points.emplace_back(1, u); }
void __wrap__Z29SlgCalc_AddLovePointAfterTurni(int u) { tf.points.emplace_back(2, u); }
// Both level functions read the same map, so a unit reported as levelled up always has a gain
// above 0.
int __wrap__Z17SlgUnit_IsLevelUpi(int u) { return Get(tf.up_level, u, 0) > 0 ? 1 : 0; }
int __wrap__Z18SlgUnit_GetUpLeveli(int u) { return Get(tf.up_level, u, 0); }
void __wrap__Z23SlgMenu_StrLevelUpStartii(int u, int) { tf.levelup_shown.push_back(u); }
int __wrap__Z22gEventDialogAddItemGetii(int id, int n) {
    tf.dialogs.emplace_back(id, n);
    return 1;
}
// One attacker is reported for whichever unit is asked about; -1 stands for none.
int __wrap__Z27SlgUnit_GetTurnAttackedUniti(int) { return tf.drop_attacker; }
// The item number tells the slot: slot 2 gives item 12, and with the fixed count of 1 its dialog
// is recorded as (12, 1).
int __wrap__Z21SlgData_GetDropItemIDii(int, int slot) { return 10 + slot; }
int __wrap__Z23SlgData_GetDropItemNumsii(int, int) { return 1; }
int __wrap__Z30SlgData_GetDropItemProbabilityii(int, int) { return 100; }
}  // extern "C"

