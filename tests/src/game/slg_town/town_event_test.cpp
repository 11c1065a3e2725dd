// Town events, the inn and the bar, rumours and the labyrinth's entrance:
// rows gated by their flags, the question, the screens' pictures and music,
// and the flags they set for the scripts.
#include <gtest/gtest.h>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_event.h"
#include "src/game/slg_wmap/slg_wmap_ruda_labyrinth.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_uwasa.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {


using TownEvent = TownTest;

// CheckEvent takes a place and answers the index of its open row, or -1 while the row's gate flag
// is clear. Place 1 opens row 0 with flag 512 and place 6 opens row 5 with flag 532. The flag a
// row sets when it has run is its gate plus one, so row 5 answers 533.
TEST_F(TownEvent, RowsCountOnceTheirFlagIsSet) {
    SlgWmap_SetPlaceID(1);
    EXPECT_EQ(SlgWmap_CheckEvent(1), -1);
    gFlagSetValue(512, 1);
    EXPECT_EQ(SlgWmap_CheckEvent(1), 0);
    gFlagSetValue(532, 1);
    EXPECT_EQ(SlgWmap_CheckEvent(6), 5);
    EXPECT_EQ(SlgWmap_GetTownEventName(5), 11);
    EXPECT_EQ(SlgWmap_GetTownEventFlag(5), 533);
    EXPECT_EQ(SlgWmap_GetTownEventFlag(6), 0) << "past the table";

    EXPECT_EQ(SlgWmap_CheckBar(17), -1);
    gFlagSetValue(524, 1);
    EXPECT_EQ(SlgWmap_CheckBar(17), 2);
    // Flag 518, the gate of place 2's inn, is clear here, so this lookup does not depend on the
    // gate the way CheckBar does.
    EXPECT_EQ(SlgWmap_GetTownInnFlag(2), 519) << "whatever its own flag";
    EXPECT_EQ(SlgWmap_GetTownInnFlag(3), 0);
    EXPECT_EQ(SlgWmap_GetTownBarFlag(17), 525);

    EXPECT_EQ(SlgWmap_GetEventTex(24), 12);
    EXPECT_EQ(SlgWmap_GetEventBGM(18), 1378);
    EXPECT_EQ(SlgWmap_GetEventTex(2), 0);
    EXPECT_EQ(SlgWmap_GetEventBGM(2), 0);
}

