// The heap region and the leak check at exit: the region is no part of the
// program's data, so the check scans the blocks in use in it, and only those.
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

bool failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(EeRegionLeakCheck, BlocksInUseKeepWhatTheyPointToFreedBlocksDoNot) {
    EXPECT_EXIT(hold_and_exit(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(hold_and_exit(true), failed, "detected memory leaks");
}

#endif

}  // namespace
