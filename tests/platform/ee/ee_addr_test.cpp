// The heap region under the sanitizer: no part of the program's data, so
// the leak check at exit scans the blocks in use in it, and only those; and
// none of it outside those blocks can be touched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_asan.h"

namespace {

// Blocks are placed first-fit in address order and freed space merges with
// its neighbours, in both arenas at once (their block maps share one node
// list): blocks freed in a run come back, the same sizes in the same order,
// at the same addresses; a block as large as two freed neighbours together
// takes their place; the use counts return to where they began.
TEST(EeHeap, FirstFitReusesAndMergesFreedBlocks) {
    const size_t heap0 = EeHeapInUse(), host0 = EeMemInUse();
    struct Block {
        size_t size;
        unsigned char* heap;
        unsigned char* host;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 24; i++) {
        const size_t size = size_t(16 + 16 * (i * 7 % 5)) << 10;   // 16 to 80 KiB: larger than stray holes
        blocks.push_back({size, static_cast<unsigned char*>(EeHeapMemalign(16, size)),
                          static_cast<unsigned char*>(EeMemalign(16, size))});
        ASSERT_TRUE(blocks.back().heap && blocks.back().host);
    }
    for (size_t i = 1; i < blocks.size(); i++) {
        // Each block follows the one before it.
        EXPECT_EQ(blocks[i].heap, blocks[i - 1].heap + blocks[i - 1].size) << i;
        EXPECT_EQ(blocks[i].host, blocks[i - 1].host + blocks[i - 1].size) << i;
    }
    for (size_t i = 1; i < blocks.size(); i += 2) {
        EeMemFree(blocks[i].heap);
        EeMemFree(blocks[i].host);
    }
    for (size_t i = 1; i < blocks.size(); i += 2) {
        EXPECT_EQ(EeHeapMemalign(16, blocks[i].size), blocks[i].heap) << i;
        EXPECT_EQ(EeMemalign(16, blocks[i].size), blocks[i].host) << i;
    }
    // Blocks 4 and 5 freed merge into one space that a block of both their
    // sizes fills exactly; block 6 still follows it.
    EeMemFree(blocks[5].heap);
    EeMemFree(blocks[4].heap);
    unsigned char* both = static_cast<unsigned char*>(EeHeapMemalign(16, blocks[4].size + blocks[5].size));
    EXPECT_EQ(both, blocks[4].heap);
    EeMemFree(both);
    for (size_t i = 0; i < blocks.size(); i++) {
        if (i != 4 && i != 5) EeMemFree(blocks[i].heap);
        EeMemFree(blocks[i].host);
    }
    EXPECT_EQ(EeHeapInUse(), heap0);
    EXPECT_EQ(EeMemInUse(), host0);
}

#ifdef EE_ASAN

// A host block whose only pointer lies in a region block, which is then
// freed or kept; the exit's leak check decides.
[[gnu::noinline]] void hold_host_block(bool free_holder) {
    void** holder = static_cast<void**>(EeMemalign(16, 64));
    ASSERT_TRUE(holder);
    *holder = std::malloc(48);
    if (free_holder) EeMemFree(holder);
}

// Wipes the stack below the caller, where copies of the pointer may linger.
[[gnu::noinline]] void scrub_stack() {
    volatile char wipe[16384];
    std::memset(const_cast<char*>(wipe), 0, sizeof wipe);
}

[[noreturn]] void hold_and_exit(bool free_holder) {
    hold_host_block(free_holder);
    scrub_stack();
    std::exit(0);
}

[[gnu::noinline]] void touch(volatile unsigned char* p) { (void)*p; }

bool failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(EeRegion, LeakCheckKeepsWhatBlocksInUsePointToFreedBlocksDoNot) {
    EXPECT_EXIT(hold_and_exit(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(hold_and_exit(true), failed, "detected memory leaks");
}

// Region memory outside the blocks in use cannot be touched: freed blocks
// are poisoned, and parts no block has reached yet are not even open.
TEST(EeRegion, MemoryOutsideTheBlocksInUseCannotBeTouched) {
    auto read = [](uint32_t addr) { touch(static_cast<volatile unsigned char*>(EePtr(addr))); };
    uint32_t freed = EeAddr(EeMemalign(16, 64));
    EeMemFree(EePtr(freed));
    EXPECT_DEATH(read(freed), "use-after-poison");
    EXPECT_DEATH(read(EeHeapBase() + EE_HEAP_SIZE - 16), "AddressSanitizer");
}

#endif

}  // namespace
