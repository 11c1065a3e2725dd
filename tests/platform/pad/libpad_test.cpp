// The input script and the emulated controllers behind the controller
// library: what a script may say, and how a controller answers over time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_script.h"

namespace {

// Each sceGsSyncV(0) waits for one vertical blank, so this is how the tests let emulated time
// pass. Controller states, running commands and script events advance with it, which is why a
// check placed before or after a call to blanks() sees different results.
void blanks(int n) {
    for (int i = 0; i < n; i++) sceGsSyncV(0);
}

// The emulated ports live outside the fixture object, so they are reset both before and after a
// test to keep one test's controllers, open ports and script from leaking into the next.
class EmulatedPad : public ::testing::Test {
protected:
    void SetUp() override {
        PadHostReset();
        ASSERT_EQ(scePadInit(0), 1);
    }
    void TearDown() override { PadHostReset(); }
    // Installs a script whose vertical blank 0 is now.
    void play(const std::string& text) {
        PadScript script;
        std::string error;
        ASSERT_TRUE(PadScriptParse(text, script, error)) << error;
        // The blank counter is not restarted here, so the current count is passed as the script's
        // origin. An event at blank 30 then falls 30 blanks after this call, whatever ran earlier.
        PadHostSetScript(script, EeVblankCount());
    }
    // Room for the largest packet read here, which is 20 bytes in pressure mode.
    unsigned char data[32] = {};
};

}  // namespace

