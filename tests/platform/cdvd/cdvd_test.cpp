// The disc directory as a disc, the packed data file's host format, the drive
// and the file devices.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cdvd/cd_disc.h"
#include "platform/cdvd/cd_fileio.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/cdvd/libcdvd.h"
#include "platform/ee/ee_kernel.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Multiplying the index by 31 alone would repeat every 256 bytes, so the block index i >> 8 is
// mixed in to make neighbouring blocks and sectors differ. A read from the wrong sector then shows
// up as a mismatch. With seed 6, byte 0 is 102 and byte 2048 is 102 ^ 8 = 110. Different seeds
// tell the files of one test apart.
Bytes Pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned char>((i * 31 + seed * 17) ^ (i >> 8));
    return b;
}

// Creates the parent directories first, so a test can name a file in a subdirectory that does not
// exist yet. The stream is a temporary, so it is flushed and closed by the end of the statement
// and the file can be read back at once.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size before they index into the result.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own temporary directory and undoes the module settings afterwards. Those
// settings are reached through free functions and not held by the fixture, so one left behind
// could be seen by the next test in the same process.
class Dirs : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal. The finished name is copied to root because the array ends with
        // SetUp.
        char tmpl[] = "/tmp/cdvd_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        // The file devices, both directories, the mounted disc and the loaded table are let go
        // before the directory tree they refer to is deleted.
        CdFileIoReset();
        CdHostSetDiscDir("");
        CdHostSetHostDir("");
        CdDiscUnmount();
        CdPackClearTable();
        // remove_all deletes a symbolic link itself and does not follow it, so the links some
        // tests make, even one that points back at root, neither loop nor reach other files.
        std::filesystem::remove_all(root);
    }
};

}  // namespace

TEST_F(Dirs, DiscNamesMatchWithoutCaseAndStayInside) {
    std::string disc = root + "/disc";
    WriteFile(disc + "/filedata.bin", Pattern(3000, 1));
    WriteFile(disc + "/Iop/SdStr3.irx", Pattern(10, 2));
    WriteFile(disc + "/movie/empty.pss", {});
    WriteFile(root + "/secret.bin", Pattern(5, 3));
    // The link's target exists and is readable, so a failed lookup of LINK.BIN can only come from
    // the link being left out of the disc. The file count of 3 further down checks the same thing.
    std::filesystem::create_symlink(root + "/secret.bin", disc + "/link.bin");
    ASSERT_TRUE(CdDiscMount(disc));

    // The accepted names mix both slashes, letter cases, a doubled leading separator and a ";1"
    // ending, and each yields the same stored form: upper case, backslashes, no version. The
    // refused ones include a ".." path that would end on an existing disc file, and a directory.
    struct Case {
        const char* name;
        const char* found;   // disc name, or null
    } cases[] = {
        {"\\\\FILEDATA.BIN;1", "\\FILEDATA.BIN"},
        {"/filedata.bin", "\\FILEDATA.BIN"},
        {"\\iop/sdstr3.IRX;1", "\\IOP\\SDSTR3.IRX"},
        {"\\FILEDATA.BIN;x", nullptr},
        {"\\IOP\\..\\FILEDATA.BIN", nullptr},
        {"\\..\\secret.bin", nullptr},
        {"\\LINK.BIN", nullptr},
        {"\\IOP", nullptr},
    };
    for (const Case& c : cases) {
        const CdDiscFile* f = CdDiscFind(c.name);
        if (!c.found) {
            EXPECT_EQ(f, nullptr) << c.name;
            continue;
        }
        // This has to be an ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->name, c.found);
    }

    // Extents follow the names in order, whole sectors each, from the first
    // file sector on; an empty file takes none.
    ASSERT_EQ(CdDiscFileCount(), 3);
    EXPECT_EQ(CdDiscFileAt(0)->name, "\\FILEDATA.BIN");
    // The 3000 bytes of FILEDATA.BIN take two sectors and the 10 bytes of SDSTR3.IRX take one. The
    // following files therefore start at offsets 2 and 3, and the empty file's start equals the
    // end of the disc.
    EXPECT_EQ(CdDiscFileAt(0)->lsn, CD_DISC_FIRST_LSN);
    EXPECT_EQ(CdDiscFileAt(1)->lsn, CD_DISC_FIRST_LSN + 2);
    EXPECT_EQ(CdDiscFileAt(2)->name, "\\MOVIE\\EMPTY.PSS");
    EXPECT_EQ(CdDiscFileAt(2)->lsn, CD_DISC_FIRST_LSN + 3);
    EXPECT_EQ(CdDiscEndLsn(), CD_DISC_FIRST_LSN + 3);

    // Sectors map back to file bytes; the rest of a last sector and sectors
    // outside every file read as zeros.
    std::vector<unsigned char> buf(5 * 2048, 0xEE);
    // The read starts one sector before the first file and ends one after the last. FILEDATA.BIN
    // therefore lands at byte 2048 of the buffer and SDSTR3.IRX at 3 * 2048. The buffer was filled
    // with 0xEE, so the expected zeros must have been written by the read.
    ASSERT_TRUE(CdDiscRead(CD_DISC_FIRST_LSN - 1, 5, buf.data()));
    Bytes want(5 * 2048, 0);
    Bytes a = Pattern(3000, 1), b = Pattern(10, 2);
    std::copy(a.begin(), a.end(), want.begin() + 2048);
    std::copy(b.begin(), b.end(), want.begin() + 3 * 2048);
    EXPECT_EQ(Bytes(buf.begin(), buf.end()), want);
}

