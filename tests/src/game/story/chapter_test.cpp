// Chapter titles and the prologue: what each chapter shows and plays, when
// they may be skipped, the pen's stroke and what they leave behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ee/ee_printf.h"
#include "platform/sound/sd_driver.h"
#include "src/game/g_chapter.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_message.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/g_mode.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "tests/src/game/story/story_fixture.h"
#include "tools/lib/story_builder.h"

namespace {

class Chapter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StoryBoot(false); }
    static void TearDownTestSuite() { StoryShutdown(); }
    void SetUp() override {
        story = StoryRecord{};
        gFlagSetValue(GFLAG_GAME_CLEARED, 0);
    }
    void TearDown() override { gFlagSetValue(GFLAG_GAME_CLEARED, 0); }
};

TEST_F(Chapter, ChapterFiveAloneAddsTwoVoicedNarrationPages) {
    struct Case {
        int chapter, cleared;
        std::vector<int> voices, music;
    };
    const Case cases[] = {
        {2, 0, {}, {1416}},
        {5, 0, {778, 779}, {1416, 2322}},
        {5, 1, {781, 782}, {1416, 2322}},   // a cleared game hears each page's second voice
        {26, 0, {}, {1416}},                // past the table: the frame and pen without a title
    };
    for (const Case& c : cases) {
        EePrintfClear();
        gFlagSetValue(GFLAG_CHAPTER, static_cast<u_char>(c.chapter));
        gFlagSetValue(GFLAG_GAME_CLEARED, static_cast<u_char>(c.cleared));
        ASSERT_EQ(StoryRun(gChapterTitle, 120.0), 1) << "chapter " << c.chapter;
        EXPECT_EQ(StoryStreams(0), c.voices) << "chapter " << c.chapter;
        EXPECT_EQ(StoryStreams(1), c.music) << "chapter " << c.chapter;
        EXPECT_EQ(StoryFirst("add", StoryFn(gChapterTitleOnlyChapter5NarrationDraw)) != nullptr, c.chapter == 5);
        const auto& log = EePrintfLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "gChapterTitle: chapter 26 has no title\n"), c.chapter == 26);
        StoryExpectReleased();
    }
}

TEST_F(Chapter, NothingIsShownUntilTheTitleMusicIsReady) {
    gFlagSetValue(GFLAG_CHAPTER, 2);
    ASSERT_EQ(StoryRun(gChapterTitle, 120.0), 1);
    const double ready_at_once = StoryFirst("movie")->sec;
    // The driver keeps the stream preparing for three seconds: the movie,
    // the draw tasks and the music wait for it.
    story.on_frame = [](double sec) { SdDrvForceStreamStatus(1, sec < 3.0 ? 1 : -1); };
    const int result = StoryRun(gChapterTitle, 120.0);
    SdDrvForceStreamStatus(1, -1);
    ASSERT_EQ(result, 1);
    const StoryEvent* movie = StoryFirst("movie");
    ASSERT_TRUE(movie);
    EXPECT_LT(ready_at_once, 1.0);
    EXPECT_NEAR(movie->sec, 3.0, 0.2);   // the driver answers a frame later
    for (const char* what : {"add", "start"}) EXPECT_GE(StoryFirst(what)->sec, movie->sec) << what;
    StoryExpectReleased();
}

TEST_F(Chapter, StartSkipsOnlyOnceTheGameHasBeenCleared) {
    gFlagSetValue(GFLAG_CHAPTER, 5);
    const double press = 4.0;   // during the pen's stroke
    for (int cleared : {0, 1}) {
        gFlagSetValue(GFLAG_GAME_CLEARED, static_cast<u_char>(cleared));
        ASSERT_EQ(StoryRun(gChapterTitle, 120.0, {{press, "start"}}), 1);
        if (cleared) {
            // A 1.5-second fade to black and the end; no narration follows.
            EXPECT_NEAR(StorySeconds(), press + 1.5, 0.2);
            EXPECT_TRUE(StoryStreams(0).empty());
        } else {
            EXPECT_GT(StorySeconds(), 10.0);
            EXPECT_EQ(StoryStreams(0).size(), 2u);
        }
        StoryExpectReleased();
    }
}

