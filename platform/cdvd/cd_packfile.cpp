/*
 * Loads the sector records of the packed data file and refuses a disc directory whose table and
 * data do not agree. CdPackLoadTable scans the directory as the disc layer does, finds both files
 * through disc_file, reads the table into memory and checks it record by record. Only a table that
 * passes every check reaches the shared vector that CdPackTable returns. A failed load leaves that
 * vector empty and puts the reason in the error string.
 */
#include "platform/cdvd/cd_packfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cdvd/cd_disc.h"

namespace {

constexpr uint32_t kSector = 2048;

std::vector<uint64_t> loaded;

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters. The caller must have checked that four bytes are there.
uint32_t get32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
uint64_t get64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Finds `leaf` (any case) on the disc the system will see, so that what the
// start-up check accepts is exactly what the disc layer can read; a refusal
// says why the disc does not hold the file.
bool disc_file(const std::string& dir, const std::vector<CdDiscFile>& files, bool complete, const char* leaf,
               const char* what, std::string& host_path, std::string& error) {
    // Names in the scan start with a backslash and are compared in upper case: "filedata.bin" is
    // looked up as "\FILEDATA.BIN".
    std::string key = "\\" + upper(leaf);
    for (const CdDiscFile& f : files) {
        if (f.name != key) continue;
        // Opened only to prove that the file can be read, then closed again. O_NOFOLLOW makes the
        // open fail if the name has become a symbolic link since the scan.
        int fd = open(f.host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = std::string("cannot read the ") + what + " '" + f.host_path + "': " + std::strerror(errno);
            return false;
        }
        close(fd);
        host_path = f.host_path;
        return true;
    }
    // Not on the disc: look at what the directory holds under that name.
    std::string path = dir + "/" + leaf;
    // The search ignores case so that the message shows the name as the directory spells it.
    // Without a match the path keeps the plain leaf name.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (upper(e->d_name) == upper(leaf)) {
                path = dir + "/" + e->d_name;
                break;
            }
        closedir(d);
    }
    struct stat st;
    // lstat looks at a link itself; stat would follow it and the symbolic link case below could
    // not be told apart.
    if (lstat(path.c_str(), &st) != 0) {
        error = std::string("the ") + what + " '" + path + "' is missing";
    } else if (S_ISLNK(st.st_mode)) {
        error = std::string("the ") + what + " '" + path +
                "' is a symbolic link: the disc shows regular files only";
    } else if (!S_ISREG(st.st_mode)) {
        error = std::string("the ") + what + " '" + path + "' is not a regular file";
    } else if (!complete) {
        error = std::string("the ") + what + " '" + path + "' lies past the first " +
                std::to_string(CD_DISC_MAX_FILES) + " files of the disc directory, which is all a disc shows";
    } else {
        error = std::string("the ") + what + " '" + path + "' is not on the disc";
    }
    return false;
}

}  // namespace

// The added data_id / 7 skips the multiples of 8: id 6 gives 6 + 1 + 0 = 7, and id 7 gives 7 + 1 +
// 1 = 9.
uint32_t CdPackNumber(int data_id) { return static_cast<uint32_t>(data_id + 1 + data_id / 7); }

// Values too wide for their field lose their high bits without an error, so callers must keep them
// in range. Number 9, sector 2 and size 3 give 0x30000020009.
uint64_t CdPackRecord(uint32_t number, uint32_t sector, uint32_t size) {
    return (uint64_t{number} & 0xFFFF) | (uint64_t{sector & 0xFFFFFF} << 16) | (uint64_t{size & 0xFFFFFF} << 40);
}

