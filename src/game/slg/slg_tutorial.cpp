/*
 * Decides when a battle tutorial event is due, requests it through the game flags and drives the
 * aids shown with it. A yes to the question window turns on one stage flag. After that the check
 * functions compare a table row with the flags, and a successful check sets the row's own flag and
 * writes its event number to FLAG_EVENT. The per-frame and end routines pick a stage by the same
 * flags and branch on that number. Pointers and window live in the one static tw, so
 * fukidashi_init or area_disp_init must run before their display routine has anything to place.
 */
#include "src/game/slg/slg_tutorial.h"

#include <cmath>
#include <cstring>

#include "src/game/g_ctrl2d.h"
#include "src/game/g_event_voice.h"
#include "src/game/g_flag.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_menu_turninfo.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_reset_func.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int FLAG_NEVER_ASK = 85, FLAG_EVENT = 2049, FLAG_AIDS = 30, FLAG_UNITE_READY = 4376, FLAG_STAGE01 = 6498;
constexpr int EVENT_DONE = 15;
constexpr int MSG_QUESTION = 11;
constexpr int SE_DECIDE = 8;
constexpr int BALOON_MAX = 10;
constexpr int DAR_POINTER = 16332;
constexpr float TWO_PI = 6.28318530718f;

typedef void (*SlgTutoFunc)();

// Tutorial-on flags, in the order the routines are looked up.
const int ev_flags[5] = {10, 11, 12, 13, 15};

// One row of the event table: the tutorial-on flag, the flags that must be
// clear, the requested flag it sets and the event number.
struct TutoEvent {
    int tuto_flag;
    int clear[3];
    int sets;
    int event;
};
// Reads as: while flag 10 is on and neither 6499 nor 6500 is set, set 6501 and request event 1. A
// zero in the middle list is an unused place and is skipped.
const TutoEvent first_action = {10, {6499, 6500, 0}, 6501, 1};
const TutoEvent first_move = {10, {6502, 6503, 0}, 6504, 2};
const TutoEvent first_attack = {10, {6505, 6506, 0}, 6507, 3};
const TutoEvent first_item = {10, {6508, 6509, 0}, 6510, 4};
const TutoEvent first_fukidashi = {10, {6511, 6512, 0}, 6513, 5};
const TutoEvent first_action02 = {11, {6514, 6515, 0}, 6516, 6};
const TutoEvent emblem02 = {11, {6517, 6518, 0}, 6519, 7};
const TutoEvent first_action03 = {12, {6520, 6521, 0}, 6522, 8};
// 6524 and 6551 stand in the clear lists of both talk rows, so either one blocks both events,
// while 6523 and 6550 each block only their own row.
const TutoEvent talk03_chara3 = {12, {6523, 6524, 6551}, 6525, 9};
const TutoEvent unite03 = {12, {6526, 6527, 0}, 6528, 10};
const TutoEvent talk03_chara2 = {12, {6550, 6551, 6524}, 6552, 11};
const TutoEvent first_action04 = {13, {6538, 6539, 0}, 6540, 12};
// The answer to the question turns on one of the flags 10 to 13, so flag 15 has to be set from
// elsewhere after SlgTutorial_CheckStart has cleared it.
const TutoEvent first_action12 = {15, {6544, 6545, 0}, 6546, 14};

// Parallel arrays: entry k of each belongs to the same pointer, and only entries below max are in
// use. fukidashi_init fills unit_index and area_disp_init fills grid_pos, so only one kind of
// pointer exists at a time.
struct TUTO_BALOON {
    int max;
    short frame[BALOON_MAX];
    int unit_index[BALOON_MAX];
    SLGGRID_POS grid_pos[BALOON_MAX];
    GCtrl2DSingleObj* ar[BALOON_MAX];
    float timer;
};

struct TutorialStatic {
    TUTO_BALOON baloon;
    void* block;   // the animations' records, from the engine heap
    MenuWindowData* m_work;
    int menu_step;
};
TutorialStatic tw;

int Flag(int id) { return gFlagGetValue(static_cast<u_int>(id)); }
// The value is narrowed to u_char, so anything written here, event numbers included, must fit in 0
// to 255.
void SetFlag(int id, int v) { gFlagSetValue(static_cast<u_int>(id), static_cast<u_char>(v)); }

