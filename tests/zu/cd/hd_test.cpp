// The host file device: device names, reads and writes confined to the host
// directory, status calls, listing and the background read.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cd_fixture.h"

namespace {

class Hd : public ::testing::Test {
protected:
    std::string root, host;

    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        // Leaves the test below the read thread's priority, which BackgroundRead counts on.
        ChangeThreadPriority(0, 41);
        CdFileIoReset();
        root = MakeTempDir();
        ASSERT_FALSE(root.empty());
        host = root + "/host";
        std::filesystem::create_directories(host);
        CdHostSetHostDir(host);
        // The device selection is global state, so each test starts from device 0 whatever the one
        // before chose.
        zuHdSelectDeviceName(0);
        zuHdInit();
    }

    void TearDown() override {
        zuHdSetHostName(nullptr);
        zuHdSelectDeviceName(0);
        zuHdQuit();
        zuFreeAll();
        // Counted after the device has quit, so a file that any path of the test forgot to close
        // shows up here.
        EXPECT_EQ(CdFileIoOpenCount(), 0) << "a host file was left open";
        CdHostSetHostDir("");
        std::filesystem::remove_all(root);
    }

    std::string Conv(const char* src) {
        char* out = static_cast<char*>(zuMalloc(ZU_HD_NAME_SIZE));
        // The text is copied into the string before the heap buffer is freed; a zero result
        // becomes a marker no real name equals.
        std::string r = hd_conv_filename(out, src) ? out : "(refused)";
        zuFree(out);
        return r;
    }

    static u_char* Buf(int n) { return static_cast<u_char*>(zuCalloc(n, 1)); }
};

}  // namespace

TEST_F(Hd, DeviceNamesAndHostNames) {
    struct Case {
        const char* src;
        const char* want;
    } device0[] = {{"a.bin", "host0:a.bin"}, {"host0:a.bin", "host0:a.bin"}, {"sim:a.bin", "host0:a.bin"},
                   {"atfile:a.bin", "host0:a.bin"}, {"\\a.bin", "host0:\\a.bin"}};
    // A known device prefix is taken off and the selected device's put in its place; the rest of
    // the name, a leading backslash included, stays as it is.
    for (const Case& c : device0) EXPECT_EQ(Conv(c.src), c.want) << c.src;
    zuHdSelectDeviceName(1);
    EXPECT_EQ(Conv("host0:a.bin"), "sim:a.bin");
    // An unknown device number falls back to device 0.
    zuHdSelectDeviceName(7);
    EXPECT_EQ(zuHdDeviceNumber(), 0);

    struct Host {
        const char* name;
        const char* device;
    } hosts[] = {{"10.0.0.1", "atfile:10.0.0.1,"}, {"10.0.0.1,work", "atfile:10.0.0.1,work/"},
                 {"10.0.0.1,work/", "atfile:10.0.0.1,work/"}, {"10.0.0.1,", "atfile:10.0.0.1,"}};
    // A folder after the comma gets a closing slash if it lacks one; a host without a folder ends
    // in the comma. The last row leaves no folder set, which the conversion after the loop relies
    // on.
    for (const Host& h : hosts) {
        ASSERT_EQ(zuHdSetHostName(h.name), 1);
        EXPECT_STREQ(zuHdDeviceName(), h.device) << h.name;
        EXPECT_EQ(zuHdDeviceNumber(), 2);
    }
    EXPECT_EQ(Conv("data/a.bin"), "atfile:10.0.0.1,data/a.bin");
    ASSERT_EQ(zuHdSetHostName("10.0.0.1,work"), 1);
    EXPECT_EQ(Conv("/abs/a.bin"), "atfile:10.0.0.1,/abs/a.bin") << "an absolute name replaces the folder";

    // A host name too long for the device-name buffer changes nothing.
    std::string huge(70, 'h');
    EXPECT_EQ(zuHdSetHostName(huge.c_str()), 0);
    EXPECT_STREQ(zuHdDeviceName(), "atfile:10.0.0.1,work/");
    zuHdSetHostName(nullptr);
    EXPECT_EQ(zuHdDeviceNumber(), 0);

    // With the six characters of "host0:" this name fills the whole buffer and leaves no room for
    // the NUL. One character less fits exactly.
    std::string too_long(ZU_HD_NAME_SIZE - 6, 'n');
    EXPECT_EQ(Conv(too_long.c_str()), "(refused)");
    EXPECT_EQ(Conv(too_long.substr(1).c_str()), "host0:" + too_long.substr(1));
}