bool CdPackLoadTable(const std::string& dir, std::string& error) {
    // Cleared before the first check, so no early return can leave the records of an earlier
    // directory in use.
    loaded.clear();
    struct stat dst;
    if (stat(dir.c_str(), &dst) != 0) {
        error = "disc directory '" + dir + "': " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(dst.st_mode)) {
        error = "disc directory '" + dir + "' is not a directory";
        return false;
    }
    std::vector<CdDiscFile> files;
    bool complete = CdDiscScan(dir, files);
    std::string table_path, data_path;
    if (!disc_file(dir, files, complete, CD_PACK_DATA_NAME, "packed data file", data_path, error) ||
        !disc_file(dir, files, complete, CD_PACK_TABLE_NAME, "file table", table_path, error))
        return false;
    // Read with the system calls into one buffer of the file's length: a
    // stream would allocate its own buffer and grow the copy chunk by chunk.
    // A table longer than the longest valid one is refused alike however
    // much of it is read, so no more than one byte past that is.
    const int fd = open(table_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat tst;
    if (fd < 0 || fstat(fd, &tst) != 0) {
        error = "cannot read the file table '" + table_path + "': " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    const size_t limit = sizeof(CdPackTableHeader) + 8 * static_cast<size_t>(CD_PACK_MAX_FILES);
    // The limit is 16 + 8 * 2343 = 18760 bytes, so at most 18761 are allocated and read however
    // large the file is.
    std::vector<unsigned char> bytes(std::min(static_cast<size_t>(tst.st_size), limit + 1));
    size_t got = 0;
    // read may deliver less than asked, so the loop goes on until the buffer is full. An end of
    // file or a real error just stops it; the length checks below then judge what arrived.
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(got);
    auto damaged = [&](const std::string& why) {
        error = "file table '" + table_path + "' is damaged: " + why;
        return false;
    };
    // The length is tested first, so that the magic and the header words are read only from bytes
    // that exist.
    if (bytes.size() < sizeof(CdPackTableHeader) || std::memcmp(bytes.data(), CD_PACK_MAGIC, 4) != 0)
        return damaged("no table header");
    uint32_t count = get32(&bytes[4]);
    uint32_t total = get32(&bytes[8]);
    if (count > static_cast<uint32_t>(CD_PACK_MAX_FILES)) return damaged(std::to_string(count) + " records");
    // An exact match is required, which also keeps the 8-byte reads in the loop below inside the
    // buffer.
    if (bytes.size() != sizeof(CdPackTableHeader) + 8 * static_cast<size_t>(count))
        return damaged("its length does not fit its record count");
    std::vector<uint64_t> records(count);
    // Sector at which the next record must start. Sizes 3, 0 and 2 need starts 0, 3 and 3 and
    // leave 5, which must equal the header's total; an empty file is valid and takes no room.
    uint64_t sector = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint64_t r = get64(&bytes[sizeof(CdPackTableHeader) + 8 * i]);
        uint32_t number = static_cast<uint32_t>(r & 0xFFFF);
        uint64_t first = (r >> 16) & 0xFFFFFF;
        uint64_t size = r >> 40;
        if (number != CdPackNumber(static_cast<int>(i)))
            return damaged("record " + std::to_string(i) + " has file number " + std::to_string(number));
        if (first != sector)
            return damaged("record " + std::to_string(i) + " does not start where the one before it ends");
        sector += size;
        records[i] = r;
    }
    if (sector != total) return damaged("its records do not add up to its sector count");
    struct stat st;
    if (stat(data_path.c_str(), &st) != 0) {
        error = "cannot read the packed data file '" + data_path + "': " + std::strerror(errno);
        return false;
    }
    // Rounds up, as a last sector that is partly filled still counts: 4096 bytes are 2 sectors,
    // 4097 are 3.
    uint64_t have = (static_cast<uint64_t>(st.st_size) + kSector - 1) / kSector;
    if (have != sector) {
        error = "file table '" + table_path + "' does not match '" + data_path + "': its files take " +
                std::to_string(sector) + " sectors, the packed data file has " + std::to_string(have);
        return false;
    }
    loaded = std::move(records);
    return true;
}

// The reference stays valid across loads, but pointers to its elements do not survive the next
// load.
const std::vector<uint64_t>& CdPackTable() { return loaded; }

void CdPackClearTable() { loaded.clear(); }
