// Test entry: brings up the console address space and the host kernel once,
// with the calling thread as the EE main thread, and puts a demo disc into
// the drive, as the boot cycle's disc layer needs a disc.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "src/sys/s_main.h"
#include "zu/libc/zu_missing.h"

namespace {

// GS drawing is off when each test starts: most tests read the GS record or
// what transfers put into local memory, and rasterising pixels that no test
// reads would be most of the suite's time. A test that looks at drawn pixels
// switches drawing on itself. Items reported missing are forgotten, so that
// each test sees the report of what it asks for whatever ran before it.
class PerTestStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        GsDrawSetEnabled(false);
        zuMissingInit();
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork: the emulated threads share this one host thread, and
    // starting the program again for each child cost more than its test.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Files the tests name under testing::TempDir() go into a directory of
    // this run's own (TEST_TMPDIR), so that programs and shards running side
    // by side never write the same path.
    char dir[] = "/tmp/engine_test_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("test directory");
        return 1;
    }
    const std::string tmp = dir;
    setenv("TEST_TMPDIR", tmp.c_str(), 1);
    // One demo disc per run of a test program, in that directory, unless
    // ENGINE_TEST_DISC names one (ctest writes one for every program).
    const char* inherited = std::getenv("ENGINE_TEST_DISC");
    std::string disc = inherited ? inherited : "";
    std::string error;
    if (disc.empty()) {
        disc = tmp + "/disc";
        std::error_code made;
        if (!std::filesystem::create_directory(disc, made) || !CdPackWriteTestDisc(disc, error)) {
            std::fprintf(stderr, "test disc: %s\n", made ? made.message().c_str() : error.c_str());
            std::filesystem::remove_all(tmp);
            return 1;
        }
    }
    if (!CdPackLoadTable(disc, error)) {
        std::fprintf(stderr, "test disc: %s\n", error.c_str());
        std::filesystem::remove_all(tmp);
        return 1;
    }
    CdHostSetDiscDir(disc);
    EeMemoryInit();
    EeKernelInit();
    // The graphics library's fixtures start it without the boot cycle.
    SysGraphicConnect();
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestStart);
    int rc = RUN_ALL_TESTS();
    EeKernelShutdown();
    std::filesystem::remove_all(tmp);
    return rc;
}
