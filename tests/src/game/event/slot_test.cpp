// Event slots: the list walk, lists replaced by their own scripts, paced
// steps, the event's entry and exit, and the language of the talk script.
#include "event_fixture.h"

namespace {

class Slots : public EventTest {
protected:
    void Install(int slot, u_int no) {
        gEventSetScriptListData(slot, static_cast<const u8*>(DarDataAddress(no)), DarDataSize(no));
    }
    int Flag(u32 id) { return fakes.flags[id]; }
};

TEST_F(Slots, ListStartsEveryScriptUntilOneStaysBusy) {
    Register(
        "list 600\n"
        "script\nIncFlagValue 1 1\nIsEvent\n"
        "script\nIncFlagValue 2 1\nIsEvent\n"
        "script\nIncFlagValue 3 1\nWait 100\n"
        "script\nIncFlagValue 4 1\n"
        "end\n");
    Install(4, 600);
    gEventExecAll(0);
    EXPECT_EQ((std::vector<int>{Flag(1), Flag(2), Flag(3), Flag(4)}), (std::vector<int>{1, 1, 1, 0}));
    gEventExecAll(0);
    gEventExecAll(0);
    EXPECT_EQ((std::vector<int>{Flag(1), Flag(2), Flag(3), Flag(4)}), (std::vector<int>{1, 1, 1, 0}))
        << "the list is not walked while its third script waits";
    EXPECT_EQ(gFuncObjectGetPointer(4)->timer, 2);
}

TEST_F(Slots, ScriptReplacingItsOwnListEndsThere) {
    Register(
        "list 600\nscript\nSetEventScriptList 4 601\nIncFlagValue 9 1\nend\n"
        "list 601\nscript\nIncFlagValue 5 1\nWait 100\nend\n");
    Install(4, 600);
    gEventExecAll(0);
    EXPECT_EQ(Flag(9), 0) << "installing the list cleared the script's object";
    EXPECT_EQ(Flag(5), 1) << "the new list starts in the same step";
    EXPECT_EQ(gEventGetWork()->script_list[4], DarDataAddress(601));
}

TEST_F(Slots, AListRestartingItselfRunsAtMostOneStepsCommands) {
    // Each start runs 1,001 commands without a wait and then installs its
    // own list again: the step ends once the slot's command budget is spent,
    // not after hundreds of starts.
    std::string text = "list 600\nscript\n";
    for (int i = 0; i < 1000; i++) text += "IncFlagValue 1 1\n";
    text += "SetEventScriptList 4 600\nend\n";
    Register(text);
    Install(4, 600);
    gEventExecAll(0);
    const int first = Flag(1);
    EXPECT_GE(first, 1000);
    EXPECT_LE(first, 4096);
    EXPECT_EQ(EePrintfLog(), std::vector<std::string>{"event script 4: 92 commands without a wait, pass ended\n"});
    gEventExecAll(0);
    EXPECT_GT(Flag(1), first) << "the next step goes on where the pass ended";
    EXPECT_LE(Flag(1), 2 * 4096);
}

TEST_F(Slots, ListEntriesOutsideTheirDataAreSkipped) {
    Register("list 600\nscript\nIncFlagValue 1 1\nend\n");
    u8* list = static_cast<u8*>(DarDataAddress(600));
    list[0] = 200;   // first entry points past the entry; the list then ends
    Install(4, 600);
    gEventExecAll(0);
    gEventExecAll(0);
    EXPECT_EQ(Flag(1), 0);
    EXPECT_EQ(EePrintfLog(), std::vector<std::string>{"event slot 4: list entry 0xc8 outside its data\n"})
        << "reported once";
    // A slot or buffer number outside 0 to 9 changes nothing.
    gEventSetScriptListData(10, list, 8);
    EXPECT_EQ(gEventSetDarAddress(10, 600), 1);
    Register("list 602\nscript\nSetEventScriptList 12 600\nIncFlagValue 2 1\nDie\nend\n");
    Install(5, 602);
    gEventExecAll(0);
    EXPECT_EQ(Flag(2), 1);
}

TEST_F(Slots, PacedStepsCatchUpWithTheEventClock) {
    struct Case {
        int mode;
        float fframe;
        u32 frame;
        u32 frame_after;
    } cases[] = {
        {1, 12.0f, 10, 13},   // behind: steps until the frame passes the clock
        {1, 3.5f, 10, 11},    // ahead: one step
        {0, 12.0f, 10, 11},   // mode 0 always takes one step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GEventLocalWork* l = gEventGetLocalWork();
        gEventSetEventStatus(1);
        l->fframe = c.fframe;
        l->frame = c.frame;
        fakes.dt = 0.1f;
        gEventExecAll(c.mode);
        EXPECT_EQ(l->frame, c.frame_after);
        EXPECT_FLOAT_EQ(l->fframe, c.fframe + 0.1f * 29.97f);
    }
    // A script entering the event again every step resets the frame; the
    // catch-up still ends after the steps the clock was ahead.
    Register("list 600\nscript\nIncFlagValue 1 1\nEnterEvent\nend\n");
    gEventSetScriptListData(9, static_cast<const u8*>(DarDataAddress(600)), DarDataSize(600));
    gEventGetLocalWork()->frame = 3;
    gEventGetLocalWork()->fframe = 5.0f;
    gEventExecAll(1);
    EXPECT_EQ(Flag(1), 3);
    gEventPauseON();
    gEventGetLocalWork()->frame = 0;
    gEventExecAll(1);
    EXPECT_EQ(gEventGetLocalWork()->frame, 0u) << "a paused event does not advance";
}

TEST_F(Slots, TalkScriptRunsWhileTheEventRunsAndExitResetsTheSlots) {
    Register(
        "script 700\nIncFlagValue 20 1\nWait 2\nExitEvent\nend\n"
        "list 701\nscript\nEndEvent\nIncFlagValue 8 1\nDie\nend\n");
    ASSERT_EQ(gEventSetDarAddress(2, 700), 0);
    Install(8, 701);
    gEventEnterEvent();
    EXPECT_EQ(gEventGetEventStatus(), 1);
    gEventExecAll(0);
    EXPECT_EQ(Flag(20), 1);
    EXPECT_EQ(gFuncObjectGetPointer(2)->top_addr, DarDataAddress(700));
    gEventExecAll(0);
    gEventExecAll(0);
    EXPECT_EQ(gEventGetEventStatus(), 0) << "exit ends in status 0";
    EXPECT_EQ(Flag(8), 1) << "the end-status scripts ran";
    EXPECT_EQ(gEventGetDataAddress(2), nullptr);
    EXPECT_EQ(gEventGetWork()->script_list[8], gEventGetWork()->current_script_list[8]);
    EXPECT_EQ(gEventGetScriptListAddress(8, 0), 0u) << "slot 8 back to the empty list";
}

TEST_F(Slots, SkippedExitDoesNotRunTheEndStatusScripts) {
    Register("list 701\nscript\nEndEvent\nIncFlagValue 8 1\nDie\nend\n");
    Install(8, 701);
    gEventEnterEvent();
    gEventStatusSkipON();
    gEventExitEvent();
    EXPECT_EQ(Flag(8), 0);
    for (int slot : {1, 2, 3}) EXPECT_TRUE(gFuncObjectIsBusy(gFuncObjectGetPointer(slot))) << "launcher of " << slot;
    EXPECT_FALSE(gFuncObjectIsBusy(gFuncObjectGetPointer(8)));
    EXPECT_EQ(gEventIsStatusSkip(), 0) << "cleared with the local work";
}

TEST_F(Slots, EndStatusScriptsEndingTheEventAgainDoNotRunThemselvesAgain) {
    // The exit slot's scripts run from inside the exit; one that exits (or
    // checks the end status) again must not start its own slot once more,
    // which recursed until the stack ran out.
    for (const char* command : {"ExitEvent", "ExecCheckStatus"}) {
        SCOPED_TRACE(command);
        EventLayersQuit();
        EventLayersInit();
        Register(std::string("list 720\nscript\nIncFlagValue 8 1\n") + command + "\nDie\nend\n");
        Install(8, 720);
        gEventEnterEvent();
        gEventExitEvent();
        EXPECT_EQ(Flag(8), 1);
        EXPECT_EQ(gEventGetWork()->exec_running, 0) << "no slot left marked running";
        gEventExecAll(0);
        DarQuit();
        DarInit();
    }
}

TEST_F(Slots, TalkScriptLanguageFallsBackToLanguageOneThenZero) {
    Register(
        "script 710 lang 0\nIncFlagValue 100 1\nend\n"
        "script 710 lang 1\nIncFlagValue 101 1\nend\n"
        "script 710 lang 3\nIncFlagValue 103 1\nend\n"
        "script 711 lang 0\nIncFlagValue 100 1\nend\n");
    const u8* base = static_cast<const u8*>(DarDataAddress(710));
    auto script_for = [&](u_int no, int language) {
        fakes.language = language;
        return gEventSetDarAddress(2, no) ? -1L : static_cast<long>(gEventGetDataAddress(2) - base);
    };
    const long l0 = script_for(710, 0), l1 = script_for(710, 1), l3 = script_for(710, 3);
    EXPECT_NE(l0, l1);
    EXPECT_EQ(script_for(710, 2), l1);
    EXPECT_EQ(script_for(710, 9), l1) << "a language beyond the table";
    EXPECT_NE(l3, l1);
    fakes.language = 2;
    ASSERT_EQ(gEventSetDarAddress(2, 711), 0);
    EXPECT_EQ(gEventGetDataAddress(2), static_cast<const u8*>(DarDataAddress(711)) + 8) << "only language 0";
    // Other buffers take the data unchanged; absent entries bind nothing.
    EXPECT_EQ(gEventSetDarAddress(3, 710), 0);
    EXPECT_EQ(gEventGetDataAddress(3), base);
    EXPECT_EQ(gEventSetDarAddress(3, 9999), 1);
    EXPECT_EQ(gEventGetDataAddress(3), nullptr);
}

}  // namespace
