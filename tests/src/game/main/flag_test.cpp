// Game flags: the bit, byte and upper bit ranges at their edges, clamped
// increments and the battle's start copy.
#include <gtest/gtest.h>
#include <string.h>

#include "src/game/g_flag.h"
#include "src/game/slg/sys/slg_savedata.h"

namespace {

class Flag : public ::testing::Test {
protected:
    void SetUp() override { gFlagInit(); }
    // Returns the live record by reference, so a check sees the bytes as the last flag call left
    // them.
    static const GFlagData& F() { return *SlgSavedataGetGameFlagData(); }
};

TEST_F(Flag, EachRangeLandsInItsOwnBytes) {
    struct Case {
        u_int id;
        u_char value, read;
        size_t byte;   // offset inside the flag record
        u_char stored;
    };
    // Ids below 2048 are bits at byte id / 8, ids up to 4095 are whole bytes from byte 256, and
    // the rest are bits again from byte 2304. For 35999: (35999 - 4096) / 8 is 3987 with remainder
    // 7, so byte 2304 + 3987 = 6291, bit 7, 0x80.
    const Case cases[] = {
        {7, 1, 1, 0, 0x80},           // bit 7 of byte 0
        {8, 5, 1, 1, 0x01},           // any nonzero value sets a bit
        {2047, 1, 1, 255, 0x80},      // last low bit
        {2048, 200, 200, 256, 200},   // the chapter byte
        {4095, 255, 255, 2303, 255},
        {4096, 1, 1, 2304, 0x01},
        {35999, 1, 1, 6291, 0x80},    // the last flag
    };
    for (const Case& c : cases) {
        gFlagInit();
        gFlagSetValue(c.id, c.value);
        EXPECT_EQ(gFlagGetValue(c.id), c.read) << c.id;
        const u_char* raw = reinterpret_cast<const u_char*>(&F());
        EXPECT_EQ(raw[c.byte], c.stored) << c.id;
        // Counting over the whole record catches a stray write anywhere, not just next to the
        // expected byte.
        int nonzero = 0;
        for (size_t i = 0; i < sizeof(GFlagData); i++) nonzero += raw[i] != 0;
        EXPECT_EQ(nonzero, 1) << c.id << " touched another byte";
    }
}

TEST_F(Flag, ClearingABitLeavesItsNeighbours) {
    gFlagSetValue(6, 1);
    gFlagSetValue(7, 1);
    gFlagSetValue(7, 0);
    EXPECT_EQ(F().fb[0], 0x40);
    EXPECT_EQ(gFlagGetValue(7), 0);
    EXPECT_EQ(gFlagGetValue(6), 1);
}

TEST_F(Flag, IdsPastTheTableAreIgnored) {
    GFlagData before;
    // 36000 is the first id past the table, 36007 would fall in the same byte, and the largest id
    // catches index arithmetic that wraps.
    for (u_int id : {36000u, 36007u, 0xFFFFFFFFu}) {
        memcpy(&before, &F(), sizeof before);
        gFlagSetValue(id, 1);
        gFlagIncValue(id, 1);
        EXPECT_EQ(memcmp(&before, &F(), sizeof before), 0) << id;
        EXPECT_EQ(gFlagGetValue(id), 0) << id;
    }
}

TEST_F(Flag, IncrementsClamp) {
    struct Case {
        u_int id;
        u_char start;
        int add;
        u_char want;
    };
    // Bytes clamp to 0 to 255 and bits to 0 to 1. The two extreme increments would overflow or
    // wrap if the sum were kept in a narrow type: 1 + 0x7FFFFFFF does not fit an int.
    const Case cases[] = {
        {2048, 0, 300, 255}, {2048, 3, -5, 0},   {2048, 250, 5, 255}, {3000, 10, -3, 7},
        {2048, 1, 0x7FFFFFFF, 255}, {2048, 1, -0x7FFFFFFF - 1, 0},
        {12, 1, -1, 0},      {12, 1, 1, 1},      {12, 0, 3, 1},       {5000, 1, -1, 0},
    };
    for (const Case& c : cases) {
        gFlagSetValue(c.id, c.start);
        gFlagIncValue(c.id, c.add);
        EXPECT_EQ(gFlagGetValue(c.id), c.want) << c.id << " " << int(c.start) << " " << c.add;
    }
}

TEST_F(Flag, StartCopyForABattleRetry) {
    gFlagSetValue(100, 1);
    gFlagSetValue(2048, 4);
    gFlagSaveStartData();
    EXPECT_EQ(memcmp(SlgSavedataGetGameFlagStartData(), &F(), sizeof(GFlagData)), 0);
    gFlagSetValue(100, 0);
    gFlagSetValue(2048, 9);
    // Set only after the copy was taken, so it must read 0 again: the return restores the whole
    // record, not just the flags that were set in it.
    gFlagSetValue(35999, 1);
    gFlagReturnStartData();
    EXPECT_EQ(gFlagGetValue(100), 1);
    EXPECT_EQ(gFlagGetValue(2048), 4);
    EXPECT_EQ(gFlagGetValue(35999), 0);
}

}  // namespace
