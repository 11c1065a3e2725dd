// The world-map loop: start types, the main menu, travel with its date and
// event checks, event-driven mode changes, the side change and the shutdown.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_town.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_wmap/wmap_input.h"
#include "tests/support/menu_harness.h"
#include "zu/sys/zu_memory.h"

namespace {

// Drives SlgWmap_Main one frame at a time with faked pad input and scene requests, then judges it
// by the step it stands at and the place, flags and date it leaves. Frame is the base: it runs the
// map, then the menu's 2D pass, then drops the presses, and RunTo, Choose and RunToEnd repeat it.
// wmap_in carries the input in and brings the logged files, streams and sounds back. StepInit
// starts the loop over; a map still standing has to be taken down with ResetFuncTini, and the menu
// system raised again, before the next round.
constexpr u16 PAD_LEFT = 0x8000, PAD_DOWN = 0x4000, PAD_R1 = 0x0008;

// Each test starts at place 2 with every route open, places 1, 2, 10 and 11 visited and the day
// count at 0.
class WmapLoop : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (int kind : {84, 85, 87, 88, 90, 91, 92, 93, 94}) AddLayout(kind, MenuLayoutData(1, 8, 8));
        wmap_in = WmapInput{};
        StepInit();
        gEventSubInit();
        gFlagSetValue(32, 0);
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) SlgWmap_SetRouteFlag(r, SLG_WMAP_ROUTE_PASSAGE);
        for (int p : {1, 2, 10, 11}) SlgWmap_SetPlaceFlag(p, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetPlaceID(2);
        SlgWmap_SetDate(1, 1, 1);
    }
    void TearDown() override {
        // The travel test's callback refers to a vector local to that test, which is gone by now,
        // so it must be dropped before anything can run the map again.
        wmap_in.on_event = nullptr;
        // A test that stops half-way leaves the map up: take it down as a
        // reset would.
        if (ResetFuncIsAttached(slg_wmap_work_free)) {
            ResetFuncTini();
            MenuWindowSystemInit();
        }
        MenuTest::TearDown();
    }

    // One frame of the map and of the menu's 2D pass.
    int Frame() {
        const int done = SlgWmap_Main();
        Frames(1);
        // Presses last one frame, so a test sets them again for each frame that needs them.
        // wmap_in.scene is not cleared here and stays until the test changes it.
        wmap_in.choose = wmap_in.cancel = 0;
        wmap_in.repeat = 0;
        return done;
    }
    // Frames until the loop stands at `step` (or ends); false past the cap.
    bool RunTo(int step, int cap = 400) {
        // A frame runs before the step is looked at, so a call made while the loop already stands
        // at the wanted step still advances it by one frame.
        for (int i = 0; i < cap; i++) {
            if (Frame()) return false;
            if (SlgWmap_GetMainStep() == step) return true;
        }
        return false;
    }
    // The frames of one pad input at the main menu's step.
    void Choose(u16 repeat = 0) {
        // The direction and the confirmation go in on separate frames, so the cursor has moved
        // before the choice is taken. With repeat 0 the first frame is idle.
        wmap_in.repeat = repeat;
        Frame();
        wmap_in.choose = 1;
        Frame();
    }
    // Down past the end of the main menu stays on its last row.
    void ChooseLastRow() {
        // Five presses are more than enough for the longest menu, which has four rows, wherever
        // the cursor starts.
        for (int i = 0; i < 5; i++) {
            wmap_in.repeat = PAD_DOWN;
            Frame();
        }
        Choose();
    }
    // Runs the map to its end; true when it returned 1.
    bool RunToEnd(int cap = 400) {
        for (int i = 0; i < cap; i++) {
            if (Frame()) return true;
        }
        return false;
    }
    // Counts from month 1, day 1 as 0 with months of 30 days, so month 2, day 3 gives 30 + 2 = 32.
    // The year is left out, so a test must stay within one.
    int DayCount() { return (SlgWmap_GetMonth() - 1) * 30 + SlgWmap_GetDay() - 1; }
};

TEST_F(WmapLoop, StartTypesPickTheMapTheTownOrTheCamp) {
    const std::pair<int, int> cases[] = {
        {-1, STEP_WMAP_WORLDMAP_LOAD}, {0, STEP_WMAP_WORLDMAP_LOAD}, {8, STEP_WMAP_WORLDMAP_LOAD},
        {1, STEP_WMAP_TOWN_OPEN},      {3, STEP_WMAP_TOWN_OPEN},     {6, STEP_WMAP_TOWN_OPEN},
        {7, STEP_WMAP_TOWN_OPEN},      {2, STEP_WMAP_CAMP_OPEN},
    };
    for (const auto& [type, step] : cases) {
        // Without this the next start type would be read by a loop still standing in the previous
        // case's step.
        StepInit();
        SlgWmap_SetStartType(static_cast<short>(type));
        Frame();   // INIT
        Frame();   // load done, mode chosen
        EXPECT_EQ(SlgWmap_GetMainStep(), step) << "start type " << type;
        // Town and camp wait for the player there (their own tests leave them).
        ResetFuncTini();
        // ResetFuncTini runs the menu system's hook as well as the map's, so the menus have to be
        // raised again for the next case.
        MenuWindowSystemInit();
    }
}

