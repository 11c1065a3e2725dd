// The effect scratch stack: 32-byte blocks from 0x70000000, last in first
// out, refusing what would pass its 8 KB or its 254 nested blocks.
#include <gtest/gtest.h>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_spad.h"

namespace {

// A refused push comes back as 0, which no block can have as its address because blocks begin at
// 0x70000000.
u32 Push(int size) {
    void* p = EfctPushSPad(size);
    return p ? EeAddr(p) : 0;
}

class SpadStack : public ::testing::Test {
protected:
    void SetUp() override { EfctSpadStackInit(); }
    void TearDown() override { EfctSpadStackInit(); }
};

TEST_F(SpadStack, BlocksAreRoundedTo32Bytes) {
    struct Case {
        // Sizes go up to the next multiple of 32: 33 takes 64 bytes, so the next block starts at
        // 0x40, and 100 takes 128, or 0x80. Size 0 takes no room, so both blocks share an address.
        int size;
        u32 next;   // where the block after it starts
    } cases[] = {{0, 0x70000000}, {1, 0x70000020}, {32, 0x70000020}, {33, 0x70000040}, {100, 0x70000080}};
    for (const Case& c : cases) {
        EfctSpadStackInit();
        EXPECT_EQ(Push(c.size), 0x70000000u) << c.size;
        EXPECT_EQ(Push(16), c.next) << c.size;
    }
}

TEST_F(SpadStack, PopsReturnTheSameBlocks) {
    EfctPopSPad();
    EXPECT_EQ(EfctSpadStackDepth(), 0) << "a pop at depth 0 does nothing";
    EXPECT_EQ(Push(100), 0x70000000u);
    EXPECT_EQ(Push(16), 0x70000080u);
    EfctPopSPad();
    EXPECT_EQ(Push(500), 0x70000080u) << "the same address at the same depth";
    EfctPopSPad();
    EfctPopSPad();
    EXPECT_EQ(EfctSpadStackDepth(), 0);
    EXPECT_EQ(Push(1), 0x70000000u);
}

TEST_F(SpadStack, DepthAndSizeAreBounded) {
    EePrintfClear();
    // 254 blocks of 32 bytes make 8128, which leaves 64 of the 8192 free, so the next push can
    // only fail on depth.
    for (int i = 0; i < EFCT_SPAD_DEPTH_MAX; i++) ASSERT_EQ(Push(32), 0x70000000u + 32u * i) << i;
    EXPECT_EQ(Push(1), 0u) << "a 255th nested block";
    EXPECT_EQ(EfctSpadStackDepth(), 254);
    EfctSpadStackInit();
    EXPECT_EQ(Push(8193), 0u);
    EXPECT_EQ(Push(-1), 0u);
    EXPECT_EQ(EfctSpadStackDepth(), 0) << "a refusal pushes nothing";
    EXPECT_EQ(Push(8192), 0x70000000u) << "the whole lower half";
    EXPECT_EQ(Push(1), 0u) << "the packet's half above is not handed out";
    EfctPopSPad();
    EXPECT_EQ(Push(4096), 0x70000000u);
    EXPECT_EQ(Push(4096), 0x70001000u);
    // The log was cleared at the top and four pushes were refused since, yet it may hold one line
    // at most.
    EXPECT_LE(EePrintfLog().size(), 1u) << "refusals are reported once";
}

}  // namespace
