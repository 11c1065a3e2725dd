// Test entry: brings up the console address space and the host kernel once,
// with the calling thread as the EE main thread.
#include <gtest/gtest.h>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EeMemoryInit();
    EeKernelInit();
    int rc = RUN_ALL_TESTS();
    EeKernelShutdown();
    return rc;
}
