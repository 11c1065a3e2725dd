// The event-load machine over a disc holding event archives: its steps, an
// event entered at once when its info is resident, one request at a time,
// the requests and their order, a failed archive, and the chapter lists.
#include "../../sys/data/data_fixture.h"
#include "event_fixture.h"
#include "src/game/g_main.h"

namespace {

// The values are positions in the packed list that SetUp() fills. Position 0 holds a 16-byte
// pattern, so archive A has to stay at 1 and archive B at 2.
enum {
    ID_EVENT_A = 1,   // event 10
    ID_EVENT_B = 2,   // event 11 (resident)
};

// The first field is the number given to gEventLoadEventID(), the second the archive, the third
// the info entry looked up in it. Events 10, 66 and 8 share archive A and info 1000, so
// differences in how they play come from the eighth field and the fake game state. The last field
// of event 7 is the stage its battle needs.
const GEventDarInfo rows[] = {
    {10, ID_EVENT_A, 1000, 0, 0, 0, 0, 0, 0, 0},
    {11, ID_EVENT_B, 1100, 0, 0, 0, 0, 5, 0, 0},
    {12, ID_MISSING, 1200, 0, 0, 0, 0, 0, 0, 0},
    {13, 0, 1300, 0, 1, 0, 0, 3, 0, 0},
    {7, 0, 1400, 0, 0, 0, 0, 1, 0, 2000},
    {15, 0, 1500, 0, 0, 0, 0, 4, 0, 0},
    {66, ID_EVENT_A, 1000, 0, 0, 0, 0, 0, 0, 0},
    {8, ID_EVENT_A, 1000, 0, 0, 0, 0, 1, 0, 0},
};

// Info 1000 ties the other entries together by number, so renumbering one means changing both
// places. The script raises flag 50 and exits after its wait. The status list opens with EndEvent,
// so flag 51 goes up only at the exit, which lets a test tell the two apart.
const char* event_a =
    "info 1000\n type 0\n start_flag 300\n evb 1001\n status 1002\n msb 1003\n voice 1004\nend\n"
    "script 1001\n IncFlagValue 50 1\n Wait 2\n ExitEvent\nend\n"
    "list 1002\nscript\n EndEvent\n IncFlagValue 51 1\n Die\nend\n"
    "message 1003 2\n"
    "voice 1004\n speaker 1 100 101\nend\n";
// The long wait keeps event 11 running for the whole test, so its status is still 1 when
// CheckFrame() steps it.
const char* event_b =
    "info 1100\n type 5\n start_flag 301\n evb 1101\nend\n"
    "script 1101\n Wait 100\nend\n";

class Load : public DataTest {
protected:
    std::vector<void*> blocks;