TEST_F(Dirs, PackedDataFileAndItsTable) {
    // The expected numbers skip every multiple of 8, which agrees with index / 7 * 8 + index % 7 +
    // 1. Index 6 gives 7 and index 7 gives 9. Index 2342 is 334 * 7 + 4, so it gives 334 * 8 + 5 =
    // 2677, or 0xA75.
    EXPECT_EQ(CdPackNumber(0), 1u);
    EXPECT_EQ(CdPackNumber(6), 7u);
    EXPECT_EQ(CdPackNumber(7), 9u);
    EXPECT_EQ(CdPackNumber(13), 15u);
    EXPECT_EQ(CdPackNumber(14), 17u);
    EXPECT_EQ(CdPackNumber(2342), 0xA75u);

    std::string error;
    // The sizes are chosen around the sector limit: 1 byte takes one sector, 4097 bytes take
    // three, an empty file takes none and exactly 2048 bytes take one without extra padding. That
    // makes five sectors in all.
    ASSERT_TRUE(CdPackWrite(root, {{"a", Pattern(1, 1)}, {"b", Pattern(4097, 2)}, {"c", {}}, {"d", Pattern(2048, 4)}},
                            error))
        << error;
    Bytes data = ReadAll(root + "/filedata.bin");
    ASSERT_EQ(data.size(), 5u * 2048);
    EXPECT_EQ(data[0], Pattern(1, 1)[0]);
    EXPECT_EQ(data[1], 0) << "padded to the sector";
    EXPECT_EQ(Bytes(data.begin() + 2048, data.begin() + 2048 + 4097), Pattern(4097, 2));
    EXPECT_EQ(Bytes(data.begin() + 4 * 2048, data.end()), Pattern(2048, 4));

    ASSERT_TRUE(CdPackLoadTable(root, error)) << error;
    // The arguments are file number, first sector and sector count. The empty third file still has
    // a record; it starts at sector 4, the same as the file after it, because it uses no space.
    const std::vector<uint64_t> want = {CdPackRecord(1, 0, 1), CdPackRecord(2, 1, 3), CdPackRecord(3, 4, 0),
                                        CdPackRecord(4, 4, 1)};
    EXPECT_EQ(CdPackTable(), want);
    Bytes table = ReadAll(root + "/filedata.tbl");
    // The table is a 16-byte header followed by 8 bytes for each record, so four records make 48
    // bytes. The assertion also guards the indexing below.
    ASSERT_EQ(table.size(), 16u + 4 * 8);
    EXPECT_EQ(std::string(table.begin(), table.begin() + 4), "ZFT1");
    EXPECT_EQ(table[16 + 8], 2) << "record 1 starts with its number, little-endian";
    EXPECT_EQ(table[16 + 8 + 2], 1) << "then its sector";
    EXPECT_EQ(table[16 + 8 + 5], 3) << "then its size";

    // Damage of each kind is refused with a message, and nothing stays loaded.
    struct Damage {
        const char* what;
        // The functions capture by reference but edit a copy of the good table, so each case
        // starts from the same bytes. Record 1 is at offset 24 and record 2 at 32, with the sector
        // two bytes into a record. The gap case thus moves the third file from sector 4 to 5,
        // while the header cases put 5 for four records and 9 for five sectors.
        std::function<void()> apply;
        // Only a part of the error text, enough to show that the intended check refused the file
        // and not some other one.
        const char* message;
    } damages[] = {
        {"missing table", [&] { std::filesystem::remove(root + "/filedata.tbl"); }, "is missing"},
        {"short data file", [&] { std::filesystem::resize_file(root + "/filedata.bin", 4 * 2048); }, "does not match"},
        {"long data file", [&] { std::filesystem::resize_file(root + "/filedata.bin", 6 * 2048); }, "does not match"},
        {"wrong number", [&] { Bytes t = table; t[16 + 8] = 8; WriteFile(root + "/filedata.tbl", t); }, "file number"},
        {"gap", [&] { Bytes t = table; t[16 + 16 + 2] = 5; WriteFile(root + "/filedata.tbl", t); }, "does not start"},
        {"count", [&] { Bytes t = table; t[4] = 5; WriteFile(root + "/filedata.tbl", t); }, "record count"},
        {"total", [&] { Bytes t = table; t[8] = 9; WriteFile(root + "/filedata.tbl", t); }, "sector count"},
        {"magic", [&] { Bytes t = table; t[0] = 'X'; WriteFile(root + "/filedata.tbl", t); }, "no table header"},
        {"longer than any table",
         [&] {
             Bytes t = table;
             // Goes well past the size of a table with the greatest number of records, so the
             // length itself has to be refused, although the header and the first records are
             // still good.
             t.resize(16 + 8 * CD_PACK_MAX_FILES + 5000);
             WriteFile(root + "/filedata.tbl", t);
         },
         "does not fit"},
    };
    for (const Damage& d : damages) {
        // Both files are written again in each round, which undoes the damage of the round before.
        // The successful load that follows fills the table, so finding it empty after the failed
        // load shows that it was cleared.
        ASSERT_TRUE(CdPackWrite(root, {{"a", Pattern(1, 1)}, {"b", Pattern(4097, 2)}, {"c", {}}, {"d", Pattern(2048, 4)}},
                                error));
        ASSERT_TRUE(CdPackLoadTable(root, error));
        d.apply();
        EXPECT_FALSE(CdPackLoadTable(root, error)) << d.what;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
        EXPECT_TRUE(CdPackTable().empty()) << d.what;
    }

    // The longest table there can be is read whole: every record empty, so
    // the packed data file is too.
    Bytes longest(16 + 8 * CD_PACK_MAX_FILES, 0);
    std::memcpy(longest.data(), "ZFT1", 4);
    // The record count is stored low byte first from offset 4. The sector total at offset 8 stays
    // zero, which is right for records that are all empty.
    longest[4] = CD_PACK_MAX_FILES & 0xFF;
    longest[5] = CD_PACK_MAX_FILES >> 8;
    for (int i = 0; i < CD_PACK_MAX_FILES; i++) {
        // The numbers must come from CdPackNumber, because a record whose number does not fit its
        // position is refused, as the wrong number case shows.
        const uint64_t r = CdPackRecord(CdPackNumber(i), 0, 0);
        // Shifting the bytes out low end first gives the file's little-endian order whatever the
        // byte order of the host.
        for (int k = 0; k < 8; k++) longest[16 + 8 * i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    WriteFile(root + "/filedata.tbl", longest);
    std::filesystem::resize_file(root + "/filedata.bin", 0);
    ASSERT_TRUE(CdPackLoadTable(root, error)) << error;
    EXPECT_EQ(CdPackTable().size(), static_cast<size_t>(CD_PACK_MAX_FILES));
    EXPECT_EQ(CdPackTable().back(), CdPackRecord(CdPackNumber(CD_PACK_MAX_FILES - 1), 0, 0));
}

TEST_F(Dirs, TheTableIsFoundOnTheDiscAsTheSystemSeesIt) {
    // The start-up check and the disc scan agree: what the disc cannot show
    // is refused at once, naming the file and why.
    std::string error;
    const std::vector<CdPackEntry> files = {{"a", Pattern(3000, 1)}};
    struct Case {
        const char* what;
        // Receives the directory of a freshly written, valid disc and changes it. Each case has
        // its own numbered directory, so a change cannot carry over to the next one.
        std::function<void(const std::string&)> make;
        const char* message;   // null: accepted
    } cases[] = {
        {"capital names", [](const std::string& d) {
             std::filesystem::rename(d + "/filedata.bin", d + "/FILEDATA.BIN");
             std::filesystem::rename(d + "/filedata.tbl", d + "/FileData.Tbl");
         }, nullptr},
        {"symbolic link", [](const std::string& d) {
             std::filesystem::rename(d + "/filedata.bin", d + "/real.bin");
             // The target is relative to the link's own directory, so the link does lead to the
             // real data. It is refused for being a link, not for being broken.
             std::filesystem::create_symlink("real.bin", d + "/filedata.bin");
         }, "is a symbolic link"},
        {"directory", [](const std::string& d) {
             std::filesystem::remove(d + "/filedata.tbl");
             std::filesystem::create_directory(d + "/filedata.tbl");
         }, "is not a regular file"},
        {"past the files a disc shows", [](const std::string& d) {
             // The fillers must sort ahead of the packed files, which the leading "a" ensures.
             // Counting from 10000 keeps every number at five digits, so the names also sort in
             // numeric order. Together they use up all the places a disc has, and filedata falls
             // behind them.
             for (int i = 0; i < CD_DISC_MAX_FILES; i++) WriteFile(d + "/a" + std::to_string(10000 + i), {});
         }, "lies past the first 8192 files"},
        {"missing data file", [](const std::string& d) { std::filesystem::remove(d + "/filedata.bin"); },
         "packed data file '"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string dir = root + "/disc" + std::to_string(n++);
        std::filesystem::create_directory(dir);
        ASSERT_TRUE(CdPackWrite(dir, files, error)) << error;
        c.make(dir);
        bool ok = CdPackLoadTable(dir, error);
        EXPECT_EQ(ok, c.message == nullptr) << c.what << ": " << error;
        if (c.message) {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        } else {
            EXPECT_EQ(CdPackTable().size(), 1u) << c.what;
        }
    }
    WriteFile(root + "/plain", {});
    EXPECT_FALSE(CdPackLoadTable(root + "/plain", error));
    EXPECT_NE(error.find("is not a directory"), std::string::npos) << error;
}

TEST_F(Dirs, DemoDiscIsValid) {
    std::string error;
    ASSERT_TRUE(CdPackWriteTestDisc(root + "/demo", error)) << error;
    ASSERT_TRUE(CdPackLoadTable(root + "/demo", error)) << error;
    // The sixteen files the engine names and the card menus' background.
    EXPECT_EQ(CdPackTable().size(), 23u);
}

namespace {

// Builds a host directory with the ways out of it that the tests try: a link to the directory
// above, a link to a file outside, and a link to a file inside. The real file outside is there so
// that a refusal cannot be mistaken for a missing file.
class FileIo : public Dirs {
protected:
    std::string host;
    void SetUp() override {
        Dirs::SetUp();
        host = root + "/host";
        std::filesystem::create_directories(host + "/sub");
        WriteFile(host + "/a.txt", {'h', 'i'});
        WriteFile(root + "/outside.txt", {'n', 'o'});
        std::filesystem::create_symlink(root, host + "/escape");
        std::filesystem::create_symlink(root + "/outside.txt", host + "/link.txt");
        std::filesystem::create_symlink(host + "/a.txt", host + "/alias.txt");
        CdHostSetHostDir(host);
    }
};

}  // namespace

TEST_F(FileIo, HostNamesResolveInsideTheHostDirectory) {
    struct Case {
        // In an atfile name the part up to the comma is an address and the rest is the path;
        // without a path the name is not found. A ".." is refused even where the result would stay
        // inside, as in sub\..\a.txt. Refused paths give EACCES, while a name that is allowed but
        // absent gives ENOENT.
        const char* name;
        int result;   // 0 opened, else the negated error
    } cases[] = {
        {"host0:a.txt", 0},
        {"sim:a.txt", 0},
        {"host0:/a.txt", 0},
        {"host0:\\sub\\..\\a.txt", -SCE_EACCES},
        {"atfile:10.0.0.1,/a.txt", 0},
        {"atfile:10.0.0.1,/base/../../a.txt", -SCE_EACCES},
        {"host0:alias.txt", -SCE_EACCES},   // no link is followed, even one that stays inside
        {"host0:../outside.txt", -SCE_EACCES},
        {"host0:escape/outside.txt", -SCE_EACCES},
        {"host0:link.txt", -SCE_EACCES},
        {"host0:missing.txt", -SCE_ENOENT},
        {"host0:sub", -SCE_EISDIR},
        {"atfile:10.0.0.1", -SCE_ENOENT},
        {"disk0:a.txt", -SCE_ENODEV},
    };
    for (const Case& c : cases) {
        int fd = sceOpen(c.name, SCE_RDONLY);
        if (c.result == 0) {
            ASSERT_GT(fd, 0) << c.name;
            // Zeroed and larger than the two-byte file, so the short read leaves a terminator
            // behind for the string comparison.
            char buf[4] = {};
            EXPECT_EQ(sceRead(fd, buf, 4), 2) << c.name;
            EXPECT_STREQ(buf, "hi");
            EXPECT_EQ(sceClose(fd), 0);
        } else {
            EXPECT_EQ(fd, c.result) << c.name;
        }
    }
    // Nothing is created, renamed or removed outside either.
    EXPECT_EQ(sceOpen("host0:../made.txt", SCE_WRONLY | SCE_CREAT | SCE_TRUNC), -SCE_EACCES);
    EXPECT_EQ(sceOpen("host0:escape/made.txt", SCE_WRONLY | SCE_CREAT | SCE_TRUNC), -SCE_EACCES);
    // The source is a valid name here, so the refusal shows that the destination of a rename is
    // checked too.
    EXPECT_EQ(sceRename("host0:a.txt", "host0:../moved.txt"), -SCE_EACCES);
    EXPECT_EQ(sceRemove("host0:escape/outside.txt"), -SCE_EACCES);
    EXPECT_FALSE(std::filesystem::exists(root + "/made.txt"));
    EXPECT_FALSE(std::filesystem::exists(root + "/moved.txt"));
    EXPECT_TRUE(std::filesystem::exists(root + "/outside.txt"));

    CdHostSetHostDir("");
    EXPECT_EQ(sceOpen("host0:a.txt", SCE_RDONLY), -SCE_ENODEV) << "no host directory, no host";
    // Refused opens must not hold on to a descriptor, and the accepted ones above were all closed,
    // so none is left.
    EXPECT_EQ(CdFileIoOpenCount(), 0);
}

TEST_F(FileIo, FilesStatusAndListing) {
    int fd = sceOpen("host0:new.bin", SCE_WRONLY | SCE_CREAT | SCE_TRUNC);
    ASSERT_GT(fd, 0);
    EXPECT_EQ(sceWrite(fd, "abcdef", 6), 6);
    char one;
    EXPECT_EQ(sceRead(fd, &one, 1), -SCE_EBADF) << "opened for writing only";
    EXPECT_EQ(sceClose(fd), 0);
    EXPECT_EQ(sceClose(fd), -SCE_EBADF);
    fd = sceOpen("host0:new.bin", SCE_RDWR);
    EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_END), 6);
    EXPECT_EQ(sceLseek(fd, 2, SCE_SEEK_SET), 2);
    char buf[8] = {};
    // From offset 2 of a six-byte file only four bytes remain, so a request for eight returns 4.
    // The zeroed buffer ends the string.
    EXPECT_EQ(sceRead(fd, buf, 8), 4);
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(sceLseek(fd, 0, 9), -SCE_EINVAL);
    sceClose(fd);

    sceIoStat st;
    EXPECT_EQ(sceGetstat("host0:new.bin", &st), 0);
    EXPECT_EQ(st.size, 6u);
    EXPECT_EQ(st.mode & SCE_STM_FREG, SCE_STM_FREG);
    // The mode is set through the device and then read with the host's own stat, so the check does
    // not rely on sceGetstat to confirm sceChstat. The value 0400 leaves only the owner's read
    // permission.
    st.mode = SCE_STM_FREG | 0400;
    EXPECT_EQ(sceChstat("host0:new.bin", &st, SCE_CST_MODE), 0);
    struct stat hs;
    ASSERT_EQ(stat((host + "/new.bin").c_str(), &hs), 0);
    EXPECT_EQ(hs.st_mode & 0777, 0400u);
    EXPECT_EQ(sceRename("host0:new.bin", "host0:sub/moved.bin"), 0);
    EXPECT_EQ(sceGetstat("host0:new.bin", &st), -SCE_ENOENT);

    int d = sceDopen("host0:sub");
    ASSERT_GT(d, 0);
    sceIoDirent e;
    // Each call returns 1 with one entry, and 0 once the listing is done. The first entry is the
    // moved file and the next call ends the listing, so "." and ".." are not reported.
    EXPECT_EQ(sceDread(d, &e), 1);
    EXPECT_STREQ(e.name, "moved.bin");
    EXPECT_EQ(e.stat.size, 6u);
    EXPECT_EQ(sceDread(d, &e), 0);
    EXPECT_EQ(sceDclose(d), 0);
    EXPECT_EQ(sceRemove("host0:sub/moved.bin"), 0);
    EXPECT_EQ(sceRemove("host0:sub"), -SCE_EISDIR);
    // A negated error becomes its positive code; a result that is not negative, such as a byte
    // count of 3, becomes 0 for no error.
    EXPECT_EQ(sceStdioConvertError(-SCE_ENOENT), SCE_ENOENT);
    EXPECT_EQ(sceStdioConvertError(3), 0);
}

TEST_F(FileIo, DiscFilesAreReadOnly) {
    std::string disc = root + "/disc";
    WriteFile(disc + "/MOVIE/OP.PSS", Pattern(5000, 5));
    CdHostSetDiscDir(disc);
    EXPECT_EQ(sceOpen("cdrom0:\\MOVIE\\OP.PSS;1", SCE_WRONLY), -SCE_EACCES);
    int fd = sceOpen("cdrom0:\\movie\\op.pss;1", SCE_RDONLY);
    ASSERT_GT(fd, 0);
    EXPECT_EQ(sceLseek(fd, 4990, SCE_SEEK_SET), 4990);
    unsigned char buf[20];
    // The file ends at byte 5000, so only 10 of the 20 bytes are left after offset 4990. Its last
    // sector reaches to 6144, and the padding there must not be returned.
    EXPECT_EQ(sceRead(fd, buf, 20), 10);
    Bytes file = Pattern(5000, 5);
    EXPECT_EQ(Bytes(buf, buf + 10), Bytes(file.begin() + 4990, file.end()));
    EXPECT_EQ(sceWrite(fd, buf, 1), -SCE_EBADF);
    EXPECT_EQ(sceClose(fd), 0);
    // The fixture did create host/a.txt at that place. On the disc device such a name is simply
    // not found, whereas the host device answers EACCES.
    EXPECT_EQ(sceOpen("cdrom0:\\..\\host\\a.txt", SCE_RDONLY), -SCE_ENOENT);
}

namespace {

// Starts each test with a fresh kernel and a reset drive that has been initialised on a one-file
// disc. The disc directory is set before sceCdInit, so the drive starts with a disc present. The
// drive is reset again before the base class removes the disc.
class Drive : public Dirs {
protected:
    std::string disc;
    void SetUp() override {
        Dirs::SetUp();
        EeKernelShutdown();
        EeKernelInit();
        disc = root + "/disc";
        WriteFile(disc + "/FILEDATA.BIN", Pattern(3 * 2048, 6));
        CdHostSetDiscDir(disc);
        CdHostDriveReset();
        ASSERT_EQ(sceCdInit(SCECdINIT), 1);
    }
    void TearDown() override {
        CdHostDriveReset();
        Dirs::TearDown();
    }
};

}  // namespace

TEST_F(Drive, ReadsCompleteAtTheNextDeliveryPoint) {
    sceCdlFILE f;
    ASSERT_EQ(sceCdSearchFile(&f, "\\FILEDATA.BIN;1"), 1);
    EXPECT_EQ(f.size, 3u * 2048);
    std::vector<unsigned char> buf(2 * 2048, 0xEE);
    ASSERT_EQ(sceCdRead(f.lsn + 1, 2, buf.data(), nullptr), 1);
    // With argument 1 sceCdSync only polls and returns 1 while the read is pending; with 0, as
    // used further down, it waits for the end.
    EXPECT_EQ(sceCdSync(1), 1);
    EXPECT_EQ(sceCdStatus(), SCECdStatRead);
    EXPECT_EQ(buf[0], 0xEE) << "the data arrive later";
    EXPECT_EQ(sceCdRead(f.lsn, 1, buf.data(), nullptr), 0) << "one read at a time";
    GetThreadId();   // any kernel call is a delivery point
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), SCECdErNO);
    Bytes all = Pattern(3 * 2048, 6);
    // The buffer holds sectors 1 and 2 of the file, so the refused second read, which asked for
    // sector 0 into the same buffer, left the pending one alone.
    EXPECT_EQ(Bytes(buf.begin(), buf.end()), Bytes(all.begin() + 2048, all.end()));

    // A scripted error, a latency and a break.
    CdHostQueueReadErrors(SCECdErREAD, 1);
    // The scripted error does not make the command fail: the read is accepted and the error
    // appears through sceCdGetError once it has ended.
    ASSERT_EQ(sceCdRead(f.lsn, 1, buf.data(), nullptr), 1);
    EXPECT_EQ(sceCdSync(0), 0);
    EXPECT_EQ(sceCdGetError(), SCECdErREAD);
    CdHostSetReadLatency(3);
    // Refilled so that data arriving from the broken read would be visible.
    std::fill(buf.begin(), buf.end(), 0xEE);
    ASSERT_EQ(sceCdRead(f.lsn, 1, buf.data(), nullptr), 1);
    uint32_t start = EeVblankCount();
    while (EeVblankCount() - start < 2) EeSpin();
    // Two vertical blanks have passed against a latency of 3, so the read must still be pending
    // when it is broken. The later wait until 6 goes past the time when it would have delivered.
    EXPECT_EQ(sceCdSync(1), 1);
    EXPECT_EQ(sceCdBreak(), 1);
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), SCECdErABRT);
    while (EeVblankCount() - start < 6) EeSpin();
    EXPECT_EQ(buf[0], 0xEE) << "a broken read delivers nothing";
}

