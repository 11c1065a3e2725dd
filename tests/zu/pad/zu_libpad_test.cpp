// The engine controller library over the emulated controllers: the
// connection machine, reading, auto-repeat groups, calibration, actuators,
// slots and the refusal of unknown pads, channels and actuators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"
#include "platform/pad/libpad.h"
#include "zu/pad/zu_libpad.h"

namespace {

// Caller-owned records handed to zuPadInit, which writes the port assignment into them. At file
// scope they are still alive when TearDown calls zuPadQuit. The third one lets the slot test see a
// record left without a port.
zuPadWork work[3];

// Each test starts and ends with a reset host. TearDown quits before that reset and expects 1 even
// where the test has already quit or never called zuPadInit, so zuPadQuit has to accept being
// called with nothing open.
class PadLibrary : public ::testing::Test {
protected:
    void SetUp() override { PadHostReset(); }
    void TearDown() override {
        EXPECT_EQ(zuPadQuit(), 1);
        PadHostReset();
    }
    // Script lines read frame, pad, event: "40 0 hold circle" holds circle on pad 0 from frame 40.
    // Frames count from the vblank at this call, so a script means the same however many vblanks
    // went by before it. A failed ASSERT here leaves only this helper, not the calling test.
    void play(const std::string& text) {
        PadScript script;
        std::string error;
        ASSERT_TRUE(PadScriptParse(text, script, error)) << error;
        PadHostSetScript(script, EeVblankCount());
    }
    // The system's settings for pad 0: insist on main mode 7, actuators on.
    void start_insisting() {
        ASSERT_EQ(zuPadInit(0, 2, work), 2);
        zuPadSetID(0, 7, 3);
        // Slot 0 asks for kind 2 and slot 1 for kind 1. In the tests below slot 0 takes a graded
        // level such as 200 and slot 1 drives the on/off motor.
        const u8 kinds[6] = {2, 1, 0, 0, 0, 0};
        zuPadSetActKind(0, kinds);
        zuPadEnableActuater(0);
    }
    // Waits for the vblank first and reads after it, so a request made before the call goes out
    // under the next vblank number. The tests advance time only through this, with one read to a
    // vblank.
    static void frame() {
        sceGsSyncV(0);
        zuPadRead();
    }
    // Frames until pad 0 is stable (-1 when it is not within `limit`).
    static int settle(int limit = 60) {
        // A frame runs before the first check, so a pad that is already stable gives 1 and success
        // is above zero.
        for (int i = 1; i <= limit; i++) {
            frame();
            if (zuPadGetStable(0)) return i;
        }
        return -1;
    }
};

}  // namespace

TEST_F(PadLibrary, AnalogControllerIsSwitchedToTheInsistedMode) {
    play("0 0 plug analog\n0 0 hold cross\n0 0 lstick 255 128\n");
    start_insisting();
    EXPECT_EQ(zuPadGetStatus(0), ZU_PAD_STATUS_BUSY) << "no state taken yet";
    int frames = settle();
    ASSERT_GT(frames, 0);
    EXPECT_EQ(zuPadGetID(0), 7);
    EXPECT_EQ(zuPadGetStatus(0), ZU_PAD_STATUS_STABLE);
    // The answer is 1 for the current mode and -1 for a mode the pad is not in; an unknown pad
    // gives -2 instead.
    EXPECT_EQ(zuPadDetectID(0, 7), 1);
    EXPECT_EQ(zuPadDetectID(0, 5), -1);
    EXPECT_EQ(zuPadGetJoy(0), 0x40);
    EXPECT_EQ(zuPadGetTrg(0), 0) << "held since before the connection";
    EXPECT_EQ(zuPadGetAn0(0), 0x80FF8080u) << "byte 3 left y, byte 2 left x, byte 1 right y, byte 0 right x";
    EXPECT_EQ(zuPadGetAna(0), zuPadGetAn0(0)) << "no calibration";
    EXPECT_EQ(zuPadGetPressMode(0), 0);
    EXPECT_EQ(zuPadGetPressInfo(0), 0);
    EXPECT_EQ(zuPadGetStatus(1), ZU_PAD_STATUS_DISCONNECTED);
}

