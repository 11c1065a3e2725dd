// Memory-card journals: a run that ended part way through a card operation
// leaves its journal file in the user's card directory, and the next look at
// the card undoes the operation from it.
//
// Input: the journal text up to the first NUL, then lines naming host
// entries to create ("d NAME" a directory, "f NAME" a file; NAME may hold
// '/', and names such as ".mco.NAME" and ".mccard.old" are the versions a
// journal keeps). The card's first look then runs the undo; a card whose
// journal is undone is looked at again, as the next run would.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_card.h"
#include "platform/mc/mc_card_journal.h"
#include "platform/mc/mc_host_dirs.h"

namespace {

// An undo walks the entries the journal names: a few reach every path.
constexpr int MAX_ENTRIES = 8;

bool Inside(std::string_view name) {
    return !name.empty() && name[0] != '/' && name.find("..") == std::string_view::npos && name.size() < 200;
}

void MakeDirs(const std::string& path, size_t from, bool last) {
    for (size_t at = path.find('/', from + 1); at != std::string::npos; at = path.find('/', at + 1))
        if (at > from + 1) mkdir(path.substr(0, at).c_str(), 0777);
    if (last) mkdir(path.c_str(), 0777);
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
    const size_t cut = text.find('\0');
    const std::string_view journal = text.substr(0, cut);
    const std::string_view entries = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);

    FuzzWriteFile(card + "/.mcjournal", reinterpret_cast<const uint8_t*>(journal.data()), journal.size());
    size_t at = 0;
    for (int n = 0; n < MAX_ENTRIES && at < entries.size(); n++) {
        size_t end = entries.find('\n', at);
        if (end == std::string_view::npos) end = entries.size();
        const std::string_view line = entries.substr(at, end - at);
        at = end + 1;
        if (line.size() < 3 || !Inside(line.substr(2))) continue;
        const std::string host = card + "/" + std::string(line.substr(2));
        if (line[0] == 'd') {
            MakeDirs(host, card.size(), true);
        } else if (line[0] == 'f') {
            MakeDirs(host, card.size(), false);
            FuzzWriteFile(host, data, size < 64 ? size : 64);
        }
    }

    const int root = open(card.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
        McJournalRecover(root);
        close(root);
    }
    // The layer's own first look, and a listing of what it left.
    McCardReset();
    McHostSetSlotDir(0, card);
    (void)McCardProbeSlot(0);
    sceMcTblGetDir table[8];
    McCardGetDir(0, "*", 0, 8, table);
    McCardReset();
    McHostSetSlotDir(0, "");
    return 0;
}
