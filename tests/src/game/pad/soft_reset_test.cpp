// Holding L1 + R1 + SELECT + START on the first controller soft-resets the
// system: the whole boot cycle over a scripted controller.
#include <gtest/gtest.h>

#include <string>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
#include "platform/pad/libpad.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_pad.h"

namespace {

constexpr u16 RESET_BUTTONS = 0x0004 | 0x0008 | 0x0100 | 0x0800;

int held_frames;        // frames whose pad check saw all four buttons
int clear_cause_1_at;   // the frame at which cause 1 is cleared, -1 never
int pinned_ipf;         // blanks per frame kept against the game's own setting, 0 none

class SoftReset : public ::testing::Test {
protected:
    // The system boots from the demo disc.
    static void SetUpTestSuite() {
        std::string dir = testing::TempDir() + "pad_soft_reset_disc";
        std::string error;
        ASSERT_TRUE(CdPackWriteTestDisc(dir, error)) << error;
        ASSERT_TRUE(CdPackLoadTable(dir, error)) << error;
        CdHostSetDiscDir(dir);
    }
    void SetUp() override {
        // No pixel is checked here: nothing is drawn or recorded.
        GsDrawSetEnabled(false);
        GsRecordSetEnabled(false);
        PadQuit();
        PadHostReset();
        held_frames = 0;
        clear_cause_1_at = -1;
        pinned_ipf = 0;
        // The buttons come long after the game flow has cleared cause 0
        // (about 61 frames) at either frame pacing.
        PadScript script;
        std::string error;
        ASSERT_TRUE(PadScriptParse("0 0 plug analog\n300 0 hold l1 r1 select start\n", script, error)) << error;
        PadHostSetScript(script, EeVblankCount());
    }
    void TearDown() override {
        pinned_ipf = 0;   // the pacing wrap must not outlive the test
        PadQuit();
        PadHostReset();
        GsDrawSetEnabled(true);
        GsRecordSetEnabled(true);
    }
};

}  // namespace

// The boot, the demo and the title end at once and start a new game: these
// tests are about the loop around them.
extern "C" int __wrap__Z9gGameLogov() { return 1; }
extern "C" int __wrap__Z9gGameDemov() { return 1; }
extern "C" int __wrap__Z10gGameTitlev() { return 2; }

// The game's own pacing (play runs at two blanks per frame) gives way to the
// pinned one.
extern "C" void __real__Z7gSetIPFi(int);
extern "C" void __wrap__Z7gSetIPFi(int n) { __real__Z7gSetIPFi(pinned_ipf ? pinned_ipf : n); }

extern "C" void __real__Z9gPadCheckv();
extern "C" void __wrap__Z9gPadCheckv() {
    __real__Z9gPadCheckv();
    // Play runs at two blanks per frame from its first frame on.
    if (pinned_ipf) gSetIPF(pinned_ipf);
    if ((zuPadPress(0) & RESET_BUTTONS) == RESET_BUTTONS) held_frames++;
    if (held_frames == clear_cause_1_at) SetResetDisableBy(1, 0);
}

// Runs the cycle at `ipf` blanks per frame until the loop asks for a reset.
static void run_cycle(int ipf, u16& start_held) {
    Init();
    gSetIPF(ipf);
    pinned_ipf = ipf;
    MainLoop();
    start_held = zuPadPower(0)[11];
    Tini();
}

TEST_F(SoftReset, OneBlankPerFrameResetsInThe61stFrame) {
    u16 held;
    run_cycle(1, held);
    EXPECT_EQ(held_frames, 61) << "60 frames are not enough";
    EXPECT_EQ(held, 61);
}

TEST_F(SoftReset, TwoBlanksPerFrameResetInThe31stFrame) {
    u16 held;
    run_cycle(2, held);
    EXPECT_EQ(held_frames, 31);
    EXPECT_EQ(held, 62);
}

TEST_F(SoftReset, NoResetWhileADisableCauseIsSet) {
    Init();
    pinned_ipf = 1;
    SetResetDisableBy(1, 1);
    clear_cause_1_at = 150;
    MainLoop();
    EXPECT_EQ(held_frames, 150) << "the loop went on until the cause was cleared";
    EXPECT_EQ(zuPadPower(0)[2], 150);
    Tini();
}