TEST_F(PadLibrary, ConnectionOutcomesByControllerAndRequest) {
    struct Case {
        const char* kind;
        int req_id, lock;
        bool stable;
        int id;
        u16 joy;
    };
    const Case cases[] = {
        {"digital", 7, 3, false, 0, 0},     // insisted mode missing: never stable, reads nothing
        {"digital", 0, 0, true, 4, 0x800},  // no request: read as it is
        {"analog", 5, 0, true, 4, 0x800},   // a missing mode without insisting is given up
        {"analog", 0, 3, true, 4, 0x800},   // insisting on the current mode
        {"pressure", 7, 0, true, 7, 0x800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " id " + std::to_string(c.req_id) + " lock " + std::to_string(c.lock));
        PadHostReset();
        play(std::string("0 0 plug ") + c.kind + "\n0 0 hold start\n");
        ASSERT_EQ(zuPadInit(0, 2, work), 2);
        // With both values zero zuPadSetID is not called, so that case covers a pad with no
        // request at all.
        if (c.req_id || c.lock) zuPadSetID(0, c.req_id, c.lock);
        // For the refused case -1 is the wanted result. It makes frames > 0 false, and the longer
        // limit shows that the pad does not settle late.
        int frames = settle(120);
        EXPECT_EQ(frames > 0, c.stable);
        EXPECT_EQ(zuPadGetID(0), c.id);
        EXPECT_EQ(zuPadGetJoy(0), c.joy);
        EXPECT_EQ(zuPadGetStatus(0), c.stable ? ZU_PAD_STATUS_STABLE : ZU_PAD_STATUS_CONNECTED);
        // Quitting inside the loop lets the next case initialise the same records again.
        EXPECT_EQ(zuPadQuit(), 1);
    }
}

TEST_F(PadLibrary, ReconnectedControllerReportsHeldButtonsWithoutATrigger) {
    // The connection must settle before frame 40. Otherwise circle would count as held since
    // before the connection and the trigger checked below would not come.
    play("0 0 plug analog\n0 0 hold cross\n40 0 hold circle\n60 0 unplug\n70 0 plug analog\n");
    start_insisting();
    ASSERT_GT(settle(), 0);
    // A press while connected triggers once.
    while (!(zuPadGetJoy(0) & 0x20)) frame();
    // The trigger holds only the newly pressed button: cross is down as well, but its bit 0x40 is
    // absent.
    EXPECT_EQ(zuPadGetTrg(0), 0x20);
    frame();
    EXPECT_EQ(zuPadGetTrg(0), 0);
    while (zuPadGetStatus(0) != ZU_PAD_STATUS_DISCONNECTED) frame();
    EXPECT_EQ(zuPadGetJoy(0), 0);
    EXPECT_EQ(zuPadGetStable(0), 0u);
    ASSERT_GT(settle(), 0);
    // 0x60 is cross 0x40 plus circle 0x20, as both holds outlast the unplug in the script.
    EXPECT_EQ(zuPadGetJoy(0), 0x60);
    EXPECT_EQ(zuPadGetTrg(0), 0) << "first good read after the loss";
}

TEST_F(PadLibrary, RapidGroupFiresOnThePressThenAfterTheDelayThenEveryIntervalPlusOne) {
    play("0 0 plug analog\n30 0 hold cross\n");
    start_insisting();
    const zuPadRapidSet group = {0x40, 20, 4};
    zuPadSetRapid(0, &group, 1);
    // The high nibble counts the first delay in units of 16 frames, rounded up, and the low nibble
    // is the interval. A delay of 20 becomes 2 units, or 32 frames, which gives 0x24.
    EXPECT_EQ(zuPadAddress(0)->rpd_set[0].dly, 0x24);
    ASSERT_GT(settle(), 0);
    while (!zuPadGetJoy(0)) frame();
    std::vector<int> fired;
    // The repeat is tested before the next frame, so index 0 is the read that saw the press. The
    // next hit comes at 32 + 1 = 33, then one every 4 + 1 = 5 frames up to 48.
    for (int i = 0; i < 50; i++) {
        if (zuPadGetRpd(0) & 0x40) fired.push_back(i);
        frame();
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 33, 38, 43, 48}));
}