TEST(PadScript, MalformedLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 0 plug analog\n\n5 0 jump\n", "line 3: unknown command 'jump'"},
        {"x 0 unplug\n", "line 1: bad vertical blank 'x'"},
        {"-4 0 unplug\n", "line 1: bad vertical blank '-4'"},
        {"10 0 unplug\n# later\n9 0 unplug\n", "line 3: vertical blank 9 is before the previous line's 10"},
        {"0 2 unplug\n", "line 1: port must be 0 or 1, not '2'"},
        {"0 0 plug wheel\n", "line 1: unknown controller kind 'wheel'"},
        {"0 0 plug\n", "line 1: 'plug' takes 1 argument"},
        {"0 0 hold cross jump\n", "line 1: unknown button 'jump'"},
        {"0 0 hold\n", "line 1: 'hold' needs at least one button"},
        {"0 0 hold all\n", "line 1: unknown button 'all'"},
        {"0 0 lstick 128 256\n", "line 1: stick positions are bytes 0 ... 255"},
        {"0 0 pressure start 10\n", "line 1: 'start' is not a pressure-sensitive button"},
        {"0 0 pressure cross 300\n", "line 1: pressure is a byte 0 ... 255"},
        {"0 0 unplug now\n", "line 1: 'unplug' takes 0 arguments"},
        {"0 0\n", "line 1: expected VBLANK PORT COMMAND"},
        {"4294967295 0 unplug\n+1 0 unplug\n", "line 2: bad vertical-blank offset '+1'"},
    };
    for (const Case& c : cases) {
        PadScript script;
        std::string error;
        EXPECT_FALSE(PadScriptParse(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(PadScript, OffsetsCommentsAndCaseAreAccepted) {
    PadScript script;
    std::string error;
    ASSERT_TRUE(PadScriptParse("# start\n  \n10 1 PLUG Pressure  # the second controller\n+5 1 hold L1 cross\n"
                               "+0 1 release all\n20 1 rstick 0 255\n20 1 pressure CROSS 7\n",
                               script, error))
        << error;
    ASSERT_EQ(script.events.size(), 5u);
    EXPECT_EQ(script.events[0].vblank, 10u);
    EXPECT_EQ(script.events[0].port, 1);
    EXPECT_EQ(script.events[0].kind, PAD_KIND_PRESSURE);
    // Offsets count from the previous line's blank, not from the start: 10 + 5 gives 15, and the
    // following +0 stays at 15.
    EXPECT_EQ(script.events[1].vblank, 15u);
    EXPECT_EQ(script.events[1].buttons, PAD_L1 | PAD_CROSS);
    EXPECT_EQ(script.events[2].vblank, 15u);
    // The word "all" stands for the full 16-bit button mask after release, whereas the malformed
    // cases show that hold refuses it.
    EXPECT_EQ(script.events[2].buttons, 0xFFFF);
    EXPECT_EQ(script.events[3].op, PAD_OP_RSTICK);
    EXPECT_EQ(script.events[3].y, 255);
    // The pressure command carries its value in x, the field that the stick commands use for the
    // horizontal position.
    EXPECT_EQ(script.events[4].x, 7);
    // A byte-order mark before the first line is no part of it.
    ASSERT_TRUE(PadScriptParse("\xEF\xBB\xBF" "0 0 plug analog\n", script, error)) << error;
    // The script object still held five events from the first parse, so a size of 1 also shows
    // that parsing replaces the contents instead of appending. The mark is a separate string
    // literal because a 0 directly after \xBF would be read as part of the hex escape.
    EXPECT_EQ(script.events.size(), 1u);
}

TEST(PadScript, AFileErrorNamesTheFile) {
    // The inner scope closes the stream, which flushes the text to disk before the loader opens
    // the file.
    std::string path = testing::TempDir() + "pad_script_test.txt";
    {
        std::ofstream f(path);
        f << "0 0 plug analog\n1 0 hold lever\n";
    }
    PadScript script;
    std::string error;
    EXPECT_FALSE(PadScriptLoadFile(path, script, error));
    EXPECT_EQ(error, "pad script '" + path + "' line 2: unknown button 'lever'");
    std::remove(path.c_str());
    EXPECT_FALSE(PadScriptLoadFile(path, script, error));
    EXPECT_EQ(error, "pad script '" + path + "' cannot be read: No such file or directory");
    EXPECT_FALSE(PadScriptLoadFile(testing::TempDir(), script, error)) << "a directory is not a script";
    EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
}

TEST(PadScript, ReadFromAnyReadableStream) {
    // A pipe (as "--pad <(...)" gives) and an empty device.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "0 0 plug analog\n+6 0 hold cross\n";
    ASSERT_EQ(write(fds[1], text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    // The write end has to be closed before loading, because a reader of a pipe sees the end of
    // input only when no writer is left. With it open the load would wait for more data.
    close(fds[1]);
    PadScript script;
    std::string error;
    EXPECT_TRUE(PadScriptLoadFile("/dev/fd/" + std::to_string(fds[0]), script, error)) << error;
    close(fds[0]);
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[1].vblank, 6u);
    EXPECT_TRUE(PadScriptLoadFile("/dev/null", script, error)) << error;
    // Empty input is a valid script with no events, and loading it clears the two events left by
    // the pipe.
    EXPECT_TRUE(script.events.empty());
    // This input never ends, so the loader can only return by enforcing a length limit.
    EXPECT_FALSE(PadScriptLoadFile("/dev/zero", script, error)) << "a stream without end";
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

TEST_F(EmulatedPad, AnalogControllerIsFoundSwitchesModeAndReadsSticks) {
    play("0 0 plug analog\n0 0 hold cross left\n0 0 lstick 10 250\n0 0 rstick 200 20\n");
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_CLOSED);
    ASSERT_EQ(scePadPortOpen(0, 0, nullptr), 1);
    EXPECT_EQ(scePadPortOpen(0, 0, nullptr), 0) << "already open";
    EXPECT_EQ(scePadPortOpen(0, 1, nullptr), 0) << "one slot per port";
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_FINDPAD);
    // No packet is available while the controller is still being looked for, so the read returns 0
    // bytes.
    EXPECT_EQ(scePadRead(0, 0, data), 0);
    blanks(PAD_FIND_VBLANKS);
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_STABLE);

    // Found in its digital mode: buttons only, active low.
    ASSERT_EQ(scePadRead(0, 0, data), 4);
    EXPECT_EQ(data[0], 0);
    // The high digit is the mode, 4, and the low digit counts the 16-bit words after the two
    // header bytes: 2 + 1 * 2 = 4 bytes, the length just returned. Likewise 0x73 gives 8 bytes and
    // 0x79 gives 20.
    EXPECT_EQ(data[1], 0x41);
    EXPECT_EQ(data[2] << 8 | data[3], 0xFFFF ^ (PAD_CROSS | PAD_LEFT));
    EXPECT_EQ(scePadInfoMode(0, 0, PAD_MODE_CURID, 0), 4);
    // Index -1 asks for the number of modes in the table, and an index from 0 up asks for that
    // entry.
    EXPECT_EQ(scePadInfoMode(0, 0, PAD_MODE_IDTABLE, -1), 2);
    EXPECT_EQ(scePadInfoMode(0, 0, PAD_MODE_IDTABLE, 1), 7);
    EXPECT_EQ(scePadInfoPressMode(0, 0), 0);

    // The mode is chosen by its position in the table, so 1 selects the entry holding 7. The
    // request is only accepted here; it completes at the next blank, and a second one is turned
    // down until then.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, 3), 1);
    EXPECT_EQ(scePadSetMainMode(0, 0, 1, 3), 0) << "a command is running";
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_EXECCMD);
    EXPECT_EQ(scePadGetReqState(0, 0), PAD_RSTAT_BUSY);
    blanks(1);
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_STABLE);
    EXPECT_EQ(scePadGetReqState(0, 0), PAD_RSTAT_COMPLETE);
    ASSERT_EQ(scePadRead(0, 0, data), 8);
    EXPECT_EQ(data[1], 0x73);
    // The right stick comes first in the packet, x before y, followed by the left stick, although
    // the script set the left one first.
    EXPECT_EQ(data[4], 200);
    EXPECT_EQ(data[5], 20);
    EXPECT_EQ(data[6], 10);
    EXPECT_EQ(data[7], 250);
    EXPECT_EQ(scePadInfoMode(0, 0, PAD_MODE_CUROFFS, 0), 1);
    EXPECT_EQ(scePadEnterPressMode(0, 0), 0) << "no pressure mode on this kind";
}

