// The game modes and start paths, the movie wrapper, the now-loading
// display and the system options, each driven directly one frame at a time
// over the booted system.
#include <gtest/gtest.h>

#include <string>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_draw.h"
#include "platform/scf/libscf.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_mode.h"
#include "src/game/g_movie.h"
#include "src/game/g_now_loading.h"
#include "src/game/g_option.h"
#include "src/game/g_title.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/pss/pss.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_main.h"
#include "src/sys/s_step.h"
#include "src/sys/s_vsync.h"
#include "tests/src/game/boot/flow_fixture.h"

namespace {

// The system is booted once for the whole suite, and SetUp rewinds the mode, flag and fade state
// between tests. The modes are called directly through Frame and Run, without the main loop.
class Modes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GsDrawSetEnabled(false);
        // Ten movie frames, the count the movie event test expects to see shown and marked.
        FlowMakeDisc("modes_disc", 10);
        Init();
    }
    static void TearDownTestSuite() {
        Tini();
        GsDrawSetEnabled(true);
    }
    // Tests with several cases also call this between them, so it must be repeatable on a running
    // system. State it does not reset, such as the title's selection, has to be put back by the
    // test that changes it.
    void SetUp() override {
        flow = FlowScript{};
        StepInit();
        gGameModeInit();
        // The baseline for the checks below: BACK_TO_DEMO after a mode means the mode ended on
        // this value, BACK_TO_TITLE that it changed it.
        gGameGetWork()->back_to = BACK_TO_DEMO;
        gGameGetWork()->continue_flag = 0;
        gFlagInit();
        zuGraphicFadeInit();
        EePrintfClear();
    }

    // One game frame of two blanks around the mode; its result.
    static int Frame(int (*mode)()) {
        // The mode runs after the data loader and the step update, and the fade after the mode, so
        // a fade the mode requests is worked on in the same frame.
        gSetDF();
        gDataLoadExec();
        StepDo();
        int r = mode();
        zuGraphicExecFading();
        for (int i = 0; i < 2; i++) {
            // Each pass ends on the next change of the count, so two passes take a frame across
            // two blanks, about 29.97 frames a second.
            u_int v = VSyncGetCount();
            while (VSyncGetCount() == v) EeSpin();
        }
        gDataFreeExec();
        return r;
    }
    // Frames until the mode returns nonzero (at most ten game seconds).
    static int Run(int (*mode)()) {
        // 300 frames of two blanks are 600 / 59.94 = 10 s. After a timeout the 0 returned also
        // fails the caller's comparison with GMODE_STAT_MODECHANGE.
        for (int i = 0; i < 300; i++)
            if (int r = Frame(mode)) return r;
        ADD_FAILURE() << "the mode did not finish";
        return 0;
    }
};

// Flag 2048 holds the chapter. Chapter 1 calls the prologue in place of the chapter title, chapter
// 3 the title alone; the wrappers count the calls, and either way one event check is made.
TEST_F(Modes, ChapterTitlePlaysThePrologueForChapterOne) {
    for (int chapter : {1, 3}) {
        SetUp();
        gFlagSetValue(2048, static_cast<u_char>(chapter));
        EXPECT_EQ(Run(gGameChapterTitle), GMODE_STAT_MODECHANGE);
        EXPECT_EQ(flow.prologue, chapter == 1 ? 1 : 0) << chapter;
        EXPECT_EQ(flow.chapter, chapter == 1 ? 0 : 1) << chapter;
        EXPECT_EQ(FlowCount("event check"), 1);
    }
}

TEST_F(Modes, MovieEventsAreSkippableOnlyOnceTheGameIsCleared) {
    struct Case {
        int cleared, white;
        u16 skip;
        bool overlay;
    };
    // Flag 85, the cleared game, brings both the skip button and its mark. Flag 93 brings neither,
    // and the third case is the one that shows it being reset, since the others start with it at
    // 0.
    const Case cases[] = {{0, 0, 0, false}, {1, 0, gPadGetKeyConfig(2), true}, {0, 1, 0, false}};
    for (const Case& c : cases) {
        SetUp();
        flow.event_movie = MOVIE_OP001E;
        gFlagSetValue(85, static_cast<u_char>(c.cleared));
        gFlagSetValue(93, static_cast<u_char>(c.white));
        EXPECT_EQ(Run(gGameMovieEvent), GMODE_STAT_MODECHANGE);
        ASSERT_EQ(FlowCount("movie start"), 1);
        EXPECT_EQ(PssGetResult()->skip, c.skip) << c.cleared;
        // No button is pressed, so the movie runs to its end even in the case where it could be
        // skipped.
        EXPECT_EQ(PssGetResult()->frames_shown, 10);
        EXPECT_EQ(flow.skip_marks, c.overlay ? 10 : 0) << "the skip mark on every frame";
        EXPECT_EQ(gFlagGetValue(93), 0) << "flag 93 is used up";
        EXPECT_EQ(zuGraphicGetFadeRate(), 0.0f) << "the picture stays covered";
    }
}

