/*
 * Keeps the pixel-test settings as separate fields of the control work and packs them into one
 * register value. The setters change only their fields, so the packed tag stays as it was until
 * EfctControlWorkUpdateTestTag runs; the default setup calls that itself.
 */
#include "src/game/efct/efct_test.h"

#include "src/game/efct/efct_control.h"

namespace {
constexpr u64 GS_TEST_1 = 0x47;
}

// The three tables map each mode to itself, as the enums already use the register's values.
const u8 efctAtestModeToGs[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const u8 efctAtestFailModeToGs[4] = {0, 1, 2, 3};
const u8 efctZtestModeToGs[4] = {0, 1, 2, 3};

namespace {

EfctControlWork* work() { return EfctControlWorkGetWork(); }

bool forced() { return EfctControlWorkCheckFlg(EFCT_CONTROL_FORCE_TEST) != 0; }

}  // namespace

void EfctControlWorkSetDefaultTest() {
    EfctControlWork* w = work();
    w->alphaTest = 1;
    w->alphaTMode = EFCT_ATEST_GREATER_EQUAL;
    w->alpha = 32;
    w->alphaFailMode = EFCT_ATEST_FAILED_WRITE_RGBA;
    w->destAlpha = 0;
    w->destAlphaMode = 1;
    // Under the depth-test lock the depth fields keep their values.
    EfctControlWorkSetZTest(1);
    EfctControlWorkUpdateTestTag();
}

void EfctControlWorkSetAlphaTest(int on) { work()->alphaTest = static_cast<u8>(on); }
void EfctControlWorkSetAlphaTestMode(int mode) { work()->alphaTMode = static_cast<u8>(mode); }
void EfctControlWorkSetAlphaTestBase(int ref) { work()->alpha = static_cast<u8>(ref); }
void EfctControlWorkSetAlphaTestFailMode(int mode) { work()->alphaFailMode = static_cast<u8>(mode); }
void EfctControlWorkSetDestAlphaTest(int on) { work()->destAlpha = static_cast<u8>(on); }
void EfctControlWorkSetDestAlphaTestMode(int mode) { work()->destAlphaMode = static_cast<u8>(mode); }
void EfctControlWorkSetZWrite(int on) { work()->zWrite = static_cast<u8>(on); }

void EfctControlWorkSetZTest(int on) {
    if (forced()) return;
    EfctControlWork* w = work();
    // Kept apart from zTest, which is 1 in both cases, so that EfctControlWorkCheckZTestOnOff can
    // report the choice.
    w->zTestOnOff = static_cast<u8>(on);
    // Off still enables the test, with every pixel passing, so depth is
    // written as before.
    w->zTest = 1;
    w->zTestMode = on ? EFCT_ZTEST_GREATER_EQUAL : EFCT_ZTEST_ALWAYS;
}

// A mode set here lasts only until the next EfctControlWorkSetZTest, which picks its own.
void EfctControlWorkSetZTestMode(int mode) {
    if (forced()) return;
    work()->zTestMode = static_cast<u8>(mode);
}

int EfctControlWorkCheckZTestOnOff() { return work()->zTestOnOff; }

u64 EfctControlWorkUpdateTestTag() {
    EfctControlWork* w = work();
    // The masks keep an out-of-range setting from spilling into its neighbours. The defaults, with
    // no forced depth test, pack to 0x5920B: 1, 5 << 1, 32 << 4, 1 << 12, 1 << 15, 1 << 16 and 2
    // << 17.
    const u64 v = u64{w->alphaTest & 1u} | u64{efctAtestModeToGs[w->alphaTMode & 7u]} << 1 | u64{w->alpha} << 4 |
                  u64{efctAtestFailModeToGs[w->alphaFailMode & 3u]} << 12 | u64{w->destAlpha & 1u} << 14 |
                  u64{w->destAlphaMode & 1u} << 15 | u64{w->zTest & 1u} << 16 |
                  u64{efctZtestModeToGs[w->zTestMode & 3u]} << 17;
    w->testTag[0] = v;
    w->testTag[1] = GS_TEST_1;   // the register the value goes to (A+D)
    return v;
}

u64 EfctControlWorkGetTestTag() { return work()->testTag[0]; }