TEST_F(WmapLoop, MainMenuRowsFollowThePlace) {
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    EXPECT_EQ(wmap_in.files_loaded, std::vector<unsigned>{305}) << "the menu archive of language 1";
    EXPECT_EQ(wmap_in.scenes_read, std::vector<int>{320});
    EXPECT_EQ(wmap_in.streams, (std::vector<int>{1410})) << "side 0's tune, started once";
    struct Case {
        int place;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {2, {SLG_WMAP_MAINMENU_MOVE, SLG_WMAP_MAINMENU_CAMP, SLG_WMAP_MAINMENU_IN}},
        {12, {SLG_WMAP_MAINMENU_MOVE, SLG_WMAP_MAINMENU_CAMP, SLG_WMAP_MAINMENU_IN, SLG_WMAP_MAINMENU_FREEBATTLE}},
        {10, {SLG_WMAP_MAINMENU_MOVE, SLG_WMAP_MAINMENU_CAMP, SLG_WMAP_MAINMENU_IN, SLG_WMAP_MAINMENU_GOTO_OTHER}},
        {24, {SLG_WMAP_MAINMENU_MOVE, SLG_WMAP_MAINMENU_CAMP}},
    };
    // A menu built by hand lets the rows be remade for several places without walking the map to
    // each.
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    for (const Case& c : cases) {
        SlgWmap_SetPlaceID(static_cast<short>(c.place));
        SlgWmap_SetShopFlag(c.place);
        // Row 4 lies past the end of every case, so the remake has to pull the cursor back: to 2
        // with three rows, to 3 with four, to 1 with two.
        menu->cursor_y = 4;
        SlgWmapMainmenuRemake(menu);
        EXPECT_EQ(menu->cursor_y_num, static_cast<int>(c.rows.size())) << c.place;
        EXPECT_EQ(menu->cursor_y, static_cast<int>(c.rows.size()) - 1) << "kept on the last row";
        EXPECT_EQ(MenuWindowList(menu->cursor_window_top).size(), c.rows.size()) << c.place;
    }
    MenuWindowFree(menu);
}

TEST_F(WmapLoop, TravelWalksTheFastestPathLegByLegAddingItsDays) {
    // Place 5 has to be open, or R1 from place 2 would not stop at it.
    SlgWmap_SetPlaceFlag(5, SLG_WMAP_PLACE_PASSAGE);
    std::vector<std::pair<int, int>> checks;   // (place, day count) at each arrival's event check
    // The same step can be reported with run 0, so only calls with run set are noted. Place and
    // date are read inside the callback, which shows that both are already updated when an
    // arrival's events are checked.
    wmap_in.on_event = [this, &checks](int run) {
        if (run && StepValue() == STEP_WMAP_MAPSELECT_MOVE_CHECK) checks.emplace_back(SlgWmap_GetPlaceID(), DayCount());
    };
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    Choose();   // Move
    ASSERT_TRUE(RunTo(STEP_WMAP_MAPSELECT));
    Choose(PAD_R1);   // the next open place after 2 is 5
    EXPECT_EQ(SlgWmap_GetCursor(), 5);
    ASSERT_TRUE(RunTo(STEP_WMAP_MAPSELECT_MOVE_KAKUNIN));
    Choose(PAD_LEFT);   // the first choice: go
    ASSERT_EQ(SlgWmap_GetMainStep(), STEP_WMAP_MAPSELECT_MOVE);
    // The walk covers two legs with an event check after each, so the cap is raised well above the
    // default 400 frames.
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT, 2000));
    // Day 4 at place 6 and day 9 at place 5 make legs of four and five days. The date moves at
    // each arrival, not once at the end.
    EXPECT_EQ(checks, (std::vector<std::pair<int, int>>{{6, 4}, {5, 9}})) << "2 -> 6 -> 5, nine days, not 10 by 3";
    EXPECT_EQ(SlgWmap_GetPlaceID(), 5);
    EXPECT_EQ(SlgWmap_GetPlaceFlag(6), SLG_WMAP_PLACE_DONE) << "the place passed on the way is visited";
    EXPECT_EQ(SlgWmap_GetPlaceFlag(5), SLG_WMAP_PLACE_DONE);
    EXPECT_EQ(SlgWmap_GetRouteFlag(8), SLG_WMAP_ROUTE_DONE);
    EXPECT_EQ(SlgWmap_GetRouteFlag(9), SLG_WMAP_ROUTE_DONE);
    EXPECT_EQ(SlgWmap_GetMapMoveFlag(), 0);
}

