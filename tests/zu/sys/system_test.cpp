// Start-up and the kernel wrappers: clamps, angle normalisation, thread and
// semaphore conventions, the vertical-blank wait service, display readers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/dma/dma_reset.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif.h"
#include "platform/ee/ee_timer.h"
#include "platform/gs/gs_lib.h"
#include "platform/vif/vu_reset.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_system.h"

// Checks engine start-up, the number helpers and the thin wrappers over kernel and display calls.
// Tests that use kernel objects run in this fixture, which shuts the kernel down and starts it
// again before each of them, so that each begins with freshly initialised kernel state. The clamp,
// angle and display register cases are plain tests outside it. Start-up is judged by counters and
// last values that the platform layer keeps; the reboot and drawing environment counts are taken
// as differences, so what ran earlier does not matter.
class System : public ::testing::Test {
protected:
    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
    }
};

TEST_F(System, StartUpLoadsTheModulesAndResetsTheHardware) {
    zuInitSystemData data = {iopconf, IOP_CONF_N, 0x1ff};
    int reboots = EeSifRebootCount();
    u_int puts = GsDrawEnvPutCount();
    EXPECT_EQ(zuInitSystem(&data), 0x3020);
    EXPECT_EQ(EeSifRebootCount(), reboots + 1);
    // Asserted, not just expected: the names at 0 and 9 are read next, and with ten modules 9 is
    // the last index.
    ASSERT_EQ(EeSifModuleCount(), 10);
    EXPECT_STREQ(EeSifModuleName(0), "cdrom0:\\IOP\\SIO2MAN.IRX;1");
    EXPECT_STREQ(EeSifModuleName(9), "cdrom0:\\IOP\\IOPMAIN.IRX;1");
    EXPECT_EQ(EeTimerMode(0), 0x83u);
    EXPECT_EQ(EeTimerMode(1), 0x82u);
    EXPECT_GE(EeVuResetCount(0), 1);
    EXPECT_GE(EeVuResetCount(1), 1);
    EXPECT_GE(EeDmaResetCount(), 1);
    // Both halves of video memory are cleared: four environments, the last
    // one moved up by 256 pages.
    EXPECT_EQ(GsDrawEnvPutCount() - puts, 4u);
    // 0x100 + 128 is 384, or 0x180, which fits in nine bits, so the mask leaves the expected value
    // as it is and only strips the other fields from the register.
    EXPECT_EQ(GsLastDrawEnv()->frame1 & 0x1ff, (0x100u + 128u) & 0x1ff);
    EXPECT_EQ(sceGsGetGParam()->sceGsOutMode, SCE_GS_NTSC);
}