// Tests without writing, so a caller can add conditions of its own before it calls Request.
bool Due(const TutoEvent& e) {
    if (!Flag(e.tuto_flag)) return false;
    for (int f : e.clear)
        if (f && Flag(f)) return false;
    return true;
}

// Leaves the flags in e.clear alone, so this call by itself does not make Due turn false for the
// row.
void Request(const TutoEvent& e) {
    SetFlag(e.sets, 1);
    SetFlag(FLAG_EVENT, e.event);
}

int Check(const TutoEvent& e) {
    if (!Due(e)) return 0;
    Request(e);
    return 1;
}

// -1 stands both for no cursor position and for a cell that holds no unit.
int CursorUnit() {
    const SLGGRID_POS* p = SlgCursor_GetPos();
    return p ? SlgUnit_GetUnitIndex(p) : -1;
}

// ---- pointer animations over units and cells ----

int drawfunc(void*) {
    // Reads tw when the task runs, not when it was queued. After baloon_quit max is 0, so a task
    // still waiting draws nothing.
    for (int k = 0; k < tw.baloon.max; k++)
        if (tw.baloon.ar[k]) GCtrl2DSingleDrawMain(tw.baloon.ar[k]);
    return 1;
}

// Also registered as a reset function, and harmless to repeat when nothing is allocated. Each
// animation must be closed before the block is freed, because the objects lie inside it. Clearing
// the struct then drops the pointers into the freed memory.
void baloon_quit() {
    for (int k = 0; k < tw.baloon.max; k++)
        if (tw.baloon.ar[k]) GCtrl2DSingleDataQuit(tw.baloon.ar[k]);
    if (tw.block) zuFree(tw.block);
    tw.block = nullptr;
    tw.baloon = TUTO_BALOON{};
    ResetFuncDetach(baloon_quit);
}

// The ten animation records: the host's own record size, not the console's.
void BaloonBlock() {
    // Releases any earlier set first; otherwise its block would be lost when tw.block is
    // overwritten. It also brings max and the frame counters back to 0.
    baloon_quit();
    tw.block = zuCalloc(BALOON_MAX, sizeof(GCtrl2DSingleObj));
    auto* recs = static_cast<GCtrl2DSingleObj*>(tw.block);
    for (int k = 0; k < BALOON_MAX; k++) tw.baloon.ar[k] = &recs[k];
    ResetFuncAttach(baloon_quit);
}

void NewPointer(int k) {
    GCtrl2DSingleInitByDarID(tw.baloon.ar[k], DAR_POINTER);
    GCtrl2DSingleSetDisplayFlag(tw.baloon.ar[k], 1);
}

// Shows the current frame at the projected position and then steps the counter, so each call is
// one animation step. lift is in screen units and is taken off y after the projection.
void Place(int k, const zuFVec* world, int lift, float rate) {
    GCtrl2DSingleObj* a = tw.baloon.ar[k];
    const zuIVec s = SlgWin_WorldToScreen(world);
    GCtrl2DSingleSetDataFrame(a, tw.baloon.frame[k]);
    GCtrl2DSingleSetObjectPos(a, s.x, s.y - lift);
    GCtrl2DSingleSetObjectScale(a, rate, rate);
    // Steps by two and wraps to 0: with 60 frames the counter runs 0, 2, up to 58, and then 58 + 2
    // = 60 starts again at 0.
    tw.baloon.frame[k] = static_cast<short>(tw.baloon.frame[k] + 2);
    if (tw.baloon.frame[k] >= GCtrl2DSingleGetFrameNum(a)) tw.baloon.frame[k] = 0;
}

void fukidashi_init() {
    BaloonBlock();
    int max = 0;
    SlgFukidashi_GetTutorialUnitIndex(tw.baloon.unit_index, &max, BALOON_MAX);
    // Keeps the count inside the arrays whatever was reported: -1 becomes 0 and 14 becomes 10.
    tw.baloon.max = max < 0 ? 0 : max > BALOON_MAX ? BALOON_MAX : max;
    for (int k = 0; k < tw.baloon.max; k++) NewPointer(k);
    tw.baloon.timer = 0.0f;
}