TEST_F(Hd, ReadsWritesAndSizes) {
    u_char* data = Buf(5000);
    // The low byte of i * 7 repeats only every 256 bytes, so data read from a slightly wrong
    // offset does not compare equal.
    for (int i = 0; i < 5000; i++) data[i] = static_cast<u_char>(i * 7);
    EXPECT_EQ(zuHdWrite("\\file.bin", data, 3000, 0), data);
    EXPECT_EQ(zuHdWrite("file.bin", data + 3000, 2000, 1), data + 3000) << "mode 1 appends";
    EXPECT_EQ(zuHdSize("file.bin"), 5000);
    EXPECT_EQ(zuHdSize("missing.bin"), 0);
    // Neither a size of 0 nor the unknown mode 2 may create a file, which the two checks on the
    // directory confirm.
    EXPECT_EQ(zuHdWrite("empty.bin", data, 0, 0), nullptr);
    EXPECT_EQ(zuHdWrite("other.bin", data, 10, 2), nullptr);
    EXPECT_FALSE(std::filesystem::exists(host + "/empty.bin"));
    EXPECT_FALSE(std::filesystem::exists(host + "/other.bin"));

    u_char* in = Buf(6000);
    EXPECT_EQ(zuHdReads("host0:file.bin", in, 0, 0), 5000) << "size 0 reads to the end";
    EXPECT_EQ(std::memcmp(in, data, 5000), 0);
    // The filler shows where the read stopped: 100 bytes asked at 4950 of 5000 give 50, and byte
    // 50 keeps 0xEE.
    std::memset(in, 0xEE, 6000);
    EXPECT_EQ(zuHdReads("sim:file.bin", in, 100, 4950), 50) << "no further than the end";
    EXPECT_EQ(std::memcmp(in, data + 4950, 50), 0);
    EXPECT_EQ(in[50], 0xEE);
    // This call and zuHdReads return a byte count; zuHdRead and zuHdRead_2 return the buffer, or
    // null when nothing was read.
    EXPECT_EQ(zuHdRead_2s("file.bin", in, 10, 20), 10);
    EXPECT_EQ(zuHdRead("file.bin", in, 10, 5000), nullptr) << "an offset at the end reads nothing";
    EXPECT_EQ(zuHdRead("file.bin", in, 10, 9000), nullptr);
    EXPECT_EQ(zuHdRead_2("file.bin", in, 10, 0), in);
    EXPECT_EQ(zuHdRead("missing.bin", in, 10, 0), nullptr);
}

TEST_F(Hd, AFileSizeOfZeroOnOneDeviceAsksTheOther) {
    // A packed-file record of size 0 (as seventeen of the real table are),
    // named by a registered name table.
    auto* sect = static_cast<zuCdFileSect*>(zuCalloc(2, sizeof(zuCdFileSect)));
    // The size is left at the 0 that zuCalloc gave it, which is the case under test.
    sect[0].number = 9;
    sect[0].sector = 100;
    sect[1].number = 10;
    sect[1].sector = 100;
    sect[1].size = 2;
    // One record serves as a whole table: the cleared bytes after its text read as a record of
    // number 0, the terminator.
    NameRecord* names = MakeName(0x10, 9, "late.bin");
    zuCdRegisterNameTable(reinterpret_cast<const zuCdFileName*>(names));
    const ZU_FILE_DT empty = reinterpret_cast<ZU_FILE_DT>(&sect[0]);
    const int old_device = zuCdSetAccessDevice(0);
    EXPECT_EQ(zuCdFileSize(empty), 0) << "no host file either";
    u_char* data = Buf(3000);
    ASSERT_EQ(zuHdWrite("late.bin", data, 3000, 0), data);
    EXPECT_EQ(zuCdFileSize(empty), 3000) << "the host's file";
    // From the host side: a record without a host file gives its disc size.
    zuCdSetAccessDevice(1);
    // Number 10 is not in the name table, so there is no host name to look up and the record's 2
    // sectors count.
    EXPECT_EQ(zuCdFileSize(reinterpret_cast<ZU_FILE_DT>(&sect[1])), 2 * 2048);
    EXPECT_EQ(zuCdFileSize(empty), 3000);
    // The fixture resets neither the device nor the name table, and the table's memory goes with
    // the heap in TearDown, so both are undone here.
    zuCdSetAccessDevice(old_device);
    zuCdRegisterNameTable(nullptr);
}

