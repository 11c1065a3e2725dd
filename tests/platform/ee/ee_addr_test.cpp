// The heap region under the sanitizer: no part of the program's data, so
// the leak check at exit scans the blocks in use in it, and only those; and
// none of it outside those blocks can be touched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_asan.h"

namespace {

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
