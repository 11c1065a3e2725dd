// The register builders place each field where the GS reads it: each case is
// a value the system sends, worked out by hand from the register layouts.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gs/gs_values.h"

namespace {

// One register value: `built` is the result of builder calls evaluated while the table is
// initialised, `expected` is a plain literal, and `what` serves only to name the row in a failure
// message.
struct Case {
    const char* what;
    uint64_t built;
    uint64_t expected;
};

TEST(GsValues, FieldsLandWhereTheRegistersReadThem) {
    // The literals owe nothing to the builders, so a wrong shift there cannot cancel out. First
    // row: the alpha test enable is bit 0 and GREATER is 6 << 1, giving 0xD; the depth test enable
    // is 1 << 16 and GEQUAL is 2 << 17, giving 0x50000; together 0x5000D.
    const Case cases[] = {
        {"TEST: alpha > 0 kept, Z GEQUAL", GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL), 0x5000D},
        {"TEST: everything passes", GS_TEST_PASS_ALL, 0x30003},
        {"TEST: AREF, LEQUAL, destination alpha 0",
         GsTestAlpha(GS_ATST_LEQUAL, 0x60) | GsTestDestAlpha(false) | GsTestDepth(GS_ZTST_ALWAYS), 0x34607},
        {"TEST: destination alpha 1", GsTestDestAlpha(true) | GsTestDepth(GS_ZTST_ALWAYS), 0x3C000},
        {"TEST: NEVER, Z only on failure",
         GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_ZB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS), 0x32001},
        {"TEST: every field at its widest",
         GsTestFields(true, GS_ATST_NOTEQUAL, 0xFF, GS_AFAIL_RGB_ONLY, true, true, true, GS_ZTST_GREATER), 0x7FFFF},
        {"ALPHA: source over frame", GS_ALPHA_SOURCE_OVER, 0x44},
        {"ALPHA: additive by FIX", GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_CD, 0x80),
         0x8000000068},
        {"ALPHA: subtractive by FIX", GsAlphaValue(GS_BLEND_ZERO, GS_BLEND_CS, GS_BLEND_FIX, GS_BLEND_CD, 0x80),
         0x8000000062},
        {"ALPHA: by the frame's alpha", GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_AD, GS_BLEND_CD), 0x54},
        {"RGBAQ: neutral", GS_RGBA_NEUTRAL, 0x80808080},
        {"RGBAQ: channels in order", GsRgbaValue(0x11, 0x22, 0x33, 0x44), 0x44332211},
        {"FRAME: page, width, PSMCT16S, mask", GsFrameValue(0x1A0, 10, 0x0A, 0xFF000000), 0xFF0000000A0A01A0},
        {"ZBUF: PSMZ16S code, no Z writes", GsZbufValue(0, 0x3A, true), 0x13A000000},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

}  // namespace