TEST_F(Hd, NamesOutsideTheHostDirectoryAreRefused) {
    WriteFile(root + "/outside.bin", Bytes(100, 1));
    std::filesystem::create_directories(host + "/sub");
    // A link inside the host directory that leads out of it: its path has no "..", so checking the
    // text alone would let it through.
    std::filesystem::create_symlink(root, host + "/escape");
    u_char* in = Buf(200);
    // Four ways out: a plain parent step, one hidden behind a real subdirectory, the link, and a
    // parent step with a device prefix and a backslash.
    for (const char* name : {"../outside.bin", "sub/../../outside.bin", "escape/outside.bin", "host0:..\\outside.bin"}) {
        EXPECT_EQ(zuHdReads(name, in, 0, 0), 0) << name;
        EXPECT_EQ(zuHdSize(name), 0) << name;
        EXPECT_EQ(zuHdRemove(name), SCE_EACCES) << name;
    }
    EXPECT_EQ(zuHdWrite("../written.bin", in, 10, 0), nullptr);
    EXPECT_EQ(zuHdWrite("escape/written.bin", in, 10, 0), nullptr);
    EXPECT_EQ(zuHdRename("sub/../../outside.bin", "taken.bin"), SCE_EACCES);
    // The disk itself is checked too: nothing was written outside, and the file there was neither
    // removed nor renamed.
    EXPECT_FALSE(std::filesystem::exists(root + "/written.bin"));
    EXPECT_TRUE(std::filesystem::exists(root + "/outside.bin"));

    // A leading separator is the host directory itself, also for atfile.
    WriteFile(host + "/inside.bin", Bytes(30, 2));
    EXPECT_EQ(zuHdReads("/inside.bin", in, 0, 0), 30);
    ASSERT_EQ(zuHdSetHostName("10.0.0.1,/some/base"), 1);
    // The absolute name replaces the folder "/some/base" and is then looked up from the host
    // directory, so the same file is found; a parent step after the slash is still refused.
    EXPECT_EQ(zuHdReads("/inside.bin", in, 0, 0), 30);
    EXPECT_EQ(zuHdReads("/../outside.bin", in, 0, 0), 0);
}