void fukidashi_disp() {
    const float rate = SlgCamera_GetCamera2DRate();
    for (int k = 0; k < tw.baloon.max; k++) {
        zuFVec p{};
        // A unit without a head position is passed over this frame, and its frame counter does not
        // advance.
        if (!SlgWin_UnitHeadPos(tw.baloon.unit_index[k], &p)) continue;
        p.y -= 50.0f;
        // The screen lift follows the camera rate, so the gap shrinks with the pointer: at rate
        // 0.5 it is 40 instead of 80.
        Place(k, &p, static_cast<int>(80.0f * rate), rate);
    }
    if (tw.baloon.max) gTaskAdd1(TID_2D, TLV_2D_1, drawfunc, nullptr);
}

void area_disp_init() {
    BaloonBlock();
    const int nv = SlgGrid_GetNumsV(), nh = SlgGrid_GetNumsH();
    // Both loops test max, so the scan ends as soon as ten cells are found. It runs through h
    // within v, which makes grid_pos[0] the marked cell with the lowest v, then the lowest h;
    // SlgTutorial_CheckFirstActionEventStage02 puts the cursor there.
    for (int v = 0; v < nv && tw.baloon.max < BALOON_MAX; v++) {
        for (int h = 0; h < nh && tw.baloon.max < BALOON_MAX; h++) {
            const SLGGRID_POS pos = {static_cast<s8>(v), static_cast<s8>(h)};
            if (!SlgGrid_GetGridAttribute(&pos)) continue;
            const int k = tw.baloon.max++;
            tw.baloon.grid_pos[k] = pos;
            NewPointer(k);
            GCtrl2DSingleSetObjectScale(tw.baloon.ar[k], 1.0f, 1.0f);
        }
    }
}

void area_disp_main() {
    const float rate = SlgCamera_GetCamera2DRate();
    tw.baloon.timer += gGetDT();
    // The cosine is 1 at both 0 and a full turn, so restarting at 0 keeps the movement smooth
    // while the timer stays small.
    if (tw.baloon.timer >= TWO_PI) tw.baloon.timer = 0.0f;
    // One offset between -12.5 and 12.5 for the whole set, so the pointers move up and down
    // together.
    const float bob = 12.5f * std::cos(tw.baloon.timer);
    for (int k = 0; k < tw.baloon.max; k++) {
        zuFVec p{};
        SlgGrid_GetCenterWorldPos(&p, &tw.baloon.grid_pos[k]);
        p.y += bob;
        Place(k, &p, 0, rate);
    }
    if (tw.baloon.max) gTaskAdd1(TID_2D, TLV_2D_1, drawfunc, nullptr);
}

// ---- the stage routines ----

void stage_tuto01() {
    switch (Flag(FLAG_EVENT)) {
    case 1: {
        SlgTrunInfo_SetWindowSwitch(-1);
        // Each aid changes once, when its subtitle page comes up.
        const int page = gEventSubtitleGetDrawPageNumber();
        // FLAG_AIDS records which step was done last and goes 0, 1, 0, 1 over pages 2, 3 and 4.
        // Each test needs the value left by the step before, so the calls run once per page and
        // not every frame. SlgTutorial_CheckMain sets it to 0 beforehand.
        if (page == 2 && Flag(FLAG_AIDS) == 0) {
            SetFlag(FLAG_AIDS, 1);
            SlgTurnInfo_SetAlpha(1, -360, -120);
            SlgTurnInfo_SetMoveFlag(1, -100, 50, 0.5f);
            SlgTrunInfo_SetWinCursor(1);
        } else if (page == 3 && Flag(FLAG_AIDS) == 1) {
            SetFlag(FLAG_AIDS, 0);
            SlgTurnInfo_SetAlpha(2, 264, 100);
            SlgTurnInfo_SetMoveFlag(0, 0, 0, 1.0f);
        } else if (page == 4 && Flag(FLAG_AIDS) == 0) {
            SetFlag(FLAG_AIDS, 1);
            SlgTurnInfo_SetAlpha(2, 304, 100);
        }
        break;
    }
    case 5:
        SlgFukidashi_CheckChance(SlgUnit_GetAliveUnitWork(SlgPTurn_GetActiveUnit()));
        fukidashi_disp();
        break;
    default: break;
    }
}

void stage_tuto01_end() {
    switch (Flag(FLAG_EVENT)) {
    case 1:
        SlgTurnInfo_SetAlpha(0, 0, 0);
        SlgTrunInfo_SetWinCursor(0);
        SlgTrunInfo_SetWindowSwitch(1);
        break;
    case 2: SlgCursor_LockSwitch(0); break;
    case 5:
        SlgCursor_LockSwitch(0);
        baloon_quit();
        // Replaces the event number so that later calls match no case and do not place pointers
        // that are gone.
        SetFlag(FLAG_EVENT, EVENT_DONE);
        break;
    default: break;
    }
}