TEST_F(WmapLoop, EveryRouteAddsItsDaysWalkedAsOneLeg) {
    for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) {
        StepInit();
        // With one route open there is a single way between its two ends, so the path search
        // cannot pick a shorter detour. Places opened in earlier rounds stay open, which makes the
        // closed routes the thing that confines the walk.
        for (int o = 0; o < SLG_WMAP_ROUTE_MAX; o++) SlgWmap_SetRouteFlag(o, o == r ? 2 : 0);
        const int from = SlgWmap_GetRoutePlaceID(r, 1), to = SlgWmap_GetRoutePlaceID(r, 0);
        SlgWmap_SetPlaceID(static_cast<short>(from));
        SlgWmap_SetPlaceFlag(from, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetPlaceFlag(to, SLG_WMAP_PLACE_DONE);
        // The date goes back to day count 0 each round; otherwise the days of earlier routes would
        // add to this one's.
        SlgWmap_SetDate(1, 1, 1);
        // The automatic move walks to the cursor place.
        ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_EVENT2)) << r;
        SlgWmap_SetCursor(static_cast<short>(to));
        // Cursor and flag are set while the loop stands at the event step, so the walk begins
        // without the map selection or its confirmation.
        SlgWmap_SetAutoMoveFlag(1);
        ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT, 1000)) << r;
        EXPECT_EQ(SlgWmap_GetPlaceID(), to) << r;
        EXPECT_EQ(DayCount(), SlgWmap_GetRouteDay(r)) << "route " << r;
        ResetFuncTini();
        MenuWindowSystemInit();
    }
}

TEST_F(WmapLoop, ConfirmingNoPlaceTheOwnPlaceOrAnUnreachableOneDoesNothing) {
    SlgWmap_SetPlaceFlag(5, SLG_WMAP_PLACE_PASSAGE);
    // Closing these routes cuts place 5 off from place 2 while the place itself stays selectable,
    // so the refusal comes from the path search.
    for (int r : {8, 9, 4, 2, 3}) SlgWmap_SetRouteFlag(r, SLG_WMAP_ROUTE_NO_PASSAGE);
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    Choose();
    ASSERT_TRUE(RunTo(STEP_WMAP_MAPSELECT));
    Choose();   // the cursor stands on the party's place
    // One more frame gives a wrongly accepted choice time to change the step.
    Frame();
    EXPECT_EQ(SlgWmap_GetMainStep(), STEP_WMAP_MAPSELECT);
    EXPECT_EQ(SlgWmap_GetMapSelectFlag(), 0);

    Choose(PAD_R1);   // place 5: no open way leads there
    EXPECT_EQ(SlgWmap_GetCursor(), 5);
    // Choose has already run the confirming frame. Its sounds and the cursor's are dropped, so the
    // error sound must come from the frames that follow.
    wmap_in.sounds.clear();
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_EQ(SlgWmap_GetMainStep(), STEP_WMAP_MAPSELECT) << "refused: no confirmation, no walk";
    EXPECT_EQ(SlgWmap_GetPlaceID(), 2);
    EXPECT_EQ(SlgWmap_GetMapSelectFlag(), 0);
    EXPECT_FALSE(wmap_in.sounds.empty()) << "the error sound";
}

TEST_F(WmapLoop, EventRequestsAreTakenInEveryWaitingStep) {
    // A world-map request restarts the loop at the new place; any other mode
    // closes the map.
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    // The request is queued together with a scene change, and a single frame has to take both:
    // place and cursor move to 3 and the loop goes to its reopen step.
    gEventSetWorldMapChange(3, 0);
    wmap_in.scene = 2;
    Frame();
    EXPECT_EQ(SlgWmap_GetMainStep(), STEP_WMAP_REOPEN);
    EXPECT_EQ(SlgWmap_GetPlaceID(), 3);
    EXPECT_EQ(SlgWmap_GetCursor(), 3);
    EXPECT_EQ(gEventIsWorldMapChange(), 0) << "the request is ended";
    // A scene request left standing would be taken again in the next waiting step and close the
    // map.
    wmap_in.scene = 0;
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    EXPECT_EQ(SlgWmap_GetPlaceFlag(3), SLG_WMAP_PLACE_DONE) << "the new place is shown as visited";

    const int steps[] = {STEP_WMAP_WORLDMAP_MENU_SELECT, STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_INIT};
    for (int step : steps) {
        StepInit();
        SlgWmap_SetPlaceID(2);
        wmap_in.scene = 0;
        ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
        if (step == STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_INIT) {
            Choose();
            ASSERT_TRUE(RunTo(STEP_WMAP_MAPSELECT));
            // Place 3 was visited above, so R1 can choose it. Choose ends on the very frame that
            // enters the confirmation's first step, and the request below meets the loop there.
            Choose(PAD_R1);
            ASSERT_EQ(SlgWmap_GetMainStep(), step);
        }
        wmap_in.scene = 2;   // e.g. a battle was asked for
        EXPECT_TRUE(RunToEnd()) << step;
        EXPECT_EQ(SlgWmap_GetPlaceID(), 2) << step;
        EXPECT_FALSE(ResetFuncIsAttached(slg_wmap_work_free)) << step;
        EXPECT_EQ(wmap_in.scenes_deleted.size(), 1u) << step;
        // The log is emptied so that the count of one holds for each closing by itself.
        wmap_in.scenes_deleted.clear();
        MenuWindowSystemQuit();
        MenuWindowSystemInit();
    }
}