TEST_F(PadLibrary, ActuatorRequestLastsItsTimerInReadFrames) {
    play("0 0 plug analog\n");
    start_insisting();
    ASSERT_GT(settle(), 0);
    // Aligning the actuators during the connection sends zero levels, so the log is emptied once
    // the pad is stable.
    PadHostClearActuatorLog();
    zuPadSetActuater(0, 0, 200, 3);
    zuPadSetActuater(0, 1, 1, 1);
    // Taken before any frame runs: the requests above go out with the next read, one vblank later.
    uint32_t first = EeVblankCount() + 1;
    for (int i = 0; i < 6; i++) frame();
    const auto& log = PadHostActuatorLogEntries();
    // Six frames leave three entries, one for each change: both motors on, slot 1 off after its
    // one frame, slot 0 off after its three.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].vblank, first);
    EXPECT_EQ(log[0].level[0], 200u);
    EXPECT_EQ(log[0].level[1], 1u);
    EXPECT_EQ(log[1].vblank, first + 1);
    EXPECT_EQ(log[1].level[1], 0u) << "the on/off motor had one frame";
    EXPECT_EQ(log[2].vblank, first + 3);
    EXPECT_EQ(log[2].level[0], 0u);

    // Disabled actuators send nothing; enabling again does not replay old requests.
    zuPadDisableActuater(0);
    // The request asks for five frames and only one passes before the actuators are enabled, so a
    // request that was merely held back would still show level 90 then.
    zuPadSetActuater(0, 0, 90, 5);
    frame();
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u);
    zuPadEnableActuater(0);
    frame();
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u);
}

TEST_F(PadLibrary, AlignmentPastSixBytesLeavesLaterSlotsUnaligned) {
    // Two actuators of three bytes each take offsets 0 and 3 and fill the six bytes exactly.
    PadHostSetActuators(0, {{1, 1, 3}, {1, 2, 3}});
    play("0 0 plug analog\n");
    start_insisting();
    // Set before settling, because the alignment is made while the pad connects. Slots 2 and 3 ask
    // for more than the six bytes hold, 9 is an unknown kind and 0 asks for nothing, so all four
    // end with number 255.
    const u8 kinds[6] = {2, 1, 2, 1, 9, 0};
    zuPadSetActKind(0, kinds);
    ASSERT_GT(settle(), 0);
    const zuPadWork* p = zuPadAddress(0);
    EXPECT_EQ(p->act_align[0].number, 0);
    EXPECT_EQ(p->act_align[0].offset, 0);
    EXPECT_EQ(p->act_align[1].number, 1);
    EXPECT_EQ(p->act_align[1].offset, 3);
    for (int i = 2; i < 6; i++) EXPECT_EQ(p->act_align[i].number, 255) << i;
    EXPECT_EQ(p->act[4].kind, 0) << "an unknown kind selects nothing";

    // A three-byte actuator gets the level in its top byte.
    zuPadSetActuater(0, 1, 77, 2);
    frame();
    EXPECT_EQ(PadHostActuatorLevel(0, 1), 77u);
}

TEST_F(PadLibrary, PressureModeIsEnteredOnRequest) {
    play("0 0 plug pressure\n0 0 hold cross\n0 0 pressure cross 66\n100 0 unplug\n");
    start_insisting();
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(zuPadGetPressInfo(0), 1);
    EXPECT_EQ(zuPadGetPressMode(0), 0);
    // The script already presses cross with force 66, yet 0 is read until pressure mode is
    // entered.
    EXPECT_EQ(zuPadGetPress(0, 6), 0);
    zuPadSetPressMode(0, 1);
    frame();
    EXPECT_EQ(zuPadGetStable(0), 0u) << "the request restarts the machine";
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(zuPadGetPressMode(0), 1);
    EXPECT_EQ(zuPadGetPress(0, 6), 66) << "cross is pressure byte 6";
    EXPECT_EQ(zuPadGetPressAddress(0)[6], 66);
    EXPECT_EQ(zuPadGetID(0), 7);
    while (zuPadGetStatus(0) != ZU_PAD_STATUS_DISCONNECTED) frame();
    EXPECT_EQ(zuPadGetPress(0, 6), 0) << "no pressure is reported from a controller that is gone";
}