void stage_tuto02() {
    if (Flag(FLAG_EVENT) == 6) area_disp_main();
}

void stage_tuto02_end() {
    if (Flag(FLAG_EVENT) != 6) return;
    baloon_quit();
    SetFlag(FLAG_EVENT, EVENT_DONE);
    // The request moved the cursor to the first marked cell; this brings it back to the unit whose
    // turn it is.
    SLGGRID_POS pos{};
    SlgUnit_GetPos(SlgTurn_GetCurrentUnitIndex(), &pos);
    SlgCursor_SetPos(&pos);
}

void stage_tuto03_end() {
    const int e = Flag(FLAG_EVENT);
    if (e == 9 || e == 11) SlgCursor_LockSwitch(0);
}

// Fills the table places without a routine, so RunFirst can call an entry without a null test.
void stage_nothing() {}

// Both tables are indexed like ev_flags: entry 0 belongs to flag 10 and entry 4 to flag 15.
const SlgTutoFunc start_funcs[5] = {stage_tuto01, stage_tuto02, stage_nothing, stage_nothing, stage_nothing};
const SlgTutoFunc end_funcs[5] = {stage_tuto01_end, stage_tuto02_end, stage_tuto03_end, stage_nothing,
                                  stage_nothing};

// The routine of the first stage (in ev_flags order) whose tutorial is on.
void RunFirst(const SlgTutoFunc* funcs) {
    for (int i = 0; i < 5; i++) {
        if (!Flag(ev_flags[i])) continue;
        funcs[i]();
        return;
    }
}

// Also serves as the list of stages that ask: 0 means no question, and SlgTutorial_CheckStart then
// opens nothing.
int QuestionID(int stage) {
    switch (stage) {
    case 2000: return 64;
    case 2010: return 65;
    case 3000: return 66;
    case 4010: return 67;
    default: return 0;
    }
}

}  // namespace

int SlgTutorial_CheckStart() {
    const int stage = SlgGameWork_GetStageID();
    if (Flag(FLAG_NEVER_ASK) || !QuestionID(stage)) return 0;
    // A no leaves tutorials off because the flags are cleared before asking. It also matters for
    // RunFirst, which takes the first flag that is on: a leftover flag 10 would hide flag 11.
    for (int f : ev_flags) SetFlag(f, 0);
    SlgTutorial_CheckQuit();
    tw.menu_step = 0;
    MenuWindowData* w = MenuWindowCreate(3, 1, 109, 136, 422, 128);
    tw.m_work = w;
    // Without a window this function still returns 1, and SlgTutorial_CheckMain then reports the
    // question as finished at once.
    if (w) {
        w->w_speed = 28.1333f;
        w->h_speed = 8.53333f;
        w->cursor_x_num = 1;
        w->cursor_y_num = 2;
        w->cursor_x = w->cursor_y = 0;
        if (w->cursor_x_max == 0) w->cursor_x_max = 1;
        if (w->cursor_y_max == 0) w->cursor_y_max = 2;
        MenuWindowSetCursorOn(w, 2);
        MenuWindowSetMessageID(w, MSG_QUESTION, QuestionID(stage), 16, 17);
        MenuWindowSetMessageID(w, MSG_QUESTION, 59, 16, 65);
        if (MenuWindowDataStr* s = MenuWindowSetMessageID(w, MSG_QUESTION, 60, 16, 89)) s->font_type = 0;
        // The two cursor places are 24 apart, like the answer lines at 65 and 89, and must move
        // with them.
        MenuWindowCreateCursor(w, 0, 0, 16, 64, 320, 24);
        MenuWindowCreateCursor(w, 0, 1, 16, 88, 320, 24);
        w->disp_on = 1;
        MenuWindowMoveOpen(w);
    }
    SlgCursor_LockSwitch(1);
    return 1;
}