TEST_F(WmapLoop, TheOtherSideSwapsPlacesTenAndEleven) {
    SlgWmap_SetPlaceID(10);
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    // At places 10 and 11 the last row is the one that leads to the other side.
    ChooseLastRow();
    ASSERT_TRUE(RunTo(STEP_WMAP_MAPCHANGE_WAIT));
    EXPECT_EQ(SlgWmap_GetSide(), 1);
    EXPECT_EQ(SlgWmap_GetPlaceID(), 11);
    ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
    EXPECT_EQ(wmap_in.streams.back(), 1411) << "side 1's tune";
    ChooseLastRow();
    ASSERT_TRUE(RunTo(STEP_WMAP_MAPCHANGE_WAIT));
    EXPECT_EQ(SlgWmap_GetSide(), 0);
    EXPECT_EQ(SlgWmap_GetPlaceID(), 10);
}

TEST_F(WmapLoop, LeavingWithFlag32AddsADayAndFreesEverything) {
    // The flag's value doubles as the number of days expected: 0 leaves the date alone, 1 moves it
    // on by a day.
    for (int flag : {0, 1}) {
        StepInit();
        gFlagSetValue(32, static_cast<u_char>(flag));
        SlgWmap_SetDate(1, 1, 1);
        wmap_in.scene = 0;
        ASSERT_TRUE(RunTo(STEP_WMAP_WORLDMAP_MENU_SELECT));
        wmap_in.scene = 2;
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(DayCount(), flag) << flag;
        EXPECT_EQ(wmap_in.files_freed.back(), 305u);
        EXPECT_EQ(ResetFuncNAttached(), 1) << "only the menu system's own hook";
    }
}

TEST_F(WmapLoop, SoftResetInAnyStepLeavesTheHeapAsBefore) {
    // A walk from 2 to 1 visits most of the loop's steps; a reset after each
    // frame of it must give every block back.
    std::vector<int> seen;
    // Each round repeats the walk from the start and runs one frame longer than the last, so the
    // reset falls on every frame in turn.
    for (int frames = 1;; frames++) {
        StepInit();
        SlgWmap_SetPlaceID(2);
        // Counted before the map's first frame, so whatever the map takes and does not give back
        // shows as a difference.
        const int blocks = zuMemBlockCount();
        int step = -1;
        for (int f = 0; f < frames; f++) {
            // Move, place 1 (L1 from 2), go.
            if (step == STEP_WMAP_WORLDMAP_MENU_SELECT || step == STEP_WMAP_MAPSELECT) wmap_in.choose = 1;
            if (step == STEP_WMAP_MAPSELECT) wmap_in.repeat = 0x0004;
            if (step == STEP_WMAP_MAPSELECT_MOVE_KAKUNIN) {
                wmap_in.repeat = PAD_LEFT;
                // seen grows only after a round, so the answer is the same all through one: with
                // three steps noted the choice is confirmed, with four it is not. Resets therefore
                // fall both while the question waits and after it is answered.
                wmap_in.choose = seen.size() % 2;
            }
            Frame();
            step = SlgWmap_GetMainStep();
        }
        // Only a change of step is noted, so a step lasting many frames counts once, and one come
        // back to counts again.
        if (seen.empty() || seen.back() != step) seen.push_back(step);
        ResetFuncTini();
        EXPECT_EQ(zuMemBlockCount(), blocks) << "after " << frames << " frames, step " << step;
        MenuWindowSystemInit();
        // The frame cap ends the test if the walk never gets as far as closing the map; the check
        // after the loop then fails.
        if (step == STEP_WMAP_MAPSELECT_CLOSE || frames > 600) break;
    }
    EXPECT_EQ(seen.back(), STEP_WMAP_MAPSELECT_CLOSE);
}

}  // namespace