TEST_F(PadLibrary, ARequestRepeatedAfterARealignmentIsSentAgain) {
    play("0 0 plug analog\n");
    start_insisting();
    ASSERT_GT(settle(), 0);
    zuPadSetActuater(0, 0, 200, 2);
    frame();
    ASSERT_EQ(PadHostActuatorLevel(0, 0), 200u);
    // The alignment sends zero levels; the same request afterwards must reach the motor.
    zuPadSetAlign(0);
    // Each request lasts two frames, so it is renewed while the pad settles again. If the level
    // sent before the alignment were still remembered, the repeated 200 would look unchanged and
    // the motor would stay at zero.
    for (int i = 0; i < 10; i++) {
        zuPadSetActuater(0, 0, 200, 2);
        frame();
    }
    EXPECT_NE(zuPadGetStable(0), 0u);
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 200u);
}

TEST_F(PadLibrary, CalibrationOfOneByte) {
    struct Case {
        zuPadAnaAdjustData adj;
        u8 in, out;
    };
    // Kind 0 passes the byte through. Kind 1 measures the distance from the centre, takes off the
    // minimum and gives a signed byte; u8(-95) is 161. With centre 100 the range 200 is cut to
    // 100, so 230 reaches 127, where the uncut range would give 128 * 120 / 190 = 80. Kind 2
    // scales min..max to 0..255: 120 gives 256 * 100 / 200 = 128. Centre 0 cuts a kind 1 range to
    // nothing, so the byte stays as it is.
    const Case cases[] = {
        {{0, 10, 100, 128}, 77, 77},
        {{1, 10, 100, 128}, 128, 0},
        {{1, 10, 100, 128}, 137, 0},           // inside the minimum
        {{1, 10, 100, 128}, 200, 88},          // 128 * 62 / 90
        {{1, 10, 100, 128}, 250, 127},
        {{1, 10, 100, 128}, 50, u8(-95)},      // below the centre: negative
        {{1, 10, 200, 100}, 230, 127},         // the range is cut at the nearer edge
        {{2, 20, 220, 0}, 10, 0},
        {{2, 20, 220, 0}, 120, 128},
        {{2, 20, 220, 0}, 230, 255},
        // Records without a range leave the byte unchanged instead of dividing by zero.
        {{1, 10, 5, 128}, 200, 200},
        {{1, 0, 100, 0}, 200, 200},
        {{2, 50, 50, 0}, 60, 60},
        {{2, 90, 40, 0}, 60, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zuPadAnaAdjust(c.in, &c.adj), c.out)
            << "kind " << int(c.adj.kind) << " min " << int(c.adj.min) << " max " << int(c.adj.max) << " centre "
            << int(c.adj.center) << " in " << int(c.in);
}

TEST_F(PadLibrary, CalibrationAppliesPerChannel) {
    play("0 0 plug analog\n0 0 lstick 40 200\n");
    start_insisting();
    const zuPadAnaAdjustData edge = {2, 20, 220, 0};
    zuPadSetAnaAdjust(0, 1, &edge);   // left x
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(zuPadGetAn0(0), 0xC8288080u);
    EXPECT_EQ(zuPadGetAna(0), 0xC8198080u) << "left x 40 -> 256 * 20 / 200 = 25";
    // Selector 3 returns the calibrated sticks and 4 the raw ones; they differ here only in left
    // x.
    EXPECT_EQ(zuPadGet(0, 3), zuPadGetAna(0));
    EXPECT_EQ(zuPadGet(0, 4), zuPadGetAn0(0));
}

TEST_F(PadLibrary, SlotsAreAssignedByMode) {
    // Three records are offered but this mode has only two ports to give, so the return value is
    // the number assigned and the third record is marked with port -1.
    ASSERT_EQ(zuPadInit(0, 3, work), 2) << "two ports of one slot";
    EXPECT_EQ(work[0].req_port, 0);
    EXPECT_EQ(work[1].req_port, 1);
    EXPECT_EQ(work[2].req_port, -1);
    EXPECT_EQ(zuPadAssignSlot(work, 2, 1), 2);
    EXPECT_EQ(work[0].req_port, 0);
    EXPECT_EQ(work[0].req_slot, 0);
    EXPECT_EQ(work[1].req_port, 1);
    EXPECT_EQ(work[1].req_slot, 0);
    EXPECT_EQ(zuPadGetNumberOfSlot(1), 1);
    EXPECT_EQ(zuPadGetNumberOfSlot(2), 0);
}

TEST_F(PadLibrary, UnknownPadsChannelsAndActuatorsAreRefused) {
    play("0 0 plug analog\n0 0 hold cross\n");
    start_insisting();
    ASSERT_GT(settle(), 0);
    // Pad 2 is refused although the array has a third record: the limit is the count given to
    // zuPadInit. The setters called with these numbers must also leave pad 0 alone, which the
    // checks after the loop confirm.
    for (int n : {2, -1, 100}) {
        EXPECT_EQ(zuPadAddress(n), nullptr);
        EXPECT_EQ(zuPadGetJoy(n), 0);
        EXPECT_EQ(zuPadGet(n, 0), 0u);
        EXPECT_EQ(zuPadGetStable(n), 0u);
        EXPECT_EQ(zuPadDetectID(n, 7), -2);
        EXPECT_EQ(zuPadGetPressMode(n), -1);
        EXPECT_EQ(zuPadGetStatus(n), ZU_PAD_STATUS_CLOSED);
        EXPECT_EQ(zuPadGetPressAddress(n), nullptr);
        zuPadSetActuater(n, 0, 255, 10);
        zuPadSetID(n, 7, 3);
    }
    EXPECT_EQ(zuPadGetPress(0, 12), 0);
    EXPECT_EQ(zuPadGetPress(0, -1), 0);
    // This range would turn a centred stick byte, 0x80, into 255, so applying it to any channel
    // would make the calibrated and raw values differ.
    const zuPadAnaAdjustData edge = {2, 0, 1, 0};
    zuPadSetAnaAdjust(0, 4, &edge);
    zuPadSetActuater(0, 6, 255, 10);
    zuPadSetActuater(0, -1, 255, 10);
    zuPadStopActuater(0, 7);
    frame();
    EXPECT_EQ(zuPadGetAna(0), zuPadGetAn0(0));
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u);
    EXPECT_EQ(zuPadGetJoy(0), 0x40);

    // A first delay beyond 240 frames stays the longest the group can hold.
    const zuPadRapidSet long_delay = {0x40, 250, 3};
    // Rounded up, 250 frames are 16 units of 16, one more than a nibble holds. The delay is kept
    // at 15 units and the interval 3 fills the low nibble: 0xF3.
    zuPadSetRapid(0, &long_delay, 1);
    EXPECT_EQ(zuPadAddress(0)->rpd_set[0].dly, 0xF3);
}

TEST_F(PadLibrary, QuitStopsTheMotorsAndClosesThePorts) {
    play("0 0 plug analog\n");
    start_insisting();
    ASSERT_GT(settle(), 0);
    // The request has about 100 frames left when the library quits, so the zero level afterwards
    // comes from the quit and not from the timer.
    zuPadSetActuater(0, 0, 150, 100);
    frame();
    ASSERT_EQ(PadHostActuatorLevel(0, 0), 150u);
    ASSERT_EQ(zuPadQuit(), 1);
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u);
    EXPECT_EQ(scePadGetState(0, 0), PAD_STATE_CLOSED);
    EXPECT_EQ(zuPadGetMaxNumber(), 0);
    EXPECT_EQ(zuPadGetJoy(0), 0);
    // A null record pointer makes the library supply its own storage, and this also shows that it
    // can start again after a quit. TearDown closes this second session.
    ASSERT_EQ(zuPadInit(0, 2, nullptr), 2) << "records allocated by the library";
    EXPECT_NE(zuPadAddress(1), nullptr);
}
