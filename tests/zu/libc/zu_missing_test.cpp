// The missing-item report: once an item, and a bounded list.
#include <gtest/gtest.h>

#include <string>

#include "platform/ee/ee_printf.h"
#include "zu/libc/zu_missing.h"

TEST(ZuMissing, EachItemOnceUntilTheListIsFull) {
    EePrintfClear();
    zuMissing("texture 0x%04x", 0x4067);
    zuMissing("texture 0x%04x", 0x4067);
    zuMissing("file %s", "\\A.BIN;1");
    EXPECT_EQ(EePrintfLog(), (std::vector<std::string>{"missing texture 0x4067\n", "missing file \\A.BIN;1\n"}));
    EXPECT_EQ(zuMissingCount(), 2);

    // Past the list's room the report says so once and falls silent, rather
    // than naming the same items every frame.
    for (int i = 0; i < 1100; i++) zuMissing("glyph %d", i);
    for (int i = 0; i < 1100; i++) zuMissing("glyph %d", i);
    EXPECT_EQ(zuMissingCount(), 1024);
    const std::vector<std::string>& log = EePrintfLog();
    EXPECT_EQ(log.back(), "missing: more than 1024 items, the others not reported\n");

    zuMissingInit();
    EePrintfClear();
    zuMissing("texture 0x%04x", 0x4067);
    EXPECT_EQ(EePrintfLog(), (std::vector<std::string>{"missing texture 0x4067\n"}));
}
