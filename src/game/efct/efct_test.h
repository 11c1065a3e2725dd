// The GS pixel-test state of the effect draw: alpha test, destination-alpha
// test and depth test, kept in the control work and packed into the value of
// the GS TEST register that the packet builders send before their primitives.
#pragma once
#include "zu/zu_types.h"

// Mode values, equal to the GS field values.
enum : u8 {
    EFCT_ATEST_NEVER = 0,
    EFCT_ATEST_ALWAYS = 1,
    EFCT_ATEST_LESS = 2,
    EFCT_ATEST_LESS_THAN_EQUAL = 3,
    EFCT_ATEST_EQUAL = 4,
    EFCT_ATEST_GREATER_EQUAL = 5,
    EFCT_ATEST_GREATER = 6,
    EFCT_ATEST_NOT_EQUAL = 7,
};
enum : u8 {
    EFCT_ATEST_FAILED_DO_NOTHING = 0,
    EFCT_ATEST_FAILED_WRITE_RGBA = 1,
    EFCT_ATEST_FAILED_WRITE_Z = 2,
    EFCT_ATEST_FAILED_WRITE_RGB = 3,
};
enum : u8 {
    EFCT_ZTEST_NEVER = 0,
    EFCT_ZTEST_ALWAYS = 1,
    EFCT_ZTEST_GREATER_EQUAL = 2,
    EFCT_ZTEST_GREATER = 3,
};

// Mode value -> GS field value.
extern const u8 efctAtestModeToGs[8];
extern const u8 efctAtestFailModeToGs[4];
extern const u8 efctZtestModeToGs[4];

// Alpha test greater or equal 32 (failing pixels write colour only),
// destination-alpha test off, depth test on.
void EfctControlWorkSetDefaultTest();
void EfctControlWorkSetAlphaTest(int on);
void EfctControlWorkSetAlphaTestMode(int mode);
void EfctControlWorkSetAlphaTestBase(int ref);
void EfctControlWorkSetAlphaTestFailMode(int mode);
void EfctControlWorkSetDestAlphaTest(int on);
void EfctControlWorkSetDestAlphaTestMode(int mode);
void EfctControlWorkSetZWrite(int on);
// Depth test on (greater or equal) or off (always pass; the test stays
// enabled); ignored while a forced depth test of the instance being drawn is
// active (control flag 0x80). The same holds for the mode.
void EfctControlWorkSetZTest(int on);
void EfctControlWorkSetZTestMode(int mode);
int EfctControlWorkCheckZTestOnOff();
// Packs the state into the TEST register value, stores and returns it.
u64 EfctControlWorkUpdateTestTag();
u64 EfctControlWorkGetTestTag();