TEST_F(Drive, TrayAndScriptedStates) {
    EXPECT_EQ(sceCdDiskReady(1), SCECdComplete);
    EXPECT_EQ(sceCdGetDiskType(), SCECdPS2DVD);
    CdHostSetTrayOpen(true);
    EXPECT_EQ(sceCdStatus(), SCECdStatShellOpen);
    EXPECT_EQ(sceCdDiskReady(1), SCECdNotReady);
    EXPECT_EQ(sceCdGetDiskType(), SCECdNODISC);
    sceCdlFILE f;
    EXPECT_EQ(sceCdSearchFile(&f, "\\FILEDATA.BIN;1"), 0);
    EXPECT_EQ(sceCdSeek(100), 0);
    CdHostSetTrayOpen(false);
    EXPECT_EQ(sceCdSeek(100), 1);
    EXPECT_EQ(sceCdStatus(), SCECdStatPause);

    CdHostForceStatus(SCECdStatSeek, 2);
    // The forced status is used up by the calls that read it: two calls see it, and the third sees
    // the drive's own state, which is still the pause left by the seek.
    EXPECT_EQ(sceCdStatus(), SCECdStatSeek);
    EXPECT_EQ(sceCdStatus(), SCECdStatSeek);
    EXPECT_EQ(sceCdStatus(), SCECdStatPause);
    CdHostForceNotReady(1);
    EXPECT_EQ(sceCdDiskReady(1), SCECdNotReady);
    EXPECT_EQ(sceCdDiskReady(1), SCECdComplete);
    CdHostRefuseCommands(1);
    EXPECT_EQ(sceCdStop(), 0);
    EXPECT_EQ(sceCdStop(), 1);
    EXPECT_EQ(sceCdStatus(), SCECdStatStop);
    // The refused stop is counted along with the accepted one.
    EXPECT_EQ(CdHostCallCount(CD_CALL_STOP), 2);
}

