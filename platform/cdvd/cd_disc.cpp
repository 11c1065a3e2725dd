/*
 * Presents a host directory as a read-only disc: a scan gives each regular file a name and a run
 * of sectors, and the one mounted table then answers lookups by name and reads by sector number.
 * Both searches are binary and lean on the same order, since extents are handed out along the
 * sorted names and so ascend with them. File pointers handed out point into that table and hold
 * only until the next mount or unmount.
 */
#include "platform/cdvd/cd_disc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/cdvd/cd_host_dirs.h"

namespace {

struct Disc {
    bool mounted = false;
    std::string dir;
    std::vector<CdDiscFile> files;   // sorted by name, extents ascending
    uint32_t end_lsn = CD_DISC_FIRST_LSN;
};

Disc disc;

// Rounds up to whole sectors: 0 bytes take none, 2048 take 1 and 2049 take 2.
uint32_t sectors_of(uint64_t size) { return static_cast<uint32_t>((size + CD_SECTOR_SIZE - 1) / CD_SECTOR_SIZE); }

std::string upper(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Walks depth first, with the disc directory itself at depth 0. A directory that cannot be opened
// adds nothing, and the walk goes on with its siblings.
void scan(const std::string& host_dir, const std::string& disc_dir, int depth, std::vector<CdDiscFile>& out,
          bool& full) {
    if (depth > CD_DISC_MAX_DEPTH) return;
    DIR* d = opendir(host_dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    closedir(d);
    // readdir gives no fixed order. Sorting makes the files kept under the limit, and the one kept
    // of two names differing in case, the same on every host.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        if (static_cast<int>(out.size()) >= CD_DISC_MAX_FILES) {
            full = true;
            return;
        }
        std::string host = host_dir + "/" + n;
        std::string name = disc_dir + "\\" + upper(n);
        if (static_cast<int>(name.size()) > CD_DISC_NAME_MAX) continue;
        struct stat st;
        // lstat does not follow links, so a link is neither a directory nor a regular file here
        // and is dropped.
        if (lstat(host.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) scan(host, name, depth + 1, out, full);
        else if (S_ISREG(st.st_mode)) out.push_back(CdDiscFile{name, host, 0, static_cast<uint64_t>(st.st_size)});
    }
}

// "\\a/b.bin;1" -> "\A\B.BIN"; false for names with empty, "." or ".." parts
// (a disc has no such entries) or names that are too long.
bool canonical(const char* name, std::string& out) {
    out.clear();
    std::string part;
    // Ends the current part. An empty part adds nothing, which is how repeated separators come to
    // count once.
    auto flush = [&]() {
        if (part.empty()) return true;
        if (part == "." || part == "..") return false;
        out += '\\';
        out += upper(part);
        part.clear();
        return true;
    };
    const char* p = name;
    for (; *p && *p != ';'; ++p) {
        if (*p == '\\' || *p == '/') {
            if (!flush()) return false;
        } else {
            part += *p;
        }
        // Tested on every character, so an overlong name is given up early instead of being copied
        // whole.
        if (out.size() + part.size() > static_cast<size_t>(CD_DISC_NAME_MAX)) return false;
    }
    if (!flush()) return false;
    if (*p == ';')
        for (++p; *p; ++p)
            if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    return !out.empty();
}

const CdDiscFile* file_at_lsn(uint32_t lsn) {
    // upper_bound finds the first file starting after lsn, so the file holding it lies before
    // that. With a 3000-byte file at 512 and the next at 514, sector 513 finds the second, steps
    // back once and matches, as 513 < 512 + 2.
    auto it = std::upper_bound(disc.files.begin(), disc.files.end(), lsn,
                               [](uint32_t l, const CdDiscFile& f) { return l < f.lsn; });
    // Files of size 0 share their sector with the next file; walk back past them.
    while (it != disc.files.begin()) {
        --it;
        if (lsn < it->lsn + sectors_of(it->size)) return &*it;
        if (sectors_of(it->size) != 0) break;
    }
    return nullptr;
}

}  // namespace

bool CdDiscScan(const std::string& dir, std::vector<CdDiscFile>& files) {
    files.clear();
    bool full = false;
    scan(dir, "", 0, files, full);
    // Each directory was sorted by its host names, which is not the disc order: "C" comes before
    // "b" on the host but after "B" here. The sort is stable so that, of equal names, the first
    // one scanned stays first.
    std::stable_sort(files.begin(), files.end(),
                     [](const CdDiscFile& a, const CdDiscFile& b) { return a.name < b.name; });
    // Two host files whose names differ only in case would be one disc name: the first stays.
    files.erase(std::unique(files.begin(), files.end(),
                            [](const CdDiscFile& a, const CdDiscFile& b) { return a.name == b.name; }),
                files.end());
    uint32_t lsn = CD_DISC_FIRST_LSN;
    for (CdDiscFile& f : files) {
        f.lsn = lsn;
        lsn += sectors_of(f.size);
    }
    return !full;
}

// The old disc goes first, so a failed mount leaves none mounted. A scan stopped by the file limit
// still mounts what it found.
bool CdDiscMount(const std::string& dir) {
    CdDiscUnmount();
    if (dir.empty()) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::vector<CdDiscFile> files;
    CdDiscScan(dir, files);
    disc.end_lsn = files.empty() ? CD_DISC_FIRST_LSN : files.back().lsn + sectors_of(files.back().size);
    disc.files = std::move(files);
    disc.dir = dir;
    disc.mounted = true;
    return true;
}

void CdDiscUnmount() { disc = Disc{}; }

bool CdDiscMounted() { return disc.mounted; }

// Compares only the directory's name, so files changed on the host under the same directory are
// not scanned again.
void CdDiscRefresh() {
    const std::string& dir = CdHostDiscDir();
    if (!disc.mounted || disc.dir != dir) CdDiscMount(dir);
}

const CdDiscFile* CdDiscFind(const char* name) {
    if (!name || !disc.mounted) return nullptr;
    std::string key;
    if (!canonical(name, key)) return nullptr;
    auto it = std::lower_bound(disc.files.begin(), disc.files.end(), key,
                               [](const CdDiscFile& f, const std::string& k) { return f.name < k; });
    return it != disc.files.end() && it->name == key ? &*it : nullptr;
}

int CdDiscFileCount() { return static_cast<int>(disc.files.size()); }

const CdDiscFile* CdDiscFileAt(int i) {
    return i >= 0 && i < CdDiscFileCount() ? &disc.files[static_cast<size_t>(i)] : nullptr;
}

uint32_t CdDiscEndLsn() { return disc.end_lsn; }

// The whole buffer is zeroed first, so gaps between files and the ends of last sectors need no
// handling of their own.
bool CdDiscRead(uint32_t lsn, uint32_t count, void* buf) {
    if (count == 0) return true;
    unsigned char* out = static_cast<unsigned char*>(buf);
    std::memset(out, 0, static_cast<size_t>(count) * CD_SECTOR_SIZE);
    const uint32_t first = lsn;
    const uint32_t end = lsn + count;
    while (lsn < end) {
        const CdDiscFile* f = file_at_lsn(lsn);
        if (!f) {
            ++lsn;
            continue;
        }
        uint32_t run = std::min(end, f->lsn + sectors_of(f->size)) - lsn;
        uint64_t from = static_cast<uint64_t>(lsn - f->lsn) * CD_SECTOR_SIZE;
        // For a 3000-byte file, its second sector starts at byte 2048 and has min(2048, 952) = 952
        // bytes to read.
        uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(run) * CD_SECTOR_SIZE, f->size - from);
        int fd = open(f->host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        unsigned char* dst = out + static_cast<size_t>(lsn - first) * CD_SECTOR_SIZE;
        uint64_t done = 0;
        while (done < want) {
            ssize_t n = pread(fd, dst + done, want - done, static_cast<off_t>(from + done));
            if (n <= 0) break;
            done += static_cast<uint64_t>(n);
        }
        close(fd);
        lsn += run;
    }
    return true;
}