int SlgTutorial_CheckMain() {
    MenuWindowData* w = tw.m_work;
    if (!w) return 1;
    // Input is not read until the window has finished opening; the frame that completes the
    // opening still returns 0.
    if (tw.menu_step == 0) {
        if (MenuWindowMoveOpen(w)) tw.menu_step = 1;
        return 0;
    }
    const int choice = MenuWindowSub(w);
    if (choice != 1 && choice != 2) return 0;   // nothing yet, or cancel
    gSoundSECall(SE_DECIDE);
    if (choice == 1) {
        SetFlag(FLAG_AIDS, 0);
        switch (SlgGameWork_GetStageID()) {
        case 2000:
            SetFlag(10, 1);
            // Clears an old event number, so that stage_tuto01 does not act on it before the first
            // request.
            SetFlag(FLAG_EVENT, 0);
            SetFlag(FLAG_STAGE01, 1);
            break;
        case 2010: SetFlag(11, 1); break;
        case 3000: SetFlag(12, 1); break;
        case 4010: SetFlag(13, 1); break;
        default: break;
        }
    }
    SlgTutorial_CheckQuit();
    return 1;
}

int SlgTutorial_CheckQuit() {
    if (tw.m_work) MenuWindowFree(tw.m_work);
    tw.m_work = nullptr;
    return 1;
}

int SlgTutorial_Main() {
    RunFirst(start_funcs);
    return 1;
}

int SlgTutorial_End() {
    RunFirst(end_funcs);
    return 1;
}

int SlgTutorial_CheckActionEventAll() {
    // The chain stops at the first check that succeeds, so one call requests at most one event and
    // FLAG_EVENT is not overwritten by a second.
    return SlgTutorial_CheckFirstActionEvent() || SlgTutorial_CheckFirstActionEventStage02() ||
                   SlgTutorial_CheckFirstActionEventStage04() || SlgTutorial_CheckFirstActionEventStage12() ||
                   SlgTutorial_CheckFirstActionEventStage03() || SlgTutorial_CheckUniteActionEventStage03()
               ? 1
               : 0;
}

int SlgTutorial_CheckFirstActionEvent() { return Check(first_action); }
int SlgTutorial_CheckFirstMoveEvent() { return Check(first_move); }
int SlgTutorial_CheckFirstAttackEvent() { return Check(first_attack); }
int SlgTutorial_CheckFirstItemEvent() { return Check(first_item); }

int SlgTutorial_GetFirstFukidashiEvent() {
    // Due and Request are called apart here so that no flag is written unless the balloon
    // condition holds as well.
    if (!Due(first_fukidashi) || SlgFukidashi_GetExistTutorial() != 1) return 0;
    Request(first_fukidashi);
    fukidashi_init();
    return 1;
}

int SlgTutorial_CheckFirstActionEventStage02() {
    if (!Check(first_action02)) return 0;
    // Set up only when the event was requested just now; repeating it would restart the pointers.
    area_disp_init();
    if (tw.baloon.max > 0) SlgCursor_SetPos(&tw.baloon.grid_pos[0]);
    return 1;
}

int SlgTutorial_CheckEmblemActionEventStage02() {
    if (!Check(emblem02)) return 0;
    SlgCursor_LockSwitch(1);
    return 1;
}

int SlgTutorial_CheckFirstActionEventStage03() { return Check(first_action03); }

int SlgTutorial_CheckTalkActionEventStage03() {
    const int unit = CursorUnit();
    if (unit < 0) return 0;
    const int chara = SlgUnit_GetCharaID(unit, 0);
    if (chara == 3) return Check(talk03_chara3);
    if (chara == 2) return Check(talk03_chara2);
    return 0;
}

int SlgTutorial_CheckUniteActionEventStage03() {
    const int chara = SlgUnit_GetCharaID(SlgTurn_GetCurrentUnitIndex(), 0);
    // An invalid current unit gives -1 as character and is turned away by the same test.
    if ((chara != 2 && chara != 3) || Flag(FLAG_UNITE_READY) != 1) return 0;
    return Check(unite03);
}

int SlgTutorial_CheckFirstActionEventStage04() { return Check(first_action04); }
int SlgTutorial_CheckFirstActionEventStage12() { return Check(first_action12); }

// 6508 is also in the clear list of first_item, so while this returns 1 that event cannot be
// requested.
int SlgTutorial_GetFirstItemEvent() { return Flag(10) && Flag(6508) ? 1 : 0; }
int SlgTutorial_GetFirstEmblemEvent() { return Flag(11) && Flag(6517) ? 1 : 0; }
// The same test as Due(first_action02), made without requesting the event.
int SlgTutorial_CheckOnlyFirstActionEventStage02() { return Flag(11) && !Flag(6514) && !Flag(6515) ? 1 : 0; }
