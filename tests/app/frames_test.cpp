// game --dump-frames: which displayed frames become files, and a failed write.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <string>

#include "app/app_frames.h"
#include "platform/gs/gs_png.h"

TEST(AppFrames, EveryNthDisplayedFrameBecomesANumberedPng) {
    char dir[] = "/tmp/frames_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    GsPicture p;
    p.width = 3;
    p.height = 2;
    p.rgba.assign(3 * 2 * 4, 0x40);
    AppFrameDump dump;
    dump.dir = dir;
    dump.every = 3;
    for (uint32_t count = 1; count <= 7; count++) {
        // The first byte carries the count, so reading the file back shows that it holds the
        // picture of its own frame and not a neighbour's.
        p.rgba[0] = static_cast<uint8_t>(count);
        EXPECT_TRUE(AppFrameDumpWrite(dump, p, count));
    }
    // With every = 3, counts 1 to 7 give files at 3 and 6 only.
    EXPECT_EQ(dump.written, 2);
    for (uint32_t count = 1; count <= 7; count++) {
        std::string path = AppFrameFileName(dir, count);
        bool want = count % 3 == 0;
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, want) << path;
        if (!want) continue;
        uint32_t w, h;
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(GsPngRead(path, w, h, rgba, error)) << error;
        EXPECT_EQ(rgba[0], count);
        unlink(path.c_str());
    }
    EXPECT_EQ(AppFrameFileName("d", 12), "d/frame000012.png");

    // The first failure is kept and ends the writing.
    rmdir(dir);
    // Counts 9 and 12 are both multiples of 3, so each is due for writing and cannot pass merely
    // by being skipped.
    dump.written = 0;
    EXPECT_FALSE(AppFrameDumpWrite(dump, p, 9));
    EXPECT_NE(dump.error.find("frame000009.png"), std::string::npos) << dump.error;
    EXPECT_FALSE(AppFrameDumpWrite(dump, p, 12));
    EXPECT_EQ(dump.written, 0);
}

// A write that runs out of room (here the file size limit, as a full disk
// would) names the file and the reason and leaves no truncated picture.
TEST(AppFrames, AFailedWriteLeavesNoPartialFile) {
    char dir[] = "/tmp/frames_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    GsPicture p;
    p.width = 256;
    p.height = 256;
    p.rgba.resize(size_t{256} * 256 * 4);
    // Scattered byte values keep the 262144 bytes from packing tightly; a flat picture could
    // shrink below the 4096-byte limit and be written without an error.
    for (size_t i = 0; i < p.rgba.size(); i++) p.rgba[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    AppFrameDump dump;
    dump.dir = dir;
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard limit again.
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which ends the process by default; when it is ignored, the
    // write fails with EFBIG, "File too large".
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = AppFrameDumpWrite(dump, p, 1);
    // The limit covers the whole process, so it is lifted before any check can report.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_NE(dump.error.find("frame000001.png': File too large"), std::string::npos) << dump.error;
    const std::string path = AppFrameFileName(dir, 1);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "a truncated picture was left";
    EXPECT_NE(access((path + ".part").c_str(), F_OK), 0) << "the temporary file was left";
    // rmdir succeeds only on an empty directory, so this also catches leftovers under other names.
    EXPECT_EQ(rmdir(dir), 0) << "the directory holds files";
}