TEST_F(Modes, BattleAndGameOverEnds) {
    // A battle that ends asking to quit returns to the title.
    flow.slg_exec = {0, 0, 1};
    EXPECT_EQ(Run(gGameSimulation), GMODE_STAT_MODECHANGE);
    EXPECT_EQ(gGameIsModeChange(), GMODE_QUIT);
    EXPECT_EQ(gGameGetWork()->back_to, BACK_TO_TITLE);

    // Giving up after a defeat quits to the demo; retrying fights again.
    SetUp();
    // Both are switched on first, so that the check for 0 below proves that giving up clears them.
    gGameSetNeverGiveupMode(1);
    gGameSetNoBSetupMode(1);
    flow.gameover = {0, 1};
    EXPECT_EQ(Run(gGameOverCall), GMODE_STAT_MODECHANGE);
    EXPECT_EQ(gGameIsModeChange(), GMODE_QUIT);
    EXPECT_EQ(gGameGetWork()->back_to, BACK_TO_DEMO);
    EXPECT_EQ(gGameIsNeverGiveup() | gGameIsNoBSetup(), 0);
    SetUp();
    // The answer 2 is a retry: it requests the battle again and leaves never-giveup on, though the
    // test has not set it for this case.
    flow.gameover = {2};
    EXPECT_EQ(Run(gGameOverCall), GMODE_STAT_MODECHANGE);
    EXPECT_EQ(gGameIsModeChange(), GMODE_SIMULATION);
    EXPECT_EQ(gGameIsNeverGiveup(), 1);
}

TEST_F(Modes, WorldMapStaysWhileAnEventRunsAndEndsForTheModeItAsksFor) {
    // An event that loads or runs keeps the stay going, checked every frame.
    flow.event_check_result = 1;
    // Frame is used here, not Run, because any result but GMODE_STAT_NOTHING would mean the map
    // had closed too early.
    for (int i = 0; i < 30; i++) ASSERT_EQ(Frame(gGameWorldMap), GMODE_STAT_NOTHING) << i;
    // Of the 30 frames up to ten may go to loading the map before the first check is made.
    EXPECT_GE(FlowCount("event check"), 20) << "from the frame the map is loaded";
    EXPECT_EQ(FlowValue("event check"), 1) << "the check runs the event scripts";
    // The mode the event asked for, already requested, closes the map.
    gGameModeChange(GMODE_ENDING);
    flow.event_check_result = 2;
    EXPECT_EQ(Run(gGameWorldMap), GMODE_STAT_MODECHANGE);
    EXPECT_EQ(gGameIsModeChange(), GMODE_ENDING);
    EXPECT_EQ(gGameGetWork()->back_to, BACK_TO_DEMO);
    // With nothing to run, the map waits in its main menu.
    SetUp();
    flow.event_check_result = 0;
    // 120 frames are four game seconds, which must be enough for the map to load and reach its
    // menu.
    for (int i = 0; i < 120; i++) ASSERT_EQ(Frame(gGameWorldMap), GMODE_STAT_NOTHING) << i;
    EXPECT_EQ(SlgWmap_GetMainStep(), STEP_WMAP_WORLDMAP_MENU_SELECT);
    gGameModeChange(GMODE_QUIT);
    flow.event_check_result = 2;
    EXPECT_EQ(Run(gGameWorldMap), GMODE_STAT_MODECHANGE);
}