TEST_F(Hd, StatusModeRenameRemoveAndListing) {
    u_char* data = Buf(64);
    ASSERT_NE(zuHdWrite("b.bin", data, 64, 0), nullptr);
    zuHdStat* st = static_cast<zuHdStat*>(zuCalloc(1, sizeof(zuHdStat)));
    EXPECT_EQ(zuHdGetStat("b.bin", st), 0);
    EXPECT_EQ(st->size, 64u);
    EXPECT_EQ(zuHdGetStat("none.bin", st), SCE_ENOENT);
    // A null argument gives 5, a different code from that of a missing file.
    EXPECT_EQ(zuHdGetStat("b.bin", nullptr), 5);
    EXPECT_EQ(zuHdGetStat(nullptr, st), 5);

    EXPECT_EQ(zuHdChmod("b.bin", 0600), 0);
    // The host's own stat confirms that the mode reached the real file.
    struct stat hs;
    ASSERT_EQ(stat((host + "/b.bin").c_str(), &hs), 0);
    EXPECT_EQ(hs.st_mode & 0777, 0600u);
    EXPECT_EQ(zuHdChmod("none.bin", 0600), SCE_ENOENT);

    EXPECT_EQ(zuHdRename("b.bin", "c.bin"), 0);
    ASSERT_NE(zuHdWrite("a.bin", data, 1, 0), nullptr);
    std::filesystem::create_directories(host + "/d");

    zuHdDirIterator* it = static_cast<zuHdDirIterator*>(zuCalloc(1, sizeof(zuHdDirIterator)));
    std::vector<std::string> names;
    // Open already delivers the first entry, so the body runs before zuHdDirNext. The comparison
    // includes the order, by name, and "." and ".." do not appear.
    for (zuHdDirIterator* p = zuHdDirOpen("", it); p; p = zuHdDirNext(p)) names.emplace_back(p->dirent.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "c.bin", "d"}));
    EXPECT_EQ(it->fd, -1) << "the end closes the directory";
    EXPECT_EQ(zuHdDirNext(it), nullptr);
    // Closing an iterator that has already reached its end returns null; closing an open one
    // returns the iterator.
    EXPECT_EQ(zuHdDirClose(it), nullptr);
    ASSERT_EQ(zuHdDirOpen("", it), it);
    EXPECT_EQ(zuHdDirClose(it), it);
    EXPECT_EQ(it->fd, -1);
    // Open has no first entry to deliver here, so it returns null as it would at the end of a
    // listing.
    EXPECT_EQ(zuHdDirOpen("d", it), nullptr) << "an empty directory";
    EXPECT_EQ(zuHdDirOpen("", nullptr), nullptr);

    EXPECT_EQ(zuHdRemove("c.bin"), 0);
    EXPECT_EQ(zuHdRemove("c.bin"), SCE_ENOENT);
}

TEST_F(Hd, BackgroundRead) {
    WriteFile(host + "/bg.bin", Pattern(4000, 5));
    u_char* in = Buf(4000);
    // The read thread outranks its starter, so an unhindered read is done at once.
    EXPECT_EQ(zuHdNonBlockRead_2("bg.bin", in, 0, 0), in);
    // 1 means no read is pending; 0, further down, means one still is.
    EXPECT_EQ(zuHdNonBlockReadWait(), 1);
    EXPECT_EQ(zuHdNonBlockReadEndCode(), 1);
    EXPECT_EQ(std::memcmp(in, Pattern(4000, 5).data(), 4000), 0);

    // While the host is busy the read waits; a second start leaves it alone.
    ASSERT_EQ(zuHdWaitSema(), 1);
    EXPECT_EQ(zuHdNonBlockRead_2("bg.bin", in, 0, 0), in);
    EXPECT_EQ(zuHdNonBlockReadWait(), 0);
    EXPECT_EQ(zuHdNonBlockReadEndCode(), 0);
    // Null because a read is still pending, not because the file is missing: the name is never
    // tried, and the first read still completes below.
    EXPECT_EQ(zuHdNonBlockRead_2("missing.bin", in, 0, 0), nullptr);
    // Gives up the semaphore the test holds, on which the read thread waits; zuHdNonBlockReadWait2
    // then reports the read as done.
    zuHdSignalSema();
    EXPECT_EQ(zuHdNonBlockReadWait2(), 1);

    // A failed read is reported once, by the next start or wait.
    EXPECT_EQ(zuHdNonBlockRead_2("missing.bin", in, 0, 0), in);
    EXPECT_EQ(zuHdNonBlockRead_2("bg.bin", in, 0, 0), nullptr) << "this call only collects the failure";
    // The end code tells the outcomes apart: 0 while pending, 1 after success, 2 after a failure.
    // It still reads 2 once the failure has been collected.
    EXPECT_EQ(zuHdNonBlockReadEndCode(), 2);
    // The failure is already collected and bg.bin was not started, so nothing is pending.
    EXPECT_EQ(zuHdNonBlockReadWait(), 1);
}
