// State kept in the control work: the pixel tests packed for the GS TEST
// register, the global effect slots and counters, the captured-screen state.
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_test.h"
#include "tests/src/game/efct/efct_fixture.h"

namespace efcttest {
namespace {

using ControlState = EfctTest;

TEST_F(ControlState, TestRegisterPacking) {
    // By the bit layout given below, this is ATE 1, ATST 5, AREF 0x20, AFAIL 1, DATE 0, DATM 1,
    // ZTE 1 and ZTST 2: 0xB + 0x200 + 0x1000 + 0x8000 + 0x10000 + 0x40000.
    EXPECT_EQ(EfctControlWorkGetTestTag(), 0x5920Bu) << "the default set at creation";
    // Each setter moves its field away from the default, so a value packed into the wrong bits
    // would change the sum. ZTE has no change here and stays 1.
    EfctControlWorkSetAlphaTest(0);
    EfctControlWorkSetAlphaTestMode(EFCT_ATEST_NOT_EQUAL);
    EfctControlWorkSetAlphaTestBase(0xFF);
    EfctControlWorkSetAlphaTestFailMode(EFCT_ATEST_FAILED_WRITE_RGB);
    EfctControlWorkSetDestAlphaTest(1);
    EfctControlWorkSetDestAlphaTestMode(0);
    EfctControlWorkSetZTestMode(EFCT_ZTEST_GREATER);
    // ATE 0, ATST 7 (bits 1-3), AREF 0xFF (4-11), AFAIL 3 (12-13), DATE 1
    // (14), DATM 0 (15), ZTE 1 (16), ZTST 3 (17-18).
    EXPECT_EQ(EfctControlWorkUpdateTestTag(), 0x0E | 0xFF0u | 0x3000u | 0x4000u | 0x10000u | 0x60000u);
    EfctControlWorkSetDefaultTest();
    EXPECT_EQ(EfctControlWorkUpdateTestTag(), 0x5920Bu);
}

TEST_F(ControlState, DepthTestSwitch) {
    EfctControlWorkSetZTest(0);
    EXPECT_EQ(EfctControlWorkCheckZTestOnOff(), 0);
    // Shifting by 16 leaves ZTE in bit 0 and ZTST above it: 0x3 is ZTE 1 with ZTST 1, and 0x5 is
    // ZTE 1 with ZTST 2.
    EXPECT_EQ(EfctControlWorkUpdateTestTag() >> 16, 0x3u) << "off: the test stays on and always passes";
    EfctControlWorkSetZTest(1);
    EXPECT_EQ(EfctControlWorkUpdateTestTag() >> 16, 0x5u) << "on: greater or equal";
    // A forced depth test of the instance being drawn holds against both.
    EfctControlWorkSetFlg(EFCT_CONTROL_FORCE_TEST, 1);
    // The depth test was on with greater or equal when the flag was raised. Neither switching it
    // off nor the mode NEVER gets through, so the bits stay 0x5.
    EfctControlWorkSetZTest(0);
    EfctControlWorkSetZTestMode(EFCT_ZTEST_NEVER);
    EXPECT_EQ(EfctControlWorkCheckZTestOnOff(), 1);
    EXPECT_EQ(EfctControlWorkUpdateTestTag() >> 16, 0x5u);
}

TEST_F(ControlState, EnchantSlots) {
    EfctHeader* w[5];
    for (EfctHeader*& x : w) x = static_cast<EfctHeader*>(Alloc(sizeof(EfctHeader)));
    for (int i = 0; i < 3; i++) EXPECT_EQ(EfctBasicControlWorkAddEnchantWork(w[i]), i);
    // Leaves a gap between slots 0 and 2, and the next add has to fill it rather than take slot 3.
    // The count goes from 3 to 2 and back to 3.
    EfctBasicControlWorkClearEnchantWork(1);
    EXPECT_EQ(EfctBasicControlWorkAddEnchantWork(w[3]), 1) << "the lowest empty slot";
    EXPECT_EQ(EfctControlWorkGetWork()->enchantNums, 3);
    EXPECT_EQ(EfctBasicControlWorkGetEnchantWork(1), w[3]);
    // The slots are numbered 0 to 11, so 12 is the first number outside. Reading it gives null,
    // and setting or clearing it changes neither a slot nor the count.
    EXPECT_EQ(EfctBasicControlWorkGetEnchantWork(12), nullptr);
    EfctBasicControlWorkSetEnchantWork(12, w[4]);   // ignored
    EfctBasicControlWorkClearEnchantWork(12);
    EXPECT_EQ(EfctControlWorkGetWork()->enchantNums, 3);

    // Clearing an empty slot still counts one less, but never below 0.
    EfctBasicControlWorkClearEnchantWork(5);
    EXPECT_EQ(EfctControlWorkGetWork()->enchantNums, 2);
    // Four clears from a count of 2 run 2, 1, 0, 0, 0: slots 0 to 2 are emptied, and the count
    // does not wrap below zero.
    for (int i = 0; i < 4; i++) EfctBasicControlWorkClearEnchantWork(i);
    EXPECT_EQ(EfctControlWorkGetWork()->enchantNums, 0);
    // Five works fill twelve slots, so the same work may be entered more than once; an add does
    // not look for duplicates.
    for (int i = 0; i < 12; i++) EXPECT_EQ(EfctBasicControlWorkAddEnchantWork(w[i % 5]), i);
    EXPECT_EQ(EfctBasicControlWorkAddEnchantWork(w[0]), -1) << "12 counted";
}

TEST_F(ControlState, CountersAndSingleSlots) {
    // The counter is unsigned, so a decrement at 0 must hold there instead of wrapping to a huge
    // value. Both calls return the count after the change.
    EXPECT_EQ(EfctBasicControlWorkDecCameraEnableCount(), 0u) << "stays at 0";
    EXPECT_EQ(EfctBasicControlWorkAddCameraEnableCount(), 1u);
    EXPECT_EQ(EfctBasicControlWorkAddCameraEnableCount(), 2u);
    EXPECT_EQ(EfctBasicControlWorkDecCameraEnableCount(), 1u);
    EfctBasicControlWorkClearCameraEnableCount();
    EXPECT_EQ(EfctBasicControlWorkGetCameraEnableCount(), 0u);
    EfctBasicControlWorkSetUnisonLevel(3);
    EfctBasicControlWorkSetUnisonLevelByMagicID(40);
    EXPECT_EQ(EfctBasicControlWorkGetUnisonLevel(), 3);
    EfctHeader* h = static_cast<EfctHeader*>(Alloc(sizeof(EfctHeader)));
    EfctBasicControlWorkSetBashiMarkWork(h);
    EXPECT_EQ(EfctBasicControlWorkGetBashiMarkWork(), h);
    EXPECT_EQ(EfctBasicControlWorkGetSwordImageWork(), nullptr);
}

TEST_F(ControlState, CaptureStateStartsEmpty) {
    EXPECT_EQ(EfctControlWorkGetCapturedTexID(), 0);
    EXPECT_EQ(EfctControlWorkGetCapturedTex0Tag(), 0u);
    // Releasing with nothing captured is allowed and leaves the ID at 0.
    EfctControlWorkReleaseCapturedTex();
    EfctControlWorkReleaseCurrentCapturedTex();
    EXPECT_EQ(EfctControlWorkGetWork()->capTexWork.capturedTexID, 0u);
}

}  // namespace
}  // namespace efcttest