TEST_F(Chapter, PrologueNarratesFivePagesThenDrawsItsTitle) {
    ASSERT_EQ(StoryRun(gPrologueNarration, 200.0), 1);
    EXPECT_EQ(StoryStreams(0), (std::vector<int>{383, 384, 385, 386, 387}));
    EXPECT_EQ(StoryStreams(1), std::vector<int>{393});
    EXPECT_EQ(StoryStreams(2), std::vector<int>{1416});
    EXPECT_EQ(StoryFirst("movie")->a, 8332);
    // The title follows the fifth page.
    EXPECT_GT(StoryFirst("add", StoryFn(gPrologueTitleDraw))->sec, StoryLast("standby")->sec - 0.01);
    StoryExpectReleased();

    // Cleared: the second voices, and START during the narration ends it.
    gFlagSetValue(GFLAG_GAME_CLEARED, 1);
    ASSERT_EQ(StoryRun(gPrologueNarration, 200.0, {{9.0, "start"}}), 1);
    EXPECT_EQ(StoryStreams(0), std::vector<int>{388});
    EXPECT_NEAR(StorySeconds(), 9.0 + 1.0, 0.2);
    EXPECT_FALSE(StoryFirst("add", StoryFn(gPrologueTitleDraw)));
    StoryExpectReleased();
}

TEST_F(Chapter, TitlePenSweepsFromLeftToRight) {
    gFlagSetValue(GFLAG_CHAPTER, 2);
    story.dt = 0.06f;   // frames on t = 0, 1.2 and 2.4 of the stroke
    ASSERT_EQ(StoryRun(gChapterTitle, 120.0), 1);
    std::vector<std::pair<int, int>> pos;
    for (const StoryEvent& e : story.events)
        if (e.what == "pen") pos.emplace_back(e.a, e.b);
    // The pen stands at 160, 76 while it fades in (1.5 s), then strokes.
    size_t first = 0;
    while (first < pos.size() && pos[first] == std::pair<int, int>(160, 76)) first++;
    ASSERT_GT(first, 20u);
    first--;
    ASSERT_LT(first + 40, pos.size());
    EXPECT_EQ(pos[first + 20], (std::pair<int, int>(320, 76)));   // t = 1.2
    EXPECT_EQ(pos[first + 40], (std::pair<int, int>(480, 76)));   // t = 2.4
    EXPECT_EQ(pos[first + 41], (std::pair<int, int>(480, 76)));   // then stands while it fades
    StoryExpectReleased();
}

// The first battle's last step as the battle runs it: the event flow each
// frame until it asks for another mode.
int BattleEndStep() { return gEventCheck(1) == 2 ? GMODE_STAT_MODECHANGE : 0; }

