// Memory-card directories: a card's index file and the names of its entries
// come from the user's host directory; every card operation runs over them.
//
// Input: the index text up to the first NUL, then lines naming host entries
// to create ("d NAME" a directory, "f NAME" a file; NAME may hold '/'), then
// after a second NUL the card paths each operation is given, one a line.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_card.h"
#include "platform/mc/mc_host_dirs.h"

namespace {

// Every operation walks host directories, so an input holds few: six reach
// every path the card layer takes between two entries.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line) && out.size() < 6) out.push_back(line);
    return out;
}

// Host entries are made only inside the scratch card: names that would leave
// it are skipped, as a user cannot reach outside their own directory either.
bool Inside(const std::string& name) {
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos && name.size() < 200;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzClearScratchDir();
    const std::string card = FuzzScratchDir();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut1 = text.find('\0');
    const std::string index = text.substr(0, cut1);
    const size_t cut2 = cut1 == std::string::npos ? cut1 : text.find('\0', cut1 + 1);
    const std::string entries = cut1 == std::string::npos ? "" : text.substr(cut1 + 1, cut2 - cut1 - 1);
    const std::string paths = cut2 == std::string::npos ? "" : text.substr(cut2 + 1);

    FuzzWriteFile(card + "/.mccard", reinterpret_cast<const uint8_t*>(index.data()), index.size());
    std::error_code ec;
    for (const std::string& line : Lines(entries)) {
        if (line.size() < 3 || !Inside(line.substr(2))) continue;
        const std::string host = card + "/" + line.substr(2);
        if (line[0] == 'd') {
            std::filesystem::create_directories(host, ec);
        } else if (line[0] == 'f') {
            std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
            FuzzWriteFile(host, data, size < 300 ? size : 300);
        }
    }

    McCardReset();
    McHostSetSlotDir(0, card);
    (void)McCardProbeSlot(0);
    (void)McCardFree(0);
    std::vector<std::string> ops = Lines(paths);
    if (ops.empty()) ops.push_back("*");
    sceMcTblGetDir table[8];
    for (size_t i = 0; i < ops.size(); i++) {
        const std::string& p = ops[i];
        const std::string& q = ops[(i + 1) % ops.size()];
        McCardGetDir(0, p, 0, 8, table);
        McCardGetDir(0, p + "/*", 1, 8, table);
        McCardEntSpace(0, p);
        const int fd = McCardOpen(0, p, MC_RDONLY);
        if (fd >= 0) {
            char buf[64];
            McCardRead(fd, buf, sizeof buf, false);
            McCardSeek(fd, 0, 2);
            McCardClose(fd);
        }
        std::memset(&table[0], 0, sizeof table[0]);
        McCardSetInfo(0, p, table[0], 7);
        McCardMkdir(0, p);
        const size_t slash = q.find_last_of('/');
        McCardRename(0, p, slash == std::string::npos ? q : q.substr(slash + 1));
        McCardDelete(0, p);
    }
    McCardCleanTemps(0);
    McCardReset();
    McHostSetSlotDir(0, "");
    return 0;
}