    // A failed build stops here with the builder's message, and the test body is then not run. The
    // archives are only packed at this point; each test calls StartAll() itself.
    void SetUp() override {
        DataTest::SetUp();
        mk::Bytes a, b;
        std::string error;
        ASSERT_TRUE(mk::BuildEventArchive(event_a, 1, a, error)) << error;
        ASSERT_TRUE(mk::BuildEventArchive(event_b, 2, b, error)) << error;
        packed = {Pattern(16, 0), a, b};
    }
    void TearDown() override {
        EventLayersQuit();
        DataTest::TearDown();   // unregisters the archives, then frees the heap
    }
    void StartAll() {
        Start();
        EventLayersInit();
        gEventDataSetInfoList(rows, static_cast<int>(std::size(rows)));
    }
    // One frame of a game mode: the event check, then the data queues.
    int CheckFrame() {
        // The result is taken before the data queues move, so an archive that arrives in Frame()
        // is first seen by the check of the next call.
        int r = gEventCheck(1);
        Frame();
        gDataFreeExec();
        return r;
    }
    int Step() { return gEventGetSubWork()->event_step; }
};

TEST_F(Load, MachineLoadsBindsPlaysAndReleases) {
    StartAll();
    gEventLoadEventID(10);
    EXPECT_EQ(gEventIsLoadEventID(), 1);
    std::vector<int> steps;
    int played = 0;
    // The step may still be 0 before the first check, so the empty list lets the first pass in.
    // After that step 0 means finished, and 300 frames bound a machine that hangs.
    for (int frame = 0; frame < 300 && (steps.empty() || Step() != 0); frame++) {
        const int r = CheckFrame();
        // Only changes are stored: a load that stays in step 2 for many frames adds one entry,
        // which keeps the expected list independent of disc timing.
        if (steps.empty() || steps.back() != Step()) steps.push_back(Step());
        if (gEventGetEventStatus() == 1) {
            played++;
            EXPECT_EQ(r, 1);
            EXPECT_EQ(DataLoadedCount(ID_EVENT_A), 1);
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{2, 4, 0}));
    EXPECT_EQ(played, 2) << "the talk script waits two steps, then exits";
    EXPECT_EQ(fakes.flags[300], 1) << "start flag";
    EXPECT_EQ(fakes.flags[50], 1);
    EXPECT_EQ(fakes.flags[51], 1) << "end-status script ran at exit";
    EXPECT_EQ(fakes.message_binds, std::vector<int>{1003});
    EXPECT_EQ(gEventGetCurrentEventID(), 10);
    EXPECT_EQ(gEventIsLoadEventID(), 0);
    EXPECT_EQ(DataLoadedCount(ID_EVENT_A), 0) << "released";
    EXPECT_EQ(gEventGetEventStatus(), 0);
}

TEST_F(Load, ResidentEventEntersAtOnceAndRequestsAreOneAtATime) {
    StartAll();
    // Loading the archive beforehand makes it resident, so the request below has nothing to wait
    // for. DataFree() at the end balances this call.
    ASSERT_NE(DataLoadDar(ID_EVENT_B), nullptr);
    gEventLoadEventID(11);
    gEventLoadEventID(13);   // ignored: 11 is not entered yet
    EXPECT_EQ(gEventGetCurrentEventID(), 11);
    EXPECT_EQ(gEventLoadExec(), 1);
    EXPECT_EQ(gEventGetEventStatus(), 1);
    // The event is already running while the step is still 0: with a resident info the machine
    // enters it directly instead of going through the loading steps.
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(gEventIsLoadEventID(), 0);
    EXPECT_EQ(fakes.flags[301], 1);
    EXPECT_EQ(gEventIsMovieEvent(), 0);
    EXPECT_EQ(CheckFrame(), 1) << "the running event is stepped by the check";
    DataFree(ID_EVENT_B);
}

TEST_F(Load, FailedArchiveEndsTheRequestCleanly) {
    StartAll();
    gEventLoadEventID(12);
    int frames = 0;
    while (frames < 300 && (gEventIsLoadEventID() || Step() != 0)) CheckFrame(), frames++;
    // The loop also ends at its cap, so this shows that the request and the step both cleared by
    // themselves.
    EXPECT_LT(frames, 300);
    EXPECT_EQ(gEventGetEventStatus(), 0);
    EXPECT_TRUE(Printed("event 12: info entry 1200 not in memory"));
    gEventLoadEventID(10);
    EXPECT_EQ(gEventIsLoadEventID(), 1) << "the machine takes the next request";
}

TEST_F(Load, BattleEventPlaysOnTheBattleMapInsteadOfTheScripts) {
    StartAll();
    fakes.battle_active = 1;
    // The fake battle-map event lasts three frames, which is where the count of 3 playing frames
    // below comes from; the script of archive A would give 2.
    fakes.middle_frames = 3;
    gEventLoadEventID(8);
    int playing = 0;
    for (int frame = 0; frame < 300 && (frame == 0 || Step() != 0); frame++) {
        CheckFrame();
        if (gEventGetEventStatus() == 1) playing++;
    }
    EXPECT_EQ(fakes.middle_inits, std::vector<int>{8});
    EXPECT_EQ(playing, 3) << "the event lasts as long as the battle-map event";
    EXPECT_EQ(fakes.flags[50], 0) << "the talk script did not run";
    EXPECT_EQ(gEventGetLocalWork()->is_middle_event, 0);
    EXPECT_EQ(DataLoadedCount(ID_EVENT_A), 0);
}

TEST_F(Load, RequestsAndTheNextGameMode) {
    StartAll();
    // A movie event only requests the movie-event mode.
    gEventLoadEventID(13);
    EXPECT_EQ(gEventIsLoadEventID(), 0);
    EXPECT_EQ(gEventIsNextEvent(), 2);
    EXPECT_EQ(fakes.mode_changes, std::vector<int>{GMODE_MOVIEEVENT});
    EXPECT_EQ(gEventGetMovieEventID(), 13);
    // Clearing the pending mode stands for the game having taken up the request. Without it the
    // next call could not be told from one held back by a mode still pending.
    fakes.pending_mode = 0;
    EXPECT_EQ(gEventIsNextEvent(), 0) << "one-shot";
    gEventExitLoadEvent();

    // Game over wins over the world map, which stays for a later call.
    fakes.mode_changes.clear();
    // The world map is requested first on purpose, so the game over has to win by rank and not by
    // order. The three calls then give game over, world map and world map again, as only
    // gEventEndWorldMapChange() drops that request.
    gEventSetWorldMapChange(3, 1);
    gEventSetGameOver();
    gEventIsNextEvent();
    fakes.pending_mode = 0;
    gEventIsNextEvent();
    fakes.pending_mode = 0;
    gEventIsNextEvent();
    EXPECT_EQ(fakes.mode_changes, (std::vector<int>{GMODE_GAMEOVER, GMODE_WORLDMAP, GMODE_WORLDMAP}));
    gEventEndWorldMapChange();
    fakes.pending_mode = 0;
    EXPECT_EQ(gEventIsNextEvent(), 0);

    // A battle event on another stage requests a battle on its stage first.
    struct Case {
        int stage;
        int requested;
    } cases[] = {{3000, 2000}, {2010, -1}};
    // Event 7 needs stage 2000. From stage 3000 a battle there is requested; 2010 counts as
    // already there, so the comparison is not on the exact number. The event itself stays
    // requested in both cases.
    for (const Case& c : cases) {
        // Drops the request left by the previous pass; while it is pending, a new
        // gEventLoadEventID() would be ignored.
        gEventSubInit();
        fakes.mode_changes.clear();
        fakes.stage_id = c.stage;
        gEventLoadEventID(7);
        EXPECT_EQ(gEventGetSimulationStage(), c.requested) << c.stage;
        EXPECT_EQ(fakes.mode_changes.size(), c.requested > 0 ? 1u : 0u);
        EXPECT_EQ(gEventIsLoadEventID(), 1);
    }
    gEventSubInit();
    gEventLoadEventID(15);
    EXPECT_EQ(gEventIsChapterTitle(), 1);
    EXPECT_EQ(gEventGetChapterTitleEventID(), 15);
}

TEST_F(Load, WorldMapEventMusicChannel) {
    StartAll();
    fakes.current_mode = GMODE_WORLDMAP;
    struct Case {
        int start_type, flag519, channel;
    } cases[] = {{1, 1, 2}, {1, 0, 1}, {0, 1, 1}};
    // Channel 2 needs both start type 1 and flag 519; with either one missing the music goes to
    // channel 1.
    for (const Case& c : cases) {
        gEventSubInit();
        fakes.streams.clear();
        fakes.wmap_start_type = c.start_type;
        fakes.flags[519] = c.flag519;
        gEventLoadEventID(66);
        gEventLoadExec();
        EXPECT_EQ(fakes.streams, (std::vector<std::pair<int, int>>{{c.channel, 1096}})) << c.start_type;
        // Event 66 uses an archive that is not resident, so its load is cancelled here to keep it
        // out of the next case.
        gDataLoadCancelAll();
    }
}

TEST_F(Load, ChapterScripts) {
    StartAll();
    RegisterEventArchive("list 9586\nscript\nWait 1\nend\nlist 9601\nscript\nWait 1\nend\n", blocks);
    // Neither chapter needs a chapter file: slot 4 still gets a list, but slot 5 stays empty even
    // though list 9601 is registered.
    for (int chapter : {0, 25}) {
        fakes.flags[GFLAG_CHAPTER] = chapter;
        EXPECT_EQ(gEventNeedChangeChapterScript(), 0);
        gEventLoadChapterScript();
        gEventSetChapterScript();
        EXPECT_NE(gEventGetWork()->script_list[4], nullptr);
        EXPECT_EQ(gEventGetScriptListAddress(5, 0), 0u) << "slot 5 keeps its empty list, chapter " << chapter;
    }
    fakes.flags[GFLAG_CHAPTER] = 3;
    EXPECT_EQ(gEventNeedChangeChapterScript(), 1);
    // Queues file 350 for chapter 3. The need for a change ends with the request, before the file
    // has arrived; list 9601 comes from the archive registered above.
    gEventLoadChapterScript();
    EXPECT_NE(gDataLoadSearchFile(350), nullptr);
    EXPECT_EQ(gEventNeedChangeChapterScript(), 0);
    gEventSetChapterScript();
    EXPECT_EQ(gEventGetWork()->script_list[5], DarDataAddress(9601));
    gDataLoadCancelAll();
    gEventFreeChapterScript();
    EXPECT_EQ(gEventGetSubWork()->chapter_event_file, 0);
    EXPECT_EQ(gEventGetWork()->script_list[4], nullptr);
    EXPECT_EQ(gEventGetWork()->script_list[5], nullptr);
    // The streamed front() is evaluated only when the check fails, that is when the log has an
    // entry, so it is not called on an empty log.
    EXPECT_TRUE(EePrintfLog().empty()) << EePrintfLog().front();
}

}  // namespace
