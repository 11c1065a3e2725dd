// What the card layer keeps of the cards in the slots, shared by its files
// (mc_card, and the room count in mc_card_room): the card's entries as the
// layer read them, its index, its open files and its running operation.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/mc/libmc.h"
#include "platform/mc/mc_card_journal.h"

namespace mc_card_state {

constexpr int64_t CLUSTER = 1024;
constexpr int DEFAULT_CAPACITY = 8000;
constexpr int MAX_FILES = 8;
constexpr int MAX_DEPTH = 32;
constexpr const char* ROOT_KEY = ".";    // index key of the root directory

enum Kind { K_NONE, K_FILE, K_DIR, K_OTHER };

struct Child {
    std::string name;
    Kind kind;
    int64_t size;
};

struct IndexEntry {
    std::string path;   // "DIR" or "DIR/FILE"; ROOT_KEY for the root
    unsigned short attr;
    sceMcStDateTime create;
    sceMcStDateTime modify;
};

struct Index {
    std::vector<IndexEntry> e;
    int find(const std::string& path) const {
        for (size_t i = 0; i < e.size(); i++)
            if (e[i].path == path) return static_cast<int>(i);
        return -1;
    }
    // The entry of `name` in the card directory `dir` ("" the root), found
    // without building its path: listings look up every name they hold.
    int find(const std::string& dir, const std::string& name) const {
        if (dir.empty()) return find(name);
        const size_t n = dir.size() + 1 + name.size();
        for (size_t i = 0; i < e.size(); i++) {
            const std::string& p = e[i].path;
            if (p.size() == n && p[dir.size()] == '/' && p.compare(0, dir.size(), dir) == 0 &&
                p.compare(dir.size() + 1, name.size(), name) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
};

struct File {
    bool used = false;
    bool dead = false;      // the card went away; only a close is left to do
    int slot = 0;
    std::string path;       // card path, "DIR/FILE"
    std::string dir;        // its directory, "DIR" ("" for the root)
    std::string leaf;
    std::string temp;       // staged copy beside the file (writes only)
    int mode = 0;
    int fd = -1;            // the file (reads) or its staged copy (writes)
    int dirfd = -1;         // directory the staged copy replaces the file in
    bool write = false;
    bool is_new = false;
    int64_t committed = 0;  // size on the card when opened
    int64_t staged = 0;     // size the close will leave
    int64_t pos = 0;
    int failed = 0;         // a write the host could not complete: its result
};

struct CardWork {
    int capacity[2] = {DEFAULT_CAPACITY, DEFAULT_CAPACITY};
    File files[MAX_FILES];
};

// What a directory holds for the card: its card entries (plain files and
// directories with card names, by name), this layer's own leftover files
// (staged copies, the index being written), and whether card names are taken
// by host objects that are no card entries (so a name missing from `kids` is
// not known to be free).
struct Listing {
    std::vector<Child> kids;
    std::vector<std::string> own;
    bool other = false;
};

struct Usage {
    std::map<std::string, int64_t> entries;   // per directory, "." and ".." included
    int64_t file_clusters = 0;
};

// What a watch descriptor watches: a card directory (`name` empty) or the
// file `name` in one.
struct Watched {
    std::string dir;
    std::string name;
};

// Between two operations the layer keeps what it read of a slot's card: the
// slot directory and the card directories it opened, the parsed index, each
// directory's card entries and the space the entries take. It changes the
// card through itself, so it updates or drops what it keeps at each change;
// what the host changes is reported by the change watch and read again at
// the next information request (McCardRefresh). A card that may have changed
// otherwise is read again whole: a new run, McCardReset, a card seen anew
// (McCardCleanTemps), a card that left (McCardDropFiles), another slot
// directory or another directory at its path (McCardProbeSlot, which the
// library runs before every request).
struct Known {
    std::string dir;    // slot directory `root` was opened from
    int root = -1;
    uint64_t dev = 0, ino = 0;
    std::map<std::string, int> dirs;                  // card directory -> handle
    std::map<std::string, Listing> lists;             // card directory -> what it holds
    bool index_known = false;
    bool index_found = false;                         // the card holds an index file it could read
    bool index_unreadable = false;                    // or one it may not read: no change is made
    std::string text;                                 // its bytes, as read or written
    Index ix;
    bool usage_known = false;
    Usage usage;                                      // entries only; open writes are added per call
    // Change watch (inotify): every card directory a handle is kept of and
    // every file of a kept listing and the index, each watched before it is
    // read, so that no later change goes unreported; a file's own watch sees
    // writes through any of its names. It is kept from the first
    // information request on: requests made without them have nothing to
    // keep across operations.
    bool watching = false;
    int watch = -1;
    std::map<int, Watched> watched;                   // watch descriptor -> what it watches
    bool unwatched = false;                           // something could not be watched
    // Card directories a write was opened in since the last information
    // request: the save being written there had its room checked.
    std::set<std::string> rewriting;
    McJournal journal;            // the running operation's undo
    bool recover_pending = false;   // a journal is left that could not be undone yet: no change is made
};

extern CardWork w;
extern Known known[2];

// Defined in mc_card.cpp.
// The card directory `rel` ("" the root), never through a link; -1 with
// `err` set when it cannot be opened.
int dir_fd(Known& k, const std::string& rel, int* err);
// The card entries of directory `rel` (handle `fd`), as kept.
const std::vector<Child>& listing(Known& k, const std::string& rel, int fd);
Index& index_of(Known& k);
bool open_write(const File& f, int slot);

}  // namespace mc_card_state