TEST_F(EmulatedPad, DigitalControllerHasNoModesOrActuators) {
    play("0 1 plug digital\n3 1 hold start\n");
    ASSERT_EQ(scePadPortOpen(1, 0, nullptr), 1);
    // The additional blank carries the script as far as blank 3, where start is pressed.
    blanks(PAD_FIND_VBLANKS + 1);
    // A controller without a mode table settles in this state rather than PAD_STATE_STABLE, and it
    // can be read all the same.
    EXPECT_EQ(scePadGetState(1, 0), PAD_STATE_FINDCTP1);
    EXPECT_EQ(scePadInfoMode(1, 0, PAD_MODE_IDTABLE, -1), 0);
    EXPECT_EQ(scePadInfoAct(1, 0, -1, 0), 0);
    EXPECT_EQ(scePadSetMainMode(1, 0, 1, 3), 0);
    const unsigned char align[6] = {0, 1, 255, 255, 255, 255};
    EXPECT_EQ(scePadSetActAlign(1, 0, align), 0);
    ASSERT_EQ(scePadRead(1, 0, data), 4);
    EXPECT_EQ(data[2] << 8 | data[3], 0xFFFF ^ PAD_START);
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_CLOSED) << "port 0 was never opened";
}

TEST_F(EmulatedPad, PressureModeAddsThePressureBytesOfHeldButtons) {
    play("0 0 plug pressure\n0 0 hold cross r2\n0 0 pressure cross 90\n");
    ASSERT_EQ(scePadPortOpen(0, 0, nullptr), 1);
    blanks(PAD_FIND_VBLANKS);
    // The controller is found in digital mode, so it is switched to table entry 1 before pressure
    // mode is entered. Both are commands that need a blank to finish.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, 0), 1);
    blanks(1);
    EXPECT_EQ(scePadInfoPressMode(0, 0), 1);
    ASSERT_EQ(scePadEnterPressMode(0, 0), 1);
    blanks(1);
    // The 8 bytes of the analog packet are followed by 12 pressure bytes, which is why the indexes
    // below start at 8.
    ASSERT_EQ(scePadRead(0, 0, data), 20);
    EXPECT_EQ(data[1], 0x79);
    EXPECT_EQ(data[8 + PadPressureIndex(PAD_CROSS)], 90);
    EXPECT_EQ(data[8 + PadPressureIndex(PAD_R2)], 255) << "full pressure unless the script says otherwise";
    EXPECT_EQ(data[8 + PadPressureIndex(PAD_SQUARE)], 0);
    ASSERT_EQ(scePadExitPressMode(0, 0), 1);
    blanks(1);
    EXPECT_EQ(scePadRead(0, 0, data), 8);
}

TEST_F(EmulatedPad, ActuatorLevelsFollowTheAlignmentAndAreLogged) {
    play("0 0 plug analog\n30 0 unplug\n");
    ASSERT_EQ(scePadPortOpen(0, 0, nullptr), 1);
    blanks(PAD_FIND_VBLANKS);
    EXPECT_EQ(scePadInfoAct(0, 0, -1, 0), 2);
    EXPECT_EQ(scePadInfoAct(0, 0, 0, PAD_ACT_SUB), 1);
    EXPECT_EQ(scePadInfoAct(0, 0, 0, PAD_ACT_SIZE), 1);
    EXPECT_EQ(scePadInfoAct(0, 0, 1, PAD_ACT_SUB), 2);
    EXPECT_EQ(scePadInfoAct(0, 0, 1, PAD_ACT_SIZE), 0);

    const unsigned char levels[6] = {180, 1, 0, 0, 0, 0};
    ASSERT_EQ(scePadSetActDirect(0, 0, levels), 1);
    // The levels are accepted but reach no actuator until an alignment maps them. They are kept,
    // as the 180 and 1 appear after scePadSetActAlign without being sent again.
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u) << "nothing is aligned yet";

    // Positions 0 and 1 of the level bytes go to actuators 0 and 1, and 255 marks a position as
    // unused.
    const unsigned char align[6] = {0, 1, 255, 255, 255, 255};
    ASSERT_EQ(scePadSetActAlign(0, 0, align), 1);
    blanks(1);
    uint32_t aligned_at = EeVblankCount();
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 180u);
    EXPECT_EQ(PadHostActuatorLevel(0, 1), 1u);
    EXPECT_EQ(scePadInfoAct(0, 0, 0, PAD_ACT_CURR), 180);

    blanks(40);
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u) << "pulled out";
    const auto& log = PadHostActuatorLogEntries();
    // One entry covers both actuators changing at the same blank, and the earlier unaligned levels
    // left none. The two entries are the alignment taking effect and the unplug dropping the
    // levels to 0.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].vblank, aligned_at);
    EXPECT_EQ(log[0].level[0], 180u);
    // The alignment took effect at script blank 3, after the search and one more blank, so the
    // unplug at 30 comes 30 - 3 = 27 later.
    EXPECT_EQ(log[1].vblank, log[0].vblank + 27) << "the unplug at blank 30 of the script";
    EXPECT_EQ(log[1].level[0], 0u);
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_DISCONNECTED);
}
