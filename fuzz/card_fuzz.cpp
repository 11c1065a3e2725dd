// Memory-card directories: a card's index file and the names of its entries
// come from the user's host directory; every card operation runs over them.
//
// Input: the index text up to the first NUL, then lines naming host entries
// to create ("d NAME" a directory, "f NAME" a file; NAME may hold '/'), then
// after a second NUL one operation a line: an operation letter, then the card
// path it is given. The input picks the operations and their order, so the
// work of an input follows its length and the fuzzer explores sequences.
//   l  list the path           L  list "path/*" from its second entry
//   s  entry space             o  open for reading, read, seek to the end, close
//   w  open for writing (create), write, close
//   W  the same, left open to the end of the input (an open write the other
//      operations see)
//   i  set times and attributes    m  make the directory
//   r  rename: "PATH\tNAME" to NAME, a path alone to the next line's last name
//   d  delete
//   f  free space              p  probe the slot    c  remove staged copies
// Any other byte picks one of these, so every line costs one operation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_card.h"
#include "platform/mc/mc_host_dirs.h"

namespace {

// Every operation walks host directories, so an input holds few entries: six
// reach every path the card layer takes between two entries.
constexpr int MAX_ENTRIES = 6;
// Eight operations on each of six paths: what the fixed sequence reached.
constexpr int MAX_OPS = 48;

// The next line of `text` from `at` (moved past it); false at the end.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

// Host entries are made only inside the scratch card: names that would leave
// it are skipped, as a user cannot reach outside their own directory either.
bool Inside(std::string_view name) {
    return !name.empty() && name[0] != '/' && name.find("..") == std::string_view::npos && name.size() < 200;
}

// Makes every directory of `path` below the card directory (whose name
// takes the first `from` characters), the last name included when `last` is
// set.
void MakeDirs(const std::string& path, size_t from, bool last) {
    for (size_t at = path.find('/', from + 1); at != std::string::npos; at = path.find('/', at + 1))
        if (at > from + 1) mkdir(path.substr(0, at).c_str(), 0777);
    if (last) mkdir(path.c_str(), 0777);
}

std::string_view LastName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void RunOp(char op, const std::string& p, std::string_view next, const uint8_t* data, size_t size) {
    sceMcTblGetDir table[8];
    switch (op) {
    case 'l':
        McCardGetDir(0, p, 0, 8, table);
        break;
    case 'L':
        McCardGetDir(0, p + "/*", 1, 8, table);
        break;
    case 's':
        McCardEntSpace(0, p);
        break;
    case 'o': {
        const int fd = McCardOpen(0, p, MC_RDONLY);
        if (fd >= 0) {
            char buf[64];
            McCardRead(fd, buf, sizeof buf, false);
            McCardSeek(fd, 0, 2);
            McCardClose(fd);
        }
        break;
    }
    case 'w':
    case 'W': {
        const int fd = McCardOpen(0, p, MC_WRONLY | MC_CREAT);
        if (fd >= 0) {
            McCardWrite(fd, data, static_cast<int>(size < 1500 ? size : 1500), false);
            if (op == 'w') McCardClose(fd);
        }
        break;
    }
    case 'i':
        std::memset(&table[0], 0, sizeof table[0]);
        McCardSetInfo(0, p, table[0], 7);
        break;
    case 'm':
        McCardMkdir(0, p);
        break;
    case 'r': {
        const size_t tab = p.find('\t');
        if (tab != std::string::npos)
            McCardRename(0, p.substr(0, tab), p.substr(tab + 1));
        else
            McCardRename(0, p, std::string(LastName(next)));
        break;
    }
    case 'd':
        McCardDelete(0, p);
        break;
    case 'f':
        (void)McCardFree(0);
        break;
    case 'p':
        (void)McCardProbeSlot(0);
        break;
    case 'c':
        McCardCleanTemps(0);
        break;
    default: {
        constexpr std::string_view single = "lLsowWimrdfpc";
        RunOp(single[static_cast<unsigned char>(op) % single.size()], p, next, data, size);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzClearScratchDir();
    const std::string& card = FuzzScratchDir();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t cut1 = text.find('\0');
    const std::string_view index = text.substr(0, cut1);
    const size_t cut2 = cut1 == std::string_view::npos ? cut1 : text.find('\0', cut1 + 1);
    const std::string_view entries =
        cut1 == std::string_view::npos ? std::string_view() : text.substr(cut1 + 1, cut2 - cut1 - 1);
    const std::string_view ops = cut2 == std::string_view::npos ? std::string_view() : text.substr(cut2 + 1);

    FuzzWriteFile(card + "/.mccard", reinterpret_cast<const uint8_t*>(index.data()), index.size());
    std::string_view line;
    size_t at = 0;
    for (int n = 0; n < MAX_ENTRIES && NextLine(entries, at, line); n++) {
        if (line.size() < 3 || !Inside(line.substr(2))) continue;
        const std::string host = card + "/" + std::string(line.substr(2));
        if (line[0] == 'd') {
            MakeDirs(host, card.size(), true);
        } else if (line[0] == 'f') {
            MakeDirs(host, card.size(), false);
            FuzzWriteFile(host, data, size < 300 ? size : 300);
        }
    }

    McCardReset();
    McHostSetSlotDir(0, card);
    // The lines are read ahead by one: a rename takes the next line's name
    // (the first line's after the last).
    std::string_view first, cur;
    at = 0;
    if (!NextLine(ops, at, first)) first = "l*";
    cur = first;
    for (int n = 0; n < MAX_OPS; n++) {
        std::string_view next;
        const bool more = n + 1 < MAX_OPS && NextLine(ops, at, next);
        if (!more) next = first;
        if (!cur.empty()) RunOp(cur[0], std::string(cur.substr(1)), next.empty() ? next : next.substr(1), data, size);
        if (!more) break;
        cur = next;
    }
    McCardReset();
    McHostSetSlotDir(0, "");
    return 0;
}