TEST(Clamp, LowBoundIsTestedFirst) {
    // The bounds are crossed here: 5 is under the low bound 10 and becomes 10. Testing the high
    // bound 0 first would give 0 instead.
    EXPECT_EQ(zuClampInt(5, 10, 0), 10);
    EXPECT_EQ(zuClampInt(-3, -2, 4), -2);
    EXPECT_EQ(zuClampInt(9, -2, 4), 4);
    // Must compare as unsigned: taken as signed this value would be -1 and end on the low bound 1,
    // not on 7.
    EXPECT_EQ(zuClampUInt(0xFFFFFFFFu, 1, 7), 7u);
    EXPECT_EQ(zuClampFloat(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(zuClampIntL(-1, 0), 0);
    EXPECT_EQ(zuClampIntH(11, 10), 10);
    EXPECT_EQ(zuClampUIntL(1, 2), 2u);
    EXPECT_EQ(zuClampUIntH(3, 2), 2u);
    EXPECT_EQ(zuClampFloatL(-1.0f, 0.0f), 0.0f);
    EXPECT_EQ(zuClampFloatH(2.0f, 1.0f), 1.0f);
}

TEST(NormalizeRadian, BitExactAtTheBounds) {
    // The upper bound 0x40490FDA stays, but the next float up goes down one step. In units of its
    // last place that is C90FDB less twice C90FDA, which is -C90FD9 and gives 0xC0490FD9; the
    // negative case mirrors it.
    struct Case {
        u32 in, out;
    } cases[] = {
        {std::bit_cast<u32>(-7.0f), std::bit_cast<u32>(-0.7168150f)},
        {std::bit_cast<u32>(7.0f), std::bit_cast<u32>(0.7168150f)},
        {0x40490FDAu, 0x40490FDAu},
        {0x40490FDBu, 0xC0490FD9u},
        {0xC0490FDBu, 0x40490FD9u},
        {std::bit_cast<u32>(1.0f), std::bit_cast<u32>(1.0f)},
    };
    // Results are compared as bits, so an error in the last place shows, which a tolerance would
    // hide.
    for (const Case& c : cases)
        EXPECT_EQ(std::bit_cast<u32>(zuNormalizeRadian(std::bit_cast<float>(c.in))), c.out) << std::hex << c.in;
}

TEST(NormalizeRadian, LargeValuesKeepTheLoopsRoundingUpTo2To27) {
    // The stepping loop's accumulated rounding differs from a remainder; it
    // still ends up to 2^27 (spacing 8 against a step of 6.28).
    struct Case {
        // The expected values are hexadecimal float literals, which state the exact bits with no
        // decimal rounding.
        float in, out;
    } cases[] = {
        {1.5e6f, 0x1.7c7ea8p+1f},
        {1.0e7f, 0x1.f64p-10f},
        {134217728.0f, -0x1.47c1b8p+1f},
        {-134217728.0f, 0x1.47c1b8p+1f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::bit_cast<u32>(zuNormalizeRadian(c.in)), std::bit_cast<u32>(c.out)) << c.in;
}

TEST(NormalizeRadian, EveryRangeBetweenPowersOfTwoEndsAsTheLoopDoes) {
    // The plain stepping loop is the reference: at each power of two up to
    // 2^24, the floats next to it and one inside its range, both signs.
    auto loop = [](float r) {
        while (r < std::bit_cast<float>(0xC0490FDAu)) r += std::bit_cast<float>(0x40C90FDAu);
        while (r > std::bit_cast<float>(0x40490FDAu)) r -= std::bit_cast<float>(0x40C90FDAu);
        return r;
    };
    // Each power gives four values in both signs, 200 checks in all. For 1 and 2 the values are
    // already within the bounds and must come back unchanged; the largest, 1.37 * 2^24, costs the
    // reference loop about 3.7 million steps.
    for (int e = 0; e <= 24; e++) {
        const float p = std::ldexp(1.0f, e);
        // The float just below a power of two has half the spacing of those above it, so its steps
        // round differently.
        for (float x : {p, std::nextafter(p, 0.0f), std::nextafter(p, 2 * p), p * 1.37f}) {
            EXPECT_EQ(std::bit_cast<u32>(zuNormalizeRadian(x)), std::bit_cast<u32>(loop(x))) << x;
            EXPECT_EQ(std::bit_cast<u32>(zuNormalizeRadian(-x)), std::bit_cast<u32>(loop(-x))) << -x;
        }
    }
}

TEST(NormalizeRadian, NonFiniteAndHugeValuesEnd) {
    // Infinity less a finite step is still infinity, so stepping alone would never end; it has to
    // be passed through. NaN fails both comparisons.
    EXPECT_TRUE(std::isinf(zuNormalizeRadian(INFINITY)));
    EXPECT_TRUE(std::isnan(zuNormalizeRadian(NAN)));
    // From 2^27 + 16 on the step alone would leave the value unchanged.
    for (float huge : {134217744.0f, -134217744.0f, 3.0e9f, -1.0e30f})
        EXPECT_LE(std::fabs(zuNormalizeRadian(huge)), 3.1415927f) << huge;
}

TEST_F(System, ThreadStatusNames) {
    EXPECT_STREQ(zuThreadStatusString(1), "RUN");
    EXPECT_STREQ(zuThreadStatusString(12), "WAIT-SUSPEND");
    EXPECT_STREQ(zuThreadStatusString(16), "DORMANT");
    // A number that is no status gives null rather than an empty string, so a caller must check
    // before printing it.
    EXPECT_EQ(zuThreadStatusString(3), nullptr);
    EXPECT_EQ(zuReferThreadStatus(GetThreadId()), THS_RUN);
}

TEST_F(System, PriorityOfTheCallingThread) {
    zuChangeThreadPriority(41);
    EXPECT_EQ(zuGetThreadPriority(), 41);
    EXPECT_EQ(zuGetThreadIdPriority(GetThreadId()), 41);
}

TEST_F(System, CancelSemaDrainsTheCount) {
    // The count starts at 3, so cancelling takes three and returns 3, and the poll that follows
    // finds nothing. One signal then brings it to 1, which is what the second cancel reports.
    int sid = zuCreateSema(5, 3, 0);
    ASSERT_GE(sid, 0);
    EXPECT_EQ(zuCancelSema(sid), 3);
    EXPECT_EQ(PollSema(sid), KE_SEMA_ZERO);
    EXPECT_EQ(zuSignalSema(sid), sid);
    EXPECT_EQ(zuCancelSemaWithReport(sid), 1);
    EXPECT_EQ(zuDeleteSema(sid), sid);
}

namespace {
int waits_done;
// Has no way out of its loop, so the test that starts it must terminate it.
void waiter(void*) {
    for (;;) {
        zuWaitSyncVin();
        waits_done++;
    }
}
}  // namespace

TEST_F(System, WaitServiceReleasesAThreadAtEachBlank) {
    ASSERT_EQ(zuWaitSyncVInit(0), 0);
    EXPECT_EQ(zuWaitSyncVInit(0), 0) << "set up once";
    EXPECT_GE(zuWaitSyncV_sid[3], 0);
    // Puts the test thread below the waiter's priority of 30, as lower numbers run first; the
    // waiter can then take over as soon as a blank releases it.
    zuChangeThreadPriority(41);
    waits_done = 0;
    int tid = zuCreateStartThread(waiter, nullptr, 0x1000, 30, 0, nullptr);
    u32 start = EeVblankCount();
    while (EeVblankCount() < start + 3) EeSpin();
    // The spin stops as soon as the third blank is counted, and the waiter may not yet have run
    // for that one, so both two and three are right.
    EXPECT_GE(waits_done, 2);
    EXPECT_LE(waits_done, 3);
    zuWaitSyncVin();  // the main thread waits for the next blank too
    EXPECT_EQ(EeVblankCount(), start + 4);
    // The waiter goes before the service does, since it would otherwise still be waiting through
    // semaphore ids that quitting resets to -1.
    EXPECT_EQ(zuTerminateDeleteThread(tid), tid);
    zuWaitSyncVQuit();
    EXPECT_EQ(zuWaitSyncV_sid[0], -1);
    EXPECT_EQ(zuWaitSyncV_init[0], 0);
}

TEST_F(System, HandlerRemovalKeepsTheEnableState) {
    int hid = AddIntcHandler(INTC_VBLANK_E, [](int) { return 0; }, 0);
    EnableIntc(INTC_VBLANK_E);
    EXPECT_GE(zuRemoveIntcHandler(INTC_VBLANK_E, hid), 0);
    // DisableIntc returns 1 only when the interrupt was on. The call also leaves it off, which is
    // the starting state the second half needs.
    EXPECT_EQ(DisableIntc(INTC_VBLANK_E), 1) << "still enabled after the removal";
    hid = AddIntcHandler(INTC_VBLANK_E, [](int) { return 0; }, 0);
    EXPECT_GE(zuRemoveIntcHandler(INTC_VBLANK_E, hid), 0);
    EXPECT_EQ(EnableIntc(INTC_VBLANK_E), 1) << "stays disabled when it was";
}

TEST(Crtc, DisplaySizeFromTheDisplayRegister) {
    zuDispEnv disp;
    std::memset(&disp, 0, sizeof disp);
    // The height field at bit 44 holds the line count less one, so 447 means 448 lines. The width
    // of 640 can only come from the value 3 at bit 23, as the rest of the register is zero.
    disp.display = (u_long{3} << 23) | (u_long{447} << 44);
    sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FIELD);
    EXPECT_EQ(zuCrtcGetWidth(&disp), 640);
    EXPECT_EQ(zuCrtcGetHeight(&disp), 448);
    // The height depends on the mode set by the last graph reset: in frame mode the same register
    // gives 448 / 2 = 224.
    sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FRAME);
    EXPECT_EQ(zuCrtcGetHeight(&disp), 224);
    // 446 means 447 lines, and half of that, 223.5, goes up to 224.
    disp.display = u_long{446} << 44;
    EXPECT_EQ(zuCrtcGetHeight(&disp), 224) << "halved rounding up";
    EXPECT_EQ(zuGsGetFFMode(), SCE_GS_FRAME);
    EXPECT_EQ(zuGsGetInterMode(), SCE_GS_INTERLACE);
}
