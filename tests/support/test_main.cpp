// Test entry: brings up the console address space and the host kernel once,
// with the calling thread as the EE main thread, and puts the demo disc into
// the drive, as the boot cycle's disc layer needs a disc.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One disc per test program, beside it in the build tree.
    std::string disc = std::string(argv[0]) + ".disc";
    std::string error;
    if (!CdPackWriteDemoDisc(disc, error) || !CdPackLoadTable(disc, error)) {
        std::fprintf(stderr, "test disc: %s\n", error.c_str());
        return 1;
    }
    CdHostSetDiscDir(disc);
    EeMemoryInit();
    EeKernelInit();
    int rc = RUN_ALL_TESTS();
    EeKernelShutdown();
    return rc;
}