TEST_F(TownEvent, DecliningTheQuestionSetsNoFlag) {
    SlgWmap_SetPlaceID(1);
    gFlagSetValue(512, 1);
    // The key must not be pressed before sub-step 2, where the question takes input. While runs
    // keyless frames until then, and the assert stops the test if 300 frames are not enough.
    ASSERT_TRUE(While([] { return SlgWmap_EventMain(0); }, [] { return SubStep() != 2; }));
    Frame([] { return SlgWmap_EventMain(0); }, true);   // the question opens on No
    EXPECT_EQ(Until([] { return SlgWmap_EventMain(0); }), 1);
    EXPECT_EQ(gFlagGetValue(513), 0);
    // An empty log means the town music was neither paused nor replaced, since the refusal comes
    // before the event touches any stream.
    EXPECT_TRUE(Town().streams.empty());
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

TEST_F(TownEvent, EventWithoutPictureOrMusicKeepsTheTownMusic) {
    SlgWmap_SetPlaceID(2);
    // The channel is set directly and not through a play call, so the stream log starts empty.
    Town().playing[1] = 1392;
    gFlagSetValue(514, 1);
    // One gEventCheck call takes one answer. After the third the queue is empty and event_idle, 0,
    // says that nothing runs any more.
    Town().event = {1, 1, 1};   // the event runs three frames once its flag is set
    ASSERT_TRUE(While([] { return SlgWmap_EventMain(1); }, [] { return SubStep() != 2; }));
    Frame([] { return SlgWmap_EventMain(1); }, false, false, 0x8000);   // to Yes
    Frame([] { return SlgWmap_EventMain(1); }, true);
    int windows_seen = 0;
    int r = 0;
    // Until would hide the frames in between. The loop is written out so that the number of open
    // windows can be sampled after each one.
    for (int i = 0; i < 100 && !r; i++) {
        r = Frame([] { return SlgWmap_EventMain(1); });
        windows_seen = std::max(windows_seen, static_cast<int>(MenuWindowGlobalList().size()));
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gFlagGetValue(515), 1);
    EXPECT_FALSE(Town().Logged("pause 1 0.5")) << "stream 1 is not paused";
    EXPECT_EQ(Town().playing[1], 1392);
    EXPECT_LE(windows_seen, 1) << "no picture window (only the date plate)";
}

// Row -1 selects the inn. It asks no question, so the whole visit runs without a key.
TEST_F(TownEvent, InnPausesTheTownMusicAndPlaysItsOwn) {
    SlgWmap_SetPlaceID(1);
    Town().playing[1] = 1389;
    Town().event = {1, 1};
    int r = 0;
    bool picture = false;
    for (int i = 0; i < 100 && !r; i++) {
        r = Frame([] { return SlgWmap_EventMain(-1); });
        // The picture's window may be gone by the time the inn returns, so it is looked for after
        // every frame.
        for (MenuWindowData* w : MenuWindowGlobalList()) picture |= w->tex_type == 16575;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gFlagGetValue(517), 1);
    EXPECT_TRUE(Town().Logged("pause 1 0.5"));
    EXPECT_TRUE(Town().Logged("play 2 1376"));
    EXPECT_TRUE(Town().Logged("fade 2 1"));
    EXPECT_TRUE(picture);
    // The channel is cleared only by a status read made after its fade has run out. A zero here
    // proves that the inn kept polling channel 2 to the end.
    EXPECT_EQ(Town().playing[2], 0) << "returns once its music has stopped";
}

// Row -2 selects the bar. The last scripted answer, 2, is passed on as the result, and the bar's
// flag 523 is set all the same.
TEST_F(TownEvent, EventThatRunsByItselfReportsTwo) {
    SlgWmap_SetPlaceID(2);
    Town().load_type = 3;
    Town().event = {1, 1, 2};
    EXPECT_EQ(Until([] { return SlgWmap_EventMain(-2); }), 2);
    EXPECT_EQ(gFlagGetValue(523), 1);
}

TEST_F(TownEvent, RumoursOfThePlaceAreListedAndTold) {
    SlgWmap_SetPlaceID(5);   // rumours 29-33: flags 312 .. 320
    EXPECT_EQ(SlgWmap_GetUwasaNum(), 0);
    for (int f = 312; f <= 320; f += 2) gFlagSetValue(static_cast<u_int>(f), 1);
    // Its gate is open too, but the count below must stay at five because only the current place's
    // rumours are listed.
    gFlagSetValue(256, 1);   // a rumour of place 2
    EXPECT_EQ(SlgWmap_GetUwasaNum(), 5);

    ASSERT_TRUE(While(SlgWmap_UwasaMain, [] { return SubStep() != 3; }));
    MenuWindowData* menu = MenuWindowGlobalList().back();
    EXPECT_EQ(MenuWindowList(menu->cursor_window_top).size(), 5u);
    Frame(SlgWmap_UwasaMain, false, false, DOWN);
    Frame(SlgWmap_UwasaMain, true);
    Town().event = {1, 1};   // the script tells it
    // One DOWN from rumour 29 reaches rumour 30, whose gate is 314 and whose told flag is the next
    // one, 315. No frame runs between the key and this check, so the flag is set in the frame that
    // takes the choice.
    EXPECT_EQ(gFlagGetValue(315), 1) << "rumour 30 told";
    ASSERT_TRUE(While(SlgWmap_UwasaMain, [] { return SubStep() != 3; })) << "the list again";
    Frame(SlgWmap_UwasaMain, false, true);
    EXPECT_EQ(Until(SlgWmap_UwasaMain), 1);
}

TEST_F(TownEvent, LeavingTheLabyrinthFadesItsPictureOut) {
    MenuWindowData* bg2 = MenuWindowCreate(6, 0, 0, 0, 640, 480);
    SlgWmap_SetBG2(bg2);
    ASSERT_TRUE(While(SlgWmap_RudaLabyrinth, [] { return SubStep() != 5; }));
    EXPECT_EQ(bg2->tex_type, 16665);
    EXPECT_EQ(bg2->a, 128);
    Frame(SlgWmap_RudaLabyrinth, false, false, DOWN);
    Frame(SlgWmap_RudaLabyrinth, true);   // leave
    EXPECT_EQ(Until(SlgWmap_RudaLabyrinth), 1);
    EXPECT_EQ(bg2->a, 0);
    EXPECT_EQ(gFlagGetValue(SLG_WMAP_RUDA_LABYRINTH_FLAG), 0);
    // The test owns this window. The game's pointer is cleared before the window is freed, so that
    // it is not left pointing at freed memory.
    SlgWmap_SetBG2(nullptr);
    MenuWindowFree(bg2);
}

// Both rows end with 1, so the flag is what tells a script that the player went in. No picture
// window is set here, and the screen has to run without one.
TEST_F(TownEvent, EnteringTheLabyrinthSetsItsFlag) {
    ASSERT_TRUE(While(SlgWmap_RudaLabyrinth, [] { return SubStep() != 5; }));
    Town().event = {1, 0};
    Frame(SlgWmap_RudaLabyrinth, true);
    EXPECT_EQ(gFlagGetValue(SLG_WMAP_RUDA_LABYRINTH_FLAG), 1);
    EXPECT_EQ(Until(SlgWmap_RudaLabyrinth), 1);
}

}  // namespace