// EXPECT_EXIT runs the block in a child process, so the drive state it changes does not reach the
// other tests. The fifteen starts in the loop must return, and the sixteenth must exit with code
// 3. The pattern wants the halt message directly after the printed line, which rules out an
// earlier halt.
TEST(DriveDeath, NoDiscDirectoryEndsTheRunInsteadOfWaitingForADisc) {
    // Starting the drive without a disc is fine a few times (start-up does it);
    // a system that keeps starting it is waiting for a disc that cannot come.
    EXPECT_EXIT(
        {
            CdHostSetDiscDir("");
            CdHostDriveReset();
            for (int i = 0; i < 15; i++) sceCdInit(SCECdINIT);
            std::fprintf(stderr, "still running\n");
            sceCdInit(SCECdINIT);
        },
        ::testing::ExitedWithCode(3), "still running\nhalt: disc drive: no disc");
}

TEST(DriveLog, KeepsOnlyTheLatestEntries) {
    // A disc that is searched every frame must not grow the log without end.
    CdHostLogClear();
    for (int i = 0; i < 10000; i++) CdHostLogAdd("search " + std::to_string(i));
    // The two bounds leave room for old entries to be dropped in blocks rather than one by one,
    // yet demand that at least 3072 remain after 10000 additions.
    EXPECT_LE(CdHostLog().size(), 4096u);
    EXPECT_GE(CdHostLog().size(), 3072u);
    EXPECT_EQ(CdHostLog().back(), "search 9999");
    // The log is shared by the whole process, so it is emptied again for the tests that follow.
    CdHostLogClear();
}