TEST_F(Chapter, NewGameChapterTitleModePlaysThePrologueAndGoesWhereItsEventLeads) {
    // The first chapter's title event (6) on the story disc asks for event 7
    // once it has been shown: the mode plays the whole prologue, then hands
    // over to the first battle (stage 2000) that event 7's stage list names,
    // instead of ending at once and starting again.
    gGameModeInit();
    gFlagSetValue(GFLAG_CHAPTER, 1);
    gFlagSetValue(mk::BATTLE_CLOSED_FLAG, 0);
    gEventSetChapterTitle(6);
    ASSERT_EQ(gEventIsChapterTitle(), 1);   // the request, taken up as the event flow asks for the mode
    ASSERT_EQ(StoryRun(gGameChapterTitle, 200.0), GMODE_STAT_MODECHANGE);
    EXPECT_GT(StorySeconds(), 40.0);
    EXPECT_EQ(StoryStreams(1), std::vector<int>{393});
    EXPECT_EQ(gGameIsModeChange(), GMODE_SIMULATION);
    EXPECT_EQ(gEventGetSimulationStage(), 2000);
    EXPECT_EQ(gEventIsWorldMapChange(), 0) << "the world map waits for the battle";

    // The battle itself is the battle tests' (and the demo disc's
    // scripts/battle.pad). Once its result screen has closed (battle flag 7)
    // chapter 1's script list, kept from the title, closes it once: two
    // result dialogs (an item, money) wait for CROSS each, and none says that
    // a member joined (the hero, who leads the party, stays with it without
    // one, and the second member has been in it since the new game); then
    // the world map is asked for at place 2, start type 0.
    gEventEndSimulationChange();
    gGameModeInit();
    gFlagSetValue(mk::BATTLE_RESULT_SHOWN_FLAG, 1);
    std::vector<std::pair<double, const char*>> crosses;
    for (double t = 2.0; t < 10.0; t += 1.0) crosses.emplace_back(t, "cross");
    int items = 0, members = 0, sums = 0;
    story.on_frame = [&](double) {
        const GEVENTDIALOG_WORK* d = gEventDialogGetWork();
        items = std::max(items, d->item_info_cnt);
        members = std::max(members, d->party_info_cnt);
        sums = std::max(sums, d->potch_info_cnt);
    };
    ASSERT_EQ(StoryRun(BattleEndStep, 30.0, crosses), GMODE_STAT_MODECHANGE);
    story.on_frame = nullptr;
    EXPECT_GT(StorySeconds(), 3.0) << "each dialog waits for CROSS";
    EXPECT_EQ(items, 1);
    EXPECT_EQ(members, 0) << "no member joins";
    EXPECT_EQ(sums, 1);
    EXPECT_EQ(gGameIsModeChange(), GMODE_WORLDMAP);
    EXPECT_EQ(gEventGetWorldMapStartType(), 0);
    EXPECT_EQ(gEventGetWorldMapPlace(), 2);
    EXPECT_EQ(gFlagGetValue(mk::BATTLE_CLOSED_FLAG), 1);
    gFlagSetValue(mk::BATTLE_RESULT_SHOWN_FLAG, 0);   // as the battle's end clears it
    gGameModeInit();
    StoryFrames(2);
    StoryExpectReleased();       // event 7's archive and the dialogs
    gEventFreeChapterScript();   // the title's, kept through the battle
    StoryFrames(2);

    // There chapter 1's script list starts the narrator's talk (event 1)
    // once: its window shows the narrator's line until CROSS, then the map
    // waits in its main menu at place 2, route 0 open. As
    // scripts/world-map-shop.pad does, the party then walks to place 1:
    // Move, L1 (the cursor on place 1), CROSS, LEFT and CROSS (go), one day.
    double shown = -1.0, closed = -1.0;
    int name = -1, text = -1, menu_place = -1, step = -1, route = -1, place = -1, days = -1, day0 = -1;
    bool bound = false, asked = false;
    story.on_frame = [&](double sec) {
        const bool open = gMessageSubtitleGetStatus(0) != 0;
        const int day = (SlgWmap_GetMonth() - 1) * 30 + SlgWmap_GetDay();
        if (day0 < 0) day0 = day;
        if (open && shown < 0) {
            shown = sec;
            name = msg_subtitle[0].name_id;
            text = msg_subtitle[0].str_id;
            bound = gMessageGetDataAddress(2) != nullptr;
        }
        if (!open && shown >= 0 && closed < 0) closed = sec;
        if (sec >= 11.5 && menu_place < 0) {
            menu_place = SlgWmap_GetPlaceID();
            step = SlgWmap_GetMainStep();
            route = SlgWmap_GetRouteFlag(0);
        }
        if (sec >= 24.0 && !asked) {
            place = SlgWmap_GetPlaceID();
            days = day - day0;
            asked = true;
            gGameModeChange(GMODE_QUIT);
        }
    };
    // Places 1 and 2 are known and the calendar runs, as in a new game's
    // campaign record.
    SlgWmap_SetPlaceFlag(1, SLG_WMAP_PLACE_DONE);
    SlgWmap_SetPlaceFlag(2, SLG_WMAP_PLACE_DONE);
    SlgWmap_SetDate(1, 1, 1);
    ASSERT_EQ(StoryRun(gGameWorldMap, 60.0,
                       {{10.0, "cross"}, {12.0, "cross"}, {14.0, "l1"}, {15.0, "cross"}, {17.0, "left"}, {18.0, "cross"}}),
              GMODE_STAT_MODECHANGE);
    story.on_frame = nullptr;
    EXPECT_GT(shown, 0.0);
    EXPECT_LT(shown, 3.0) << "the talk loads and opens at once";
    EXPECT_TRUE(bound) << "the talk's messages are bound";
    EXPECT_EQ(name, 0) << "the speaker's name, message 0";
    EXPECT_EQ(text, 1) << "the line, message 1";
    EXPECT_GE(closed, 10.0) << "the window waits for CROSS";
    EXPECT_LT(closed, 11.0);
    EXPECT_EQ(menu_place, 2);
    EXPECT_EQ(step, STEP_WMAP_WORLDMAP_MENU_SELECT) << "after the talk the map offers its menu";
    EXPECT_EQ(route, SLG_WMAP_ROUTE_PASSAGE);
    EXPECT_EQ(place, 1) << "the walk along route 0";
    EXPECT_EQ(days, 1);
    EXPECT_EQ(SlgWmap_GetRouteFlag(0), SLG_WMAP_ROUTE_DONE);
    EXPECT_EQ(gGameIsModeChange(), GMODE_QUIT) << "the map closes for the mode asked for";
    EXPECT_EQ(gEventGetCurrentEventID(), 1);
    EXPECT_EQ(gFlagGetValue(mk::TALK_START_FLAG), 1) << "the talk's start flag keeps it from starting again";
    gGameModeInit();
    gEventFreeChapterScript();   // the mode's own, kept for the next mode
    StoryFrames(2);
    StoryExpectReleased();
}

}  // namespace