TEST_F(Modes, StartPaths) {
    struct Case {
        const char* what;
        int start_mode;
        int answer;
        int request;      // pending afterwards
        int back_to;
        int start_event;  // event 6 started
        int data_load2;
    };
    // The answer is put into all three queues, and the start mode decides which one is asked. 1
    // backs out to the title, 2 goes on, and 3 from a load means a cleared game, which starts the
    // new game's event and requests no mode.
    const Case cases[] = {
        {"new game", START_MODE_NEWGAME, 2, GMODE_NONE, BACK_TO_DEMO, 1, 1},
        {"new game abandoned", START_MODE_NEWGAME, 1, GMODE_QUIT, BACK_TO_TITLE, 0, 0},
        {"load", START_MODE_LOAD, 2, GMODE_WORLDMAP, BACK_TO_DEMO, 0, 1},
        {"load of a cleared game", START_MODE_LOAD, 3, GMODE_NONE, BACK_TO_DEMO, 1, 1},
        {"load backed out", START_MODE_LOAD, 1, GMODE_QUIT, BACK_TO_TITLE, 0, 0},
        {"continue", START_MODE_CONTINUE, 2, GMODE_SIMULATION, BACK_TO_DEMO, 0, 1},
        {"nothing to continue", START_MODE_CONTINUE, 1, GMODE_QUIT, BACK_TO_TITLE, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        gGameGetWork()->start_mode = static_cast<s16>(c.start_mode);
        flow.inherit = {c.answer};
        // The leading 0 keeps the load screen open for one more call, so the mode must also wait
        // properly before it takes the answer.
        flow.saveload = {0, c.answer};
        flow.resume = {c.answer};
        EXPECT_EQ(Run(gGamePlayInit), GMODE_STAT_MODECHANGE) << c.what;
        EXPECT_EQ(gGameIsModeChange(), c.request) << c.what;
        EXPECT_EQ(gGameGetWork()->back_to, c.back_to) << c.what;
        EXPECT_EQ(FlowCount("event"), c.start_event) << c.what;
        if (c.start_event) {
            EXPECT_EQ(gFlagGetValue(2048), 1) << c.what;
        }
        EXPECT_EQ(flow.data_load2, c.data_load2) << c.what;
        // Of these paths, continuing is the one that ends in GMODE_SIMULATION, so the request also
        // tells the expected continue state.
        EXPECT_EQ(gGameIsContinue(), c.request == GMODE_SIMULATION ? 1 : 0) << c.what;
        gGamePlayQuitSub();
    }
}

// Flag 85 marks the game as cleared, which the movie events test relies on for skipping. The save
// answers 0 once, then 2, and the mode ends.
TEST_F(Modes, EndingSavesThenQuitsToTheTitleOnItsLoadItem) {
    flow.saveload = {0, 2};
    EXPECT_EQ(Run(gGameEnding), GMODE_STAT_MODECHANGE);
    EXPECT_EQ(gFlagGetValue(85), 1);
    EXPECT_EQ(gFlagGetValue(2048), 25);
    EXPECT_EQ(flow.title_selection, 4);
    EXPECT_EQ(gGameIsModeChange(), GMODE_QUIT);
    EXPECT_EQ(gGameGetWork()->back_to, BACK_TO_TITLE);
    // The wrapper passed the selection on to the real title, so resetting `flow` does not undo it.
    gGameTitleInitialSelection(2);   // the other tests expect a fresh title
}

TEST_F(Modes, MovieWrapper) {
    // Ids past the list select the dummy, which plays nothing.
    gMovieSetID(9);
    EXPECT_STREQ(gMovieGetFileName(), "cdrom0:/MOVIE/DUMMY.PSS;1");
    EXPECT_EQ(gMovieMain(), 0);
    EXPECT_EQ(FlowCount("movie start"), 0);

    struct Case {
        int mode;
        u16 skip, pause;
    };
    // The buttons handed to the player for each play mode. The unknown mode 7 gets the same ones
    // as the demo.
    const Case cases[] = {
        {MOVIE_MODE_DEMO, 0x08F0, 0},
        {MOVIE_MODE_EVENT, 0, 0},
        {MOVIE_MODE_EVENT2, gPadGetKeyConfig(2), 0},
        {MOVIE_MODE_TEST, gPadGetKeyConfig(1), gPadGetKeyConfig(2)},
        {7, 0x08F0, 0},
    };
    for (const Case& c : cases) {
        gMovieSetID(MOVIE_OP001E);
        gMovieSetPlayMode(c.mode);
        EXPECT_EQ(gMovieMain(), 1);
        EXPECT_EQ(PssGetResult()->skip, c.skip) << c.mode;
        EXPECT_EQ(PssGetResult()->pause, c.pause) << c.mode;
        EXPECT_EQ(PssGetResult()->overlay != nullptr, true) << "an empty overlay by default";
        EXPECT_EQ(PssGetResult()->audio_type[0], PSS_AUDIO_TYPE_PCM);
    }
    // A missing file ends at once and is reported.
    gMovieSetID(MOVIE_OP001);
    gMovieSetCallbackFunc(nullptr);
    EXPECT_EQ(gMovieMain(), 1);
    EXPECT_EQ(PssGetResult()->frames_shown, 0);
    EXPECT_EQ(PssGetResult()->overlay, nullptr);
    bool reported = false;
    // SetUp emptied the log, so a matching line comes from this test.
    for (const std::string& line : EePrintfLog()) reported |= line.find("OP001.PSS;1 not found") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(Modes, NowLoadingShowsAfterFourSecondsOfLoading) {
    // With the frame time fixed, each gNowLoadingDraw call counts as one game frame and no blanks
    // need to pass.
    flow.dt = 1.0f / 29.97f;
    struct Case {
        double load_sec;
        bool shown;
    };
    // A load that ends counts three more frames: 3.9 s reaches 4 s.
    for (const Case& c : {Case{3.5, false}, Case{3.9, true}, Case{6.0, true}}) {
        gNowLoadingDisp(1);
        flow.loading = 0;
        // Idle frames before each case, so that it does not start in the middle of a load.
        for (int i = 0; i < 10; i++) gNowLoadingDraw();
        flow.loading = 1;
        bool seen = false;
        // Rounded to whole frames: 3.5 s gives 105, and three more make 108, or 3.6 s. 3.9 s gives
        // 117, and three more make 120, or 4.004 s, just past the limit.
        int frames = static_cast<int>(c.load_sec * 29.97 + 0.5);
        for (int i = 0; i < frames; i++) gNowLoadingDraw(), seen |= gNowLoadingIsShown() != 0;
        flow.loading = 0;
        int after = 0;   // frames shown once the load has ended
        // The 3.9 s case may appear only after its load has ended, so hidden frames do not end the
        // loop before the fourth pass.
        for (int i = 0; i < 100; i++) {
            gNowLoadingDraw();
            bool shown = gNowLoadingIsShown() != 0;
            seen |= shown;
            if (shown)
                after++;
            else if (i >= 3)
                break;
        }
        EXPECT_EQ(seen, c.shown) << c.load_sec;
        if (c.shown) {
            EXPECT_GE(after, 3) << "shown at least 0.1 s, fading out";
        }
        EXPECT_EQ(gNowLoadingGetAlpha(), 0.0f);
    }
    // Forbidden, it never shows.
    gNowLoadingDisp(0);
    flow.loading = 1;
    // 200 frames are 6.7 s, well past the point where it would otherwise show.
    for (int i = 0; i < 200; i++) gNowLoadingDraw();
    EXPECT_EQ(gNowLoadingIsShown(), 0);
    // SetUp does not restore this setting, so it is allowed again here.
    gNowLoadingDisp(1);
    flow.loading = -1;
}

// Needs no booted system, so it stands outside the fixture. Languages without a text of their own,
// Japanese among them, fall back to English.
TEST(Option, ConsoleLanguageChoosesTheTextLanguage) {
    const int want[][2] = {
        {SCE_JAPANESE_LANGUAGE, LANG_ENGLISH}, {SCE_ENGLISH_LANGUAGE, LANG_ENGLISH},
        {SCE_FRENCH_LANGUAGE, LANG_FRENCH},    {SCE_SPANISH_LANGUAGE, LANG_SPANISH},
        {SCE_GERMAN_LANGUAGE, LANG_GERMAN},    {SCE_ITALIAN_LANGUAGE, LANG_ITALIAN},
        {SCE_DUTCH_LANGUAGE, LANG_ENGLISH},    {SCE_PORTUGUESE_LANGUAGE, LANG_ENGLISH},
    };
    for (const auto& w : want) {
        // Set before gOptionInit, which takes the console's language over; a later change needs
        // another init.
        ScfHostSetLanguage(w[0]);
        gOptionInit();
        EXPECT_EQ(gOptionGetLanguage(), w[1]) << w[0];
    }
    // Puts the console back to English for the tests that follow, then checks the other defaults.
    ScfHostSetLanguage(SCE_ENGLISH_LANGUAGE);
    gOptionInit();
    EXPECT_EQ(gOptionGetRegion(), 1);
    EXPECT_EQ(gOptionGetSimulationMode(), 1);
}

}  // namespace
