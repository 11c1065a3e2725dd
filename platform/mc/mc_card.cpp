#include "platform/mc/mc_card.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/cdvd/cd_clock.h"
#include "platform/mc/mc_card_host.h"
#include "platform/mc/mc_card_journal.h"
#include "platform/mc/mc_card_names.h"
#include "platform/mc/mc_card_room.h"
#include "platform/mc/mc_card_state.h"
#include "platform/mc/mc_host_dirs.h"

namespace mc_card_state {

CardWork w;
Known known[2];

}  // namespace mc_card_state

namespace {

using namespace mc_card_names;
using namespace mc_card_state;

constexpr const char* INDEX_MAGIC = "mccard 1";

constexpr unsigned short ATTR_FILE_DEFAULT = MC_ATTR_EXISTS | MC_ATTR_FILE | MC_ATTR_READ | MC_ATTR_WRITE | MC_ATTR_EXEC;
constexpr unsigned short ATTR_DIR_DEFAULT = MC_ATTR_EXISTS | MC_ATTR_SUBDIR | MC_ATTR_READ | MC_ATTR_WRITE | MC_ATTR_EXEC;

// A descriptor of the host: closed when it goes out of scope.
class HostFd {
public:
    explicit HostFd(int fd = -1) : fd_(fd) {}
    ~HostFd() {
        if (fd_ >= 0) close(fd_);
    }
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// ---- Host directories ----------------------------------------------------------------

int host_fault(int err) { return McCardHostFault(err); }

// A rename is kept through a power loss only once the directories that hold
// the names are written back.
bool rename_synced(int from_dir, const char* from, int to_dir, const char* to) {
    if (renameat(from_dir, from, to_dir, to) != 0) return false;
    bool ok = fsync(to_dir) == 0;
    if (from_dir != to_dir) ok = fsync(from_dir) == 0 && ok;
    return ok;
}

// A name the host cannot look at is taken for something that is no card
// entry, never for a free name: an operation then refuses it rather than
// making the file anew over one that is there.
Kind kind_at(int dirfd, const std::string& name, int64_t* size = nullptr) {
    struct stat st;
    if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return K_OTHER;
        if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? K_NONE : K_OTHER;
    }
    if (S_ISREG(st.st_mode)) {
        if (size) *size = st.st_size;
        return K_FILE;
    }
    return S_ISDIR(st.st_mode) ? K_DIR : K_OTHER;
}

using HostName = McCardHostName;

std::vector<HostName> host_names(int dirfd) {
    std::vector<HostName> out;
    McCardHostNames(dirfd, out);
    return out;
}

// The kind of a listed name: a directory or another object needs no status
// call where the listing tells; a plain file needs one only for its size.
Kind host_kind(int dirfd, const HostName& e, int64_t* size = nullptr) {
    switch (e.type) {
    case DT_DIR:
        return K_DIR;
    case DT_REG:
        if (!size) return K_FILE;
        break;
    case DT_UNKNOWN:
        break;
    default:
        return K_OTHER;
    }
    return kind_at(dirfd, e.name, size);
}

bool own_file_name(const std::string& s) { return s != INDEX_NAME && reserved_name(s); }

// `watch(name)` is called for each plain file before its size is read.
template <class Watch>
Listing host_listing(int dirfd, Watch&& watch) {
    Listing out;
    for (const HostName& e : host_names(dirfd)) {
        if (!valid_name(e.name, false)) {
            // Kept directories of a format are the layer's too.
            if (own_file_name(e.name) && (e.type == DT_REG || e.type == DT_UNKNOWN || e.type == DT_DIR))
                out.own.push_back(e.name);
            continue;
        }
        if (e.type == DT_REG || e.type == DT_UNKNOWN) watch(e.name);
        int64_t size = 0;
        Kind k = host_kind(dirfd, e, &size);
        if (k == K_FILE || k == K_DIR)
            out.kids.push_back({e.name, k, k == K_FILE ? size : 0});
        else if (k == K_OTHER)
            out.other = true;
    }
    return out;
}

// The entry `name` of a listing's entries (kept in name order), or null.
Child* find_child(std::vector<Child>& kids, const std::string& name) {
    auto it = std::lower_bound(kids.begin(), kids.end(), name,
                               [](const Child& c, const std::string& n) { return c.name < n; });
    return it != kids.end() && it->name == name ? &*it : nullptr;
}

// ---- Index ----------------------------------------------------------------------------

// Lines that are not entries, entries of refused paths and repeated paths
// (the first one counts) are skipped.
void index_parse(const std::string& text, Index& ix) {
    ix.e.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        unsigned a, y1, mo1, d1, h1, mi1, s1, y2, mo2, d2, h2, mi2, s2;
        int n = 0;
        if (std::sscanf(line.c_str(), "e %x %u-%u-%u %u:%u:%u %u-%u-%u %u:%u:%u %n", &a, &y1, &mo1, &d1, &h1, &mi1, &s1,
                        &y2, &mo2, &d2, &h2, &mi2, &s2, &n) != 13 ||
            n <= 0)
            continue;
        std::string path = line.substr(static_cast<size_t>(n));
        std::vector<std::string> names;
        if (path != ROOT_KEY && (!split_path(path, names, false) || names.empty() || join(names, names.size()) != path))
            continue;
        IndexEntry e;
        e.path = path;
        e.attr = static_cast<unsigned short>(a);
        e.create = {0, static_cast<unsigned char>(s1), static_cast<unsigned char>(mi1), static_cast<unsigned char>(h1),
                    static_cast<unsigned char>(d1), static_cast<unsigned char>(mo1), static_cast<unsigned short>(y1)};
        e.modify = {0, static_cast<unsigned char>(s2), static_cast<unsigned char>(mi2), static_cast<unsigned char>(h2),
                    static_cast<unsigned char>(d2), static_cast<unsigned char>(mo2), static_cast<unsigned short>(y2)};
        if (ix.find(path) < 0) ix.e.push_back(e);
    }
}

// What reading the index found. An index the host will not let this account
// read is still there: the card is formatted but cannot be read whole.
enum IndexState { IX_ABSENT, IX_READ, IX_UNREADABLE };

// `watch(fd)` is called with the index's descriptor before it is read.
template <class Watch>
IndexState index_read(int root, Index& ix, std::string& text, Watch&& watch) {
    ix.e.clear();
    text.clear();
    HostFd fd(openat(root, INDEX_NAME, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // A link in its place is no index of the card's.
    if (!fd.ok()) return errno == ELOOP || McCardAbsent(root, INDEX_NAME) ? IX_ABSENT : IX_UNREADABLE;
    watch(fd.get());
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Something that cannot be read as a file (a directory) is no index.
        if (n < 0) {
            text.clear();
            return errno == EISDIR ? IX_ABSENT : IX_UNREADABLE;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    index_parse(text, ix);
    return IX_READ;
}

bool write_all(int fd, const void* data, size_t size) { return McCardWriteAll(fd, data, size); }

// Formatted in place into one string: the index is rewritten with every
// change, and a line built of temporaries costs a dozen allocations.
std::string index_text(const Index& ix) {
    std::string text = std::string(INDEX_MAGIC) + "\n";
    for (const IndexEntry& e : ix.e) {
        char head[96];
        const sceMcStDateTime& c = e.create;
        const sceMcStDateTime& m = e.modify;
        const int n = std::snprintf(head, sizeof head,
                                    "e %04x %04u-%02u-%02u %02u:%02u:%02u %04u-%02u-%02u %02u:%02u:%02u ", e.attr,
                                    c.Year, c.Month, c.Day, c.Hour, c.Min, c.Sec, m.Year, m.Month, m.Day, m.Hour, m.Min,
                                    m.Sec);
        text.append(head, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof head) - 1)));
        text += e.path;
        text += '\n';
    }
    return text;
}

// Written beside the index and renamed over it, so a crash leaves the old
// index or the new one, never a part of one. MC_RES_OK or the host's fault.
int index_write(int root, const std::string& text) {
    HostFd fd(openat(root, INDEX_TEMP, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.ok()) return host_fault(errno);
    if (!write_all(fd.get(), text.data(), text.size()) || fsync(fd.get()) != 0) {
        const int err = errno;
        unlinkat(root, INDEX_TEMP, 0);
        return host_fault(err);
    }
    close(fd.release());
    return rename_synced(root, INDEX_TEMP, root, INDEX_NAME) ? MC_RES_OK : MC_RES_DENIED;
}

// The attributes of index entry `i` (-1: none) of a file or directory.
unsigned short attr_at(const Index& ix, int i, bool dir) {
    unsigned short kind = dir ? MC_ATTR_SUBDIR : MC_ATTR_FILE;
    if (i < 0) return dir ? ATTR_DIR_DEFAULT : ATTR_FILE_DEFAULT;
    return static_cast<unsigned short>((ix.e[i].attr & ~(MC_ATTR_FILE | MC_ATTR_SUBDIR)) | kind | MC_ATTR_EXISTS);
}

unsigned short attr_of(const Index& ix, const std::string& path, bool dir) { return attr_at(ix, ix.find(path), dir); }

void index_add(Index& ix, const std::string& path, unsigned short attr) {
    sceMcStDateTime now = McCardNow();
    int i = ix.find(path);
    if (i >= 0) ix.e.erase(ix.e.begin() + i);
    ix.e.push_back({path, attr, now, now});
}

void index_erase_tree(Index& ix, const std::string& path) {
    std::string prefix = path + "/";
    ix.e.erase(std::remove_if(ix.e.begin(), ix.e.end(),
                              [&](const IndexEntry& e) { return e.path == path || e.path.rfind(prefix, 0) == 0; }),
               ix.e.end());
}

// Card entries of a directory in card order: indexed entries as the index
// lists them (creation order), then entries the index does not know, by name;
// each with its index entry (-1: none).
struct Ordered {
    const Child* c;
    int pos;
};

std::vector<Ordered> ordered_children(const std::vector<Child>& kids, const std::string& rel, const Index& ix) {
    std::vector<Ordered> out;
    out.reserve(kids.size());
    for (const Child& c : kids) out.push_back({&c, ix.find(rel, c.name)});
    auto key = [](const Ordered& o) { return o.pos < 0 ? INT_MAX : o.pos; };
    std::stable_sort(out.begin(), out.end(), [&](const Ordered& a, const Ordered& b) { return key(a) < key(b); });
    return out;
}

// ---- What is kept of a card -------------------------------------------------------------


constexpr size_t MAX_HANDLES = 64;

void forget_entries(Known& k) {
    for (const auto& [rel, fd] : k.dirs) close(fd);
    k.dirs.clear();
    k.lists.clear();
    k.usage_known = false;
}

void unwatch(Known& k) {
    if (k.watch >= 0) close(k.watch);
    k.watch = -1;
    k.watched.clear();
    k.unwatched = false;
}

// ---- The operation's undo ----------------------------------------------------------

// A failed operation puts the card back as it found it (mc_card_journal).
// An undo the host does not finish leaves the journal for the next look at
// the card, and the card refuses changes until then.
void journal_undo(Known& k) {
    if (!McJournalOpen(k.journal)) return;
    if (McJournalUndo(k.journal) != MC_RES_OK) k.recover_pending = true;
    forget_entries(k);
    k.index_known = false;
}

// The operation is through: kept, or put back when the host will not keep it.
int journal_end(Known& k) {
    if (!McJournalOpen(k.journal)) return MC_RES_OK;
    const int r = McJournalCommit(k.journal);
    if (r != MC_RES_OK) journal_undo(k);
    return r;
}

int journal_begin(Known& k) { return McJournalBegin(k.journal, k.root); }

// Notes the file `path` before the operation's write replaces or creates
// it from the staged copy `made`: the version it replaces is kept under its
// second name.
int journal_file(Known& k, const std::string& path, bool exists, const struct stat& made) {
    if (int r = journal_begin(k)) return r;
    if (McJournalKept(k.journal, path)) return MC_RES_OK;
    return exists ? McJournalKeep(k.journal, path) : McJournalMade(k.journal, path, made);
}

// Lets go of what is kept of the slot. A running operation is let go in
// memory only: its journal puts the card back at the next look.
void forget(int slot) {
    Known& k = known[slot & 1];
    McJournalDrop(k.journal);
    forget_entries(k);
    unwatch(k);
    if (k.root >= 0) close(k.root);
    k = Known();
}

// Drops what is kept of the card's contents but keeps the slot directory's
// handle: whether the path still names that directory is checked before
// every request (McCardProbeSlot), while a card directory's handle could
// reach one renamed or replaced on the host since.
void forget_contents(int slot) {
    Known& k = known[slot & 1];
    forget_entries(k);
    unwatch(k);
    k.index_known = k.index_found = false;
    k.ix.e.clear();
    k.text.clear();
}

constexpr uint32_t WATCH_CONTENT = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
constexpr uint32_t WATCH_DIR = WATCH_CONTENT | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                               IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t WATCH_FILE = WATCH_CONTENT | IN_DELETE_SELF | IN_MOVE_SELF;

// Watches what `fd` (with `leaf`, a name in that directory) reaches, as
// card directory `dir`'s file `name` ("": the directory). Anything that
// cannot be watched leaves the card to be read again whole at every
// information request.
void watch_at(Known& k, int fd, const char* leaf, uint32_t mask, const std::string& dir, const std::string& name) {
    if (!k.watching || k.unwatched) return;
    if (k.watch < 0) k.watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    char path[PATH_MAX];
    const int n = std::snprintf(path, sizeof path, "/proc/self/fd/%d%s%s", fd, *leaf ? "/" : "", leaf);
    int wd = k.watch < 0 || n < 0 || static_cast<size_t>(n) >= sizeof path ? -1 : inotify_add_watch(k.watch, path, mask);
    if (wd < 0)
        k.unwatched = true;
    else
        k.watched[wd] = {dir, name};
}

void watch_dir(Known& k, const std::string& rel, int fd) { watch_at(k, fd, "", WATCH_DIR, rel, std::string()); }

// The slot's card at the start of an operation, or nullptr (`err` set):
// no card when the slot has none, access denied when the host will not open
// the directory that is there.
Known* card(int slot, int* err) {
    Known& k = known[slot & 1];
    const std::string& dir = McHostSlotDir(slot);
    if (k.root >= 0 && k.dir != dir) forget(slot);
    if (k.root < 0) {
        struct stat st;
        int fd = dir.empty() ? -1 : openat(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            *err = dir.empty() || errno == ENOTDIR || McCardAbsent(AT_FDCWD, dir.c_str()) ? MC_RES_NOCARD : MC_RES_DENIED;
            return nullptr;
        }
        if (fstat(fd, &st) != 0) {
            close(fd);
            *err = MC_RES_DENIED;
            return nullptr;
        }
        k.dir = dir;
        k.root = fd;
        k.dev = st.st_dev;
        k.ino = st.st_ino;
        k.recover_pending = true;
    }
    // The first look at a card puts back an operation a run left unfinished,
    // from the disk alone.
    if (k.recover_pending && !McJournalOpen(k.journal)) {
        k.recover_pending = McJournalRecover(k.root) != MC_RES_OK;
        if (!k.recover_pending) forget_entries(k);
    }
    // Handles are dropped only between operations, never under one in use.
    if (k.dirs.size() > MAX_HANDLES) forget_entries(k);
    if (k.watched.empty()) watch_dir(k, "", k.root);
    return &k;
}

}  // namespace

namespace mc_card_state {

// The card directory `rel` ("" the root), never through a link.
int dir_fd(Known& k, const std::string& rel, int* err) {
    if (rel.empty()) return k.root;
    auto it = k.dirs.find(rel);
    if (it != k.dirs.end()) return it->second;
    size_t slash = rel.rfind('/');
    const std::string up = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    int parent = dir_fd(k, up, err);
    if (parent < 0) return -1;
    const char* leaf = rel.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    // A kept listing of the parent knows a name that is no directory.
    auto kept = k.lists.find(up);
    if (kept != k.lists.end()) {
        const Child* c = find_child(kept->second.kids, leaf);
        if ((c && c->kind != K_DIR) || (!c && !kept->second.other)) {
            *err = c ? MC_RES_BROKEN : MC_RES_NOENTRY;
            return -1;
        }
    }
    int fd = openat(parent, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A directory the host's account may not read is refused, as a file
        // it may not read is: that is one save's fault, not the card's.
        *err = McCardAbsent(parent, leaf)          ? MC_RES_NOENTRY
               : errno == EACCES || errno == EPERM ? MC_RES_DENIED
                                                   : MC_RES_BROKEN;
        return -1;
    }
    k.dirs.emplace(rel, fd);
    watch_dir(k, rel, fd);
    return fd;
}

}  // namespace mc_card_state

namespace {

Listing& kept_listing(Known& k, const std::string& rel, int fd) {
    auto it = k.lists.find(rel);
    if (it == k.lists.end()) {
        auto watch = [&](const std::string& name) {
            watch_at(k, fd, name.c_str(), WATCH_FILE | IN_DONT_FOLLOW, rel, name);
        };
        it = k.lists.emplace(rel, host_listing(fd, watch)).first;
    }
    return it->second;
}

}  // namespace

namespace mc_card_state {

const std::vector<Child>& listing(Known& k, const std::string& rel, int fd) { return kept_listing(k, rel, fd).kids; }

}  // namespace mc_card_state

namespace {

// The kind (and a file's size) of card name `leaf` in the card directory
// `parent`: from its kept listing when there is one, which knows every card
// name unless host objects that are no card entries take some.
Kind entry_kind(Known& k, const std::string& parent, int dirfd, const std::string& leaf, int64_t* size = nullptr) {
    auto it = k.lists.find(parent);
    if (it != k.lists.end()) {
        if (const Child* c = find_child(it->second.kids, leaf)) {
            if (size) *size = c->size;
            return c->kind;
        }
        if (!it->second.other) return K_NONE;
    }
    return kind_at(dirfd, leaf, size);
}

// Changes this layer made keep what it holds of the card exact, so the card is
// not read again for them: the entry in its directory's kept listing (when
// one is kept), and the space, worked out again from the listings.
void kept_put(Known& k, const std::string& parent, const Child& c) {
    k.usage_known = false;
    auto it = k.lists.find(parent);
    if (it == k.lists.end()) return;
    std::vector<Child>& kids = it->second.kids;
    if (Child* have = find_child(kids, c.name)) {
        *have = c;
        return;
    }
    auto at = std::lower_bound(kids.begin(), kids.end(), c.name,
                               [](const Child& a, const std::string& n) { return a.name < n; });
    kids.insert(at, c);
}

// Drops `rel` and everything under it: kept handles and listings.
void kept_drop_tree(Known& k, const std::string& rel) {
    const std::string prefix = rel + "/";
    for (auto it = k.dirs.begin(); it != k.dirs.end();) {
        if (it->first == rel || it->first.rfind(prefix, 0) == 0) {
            close(it->second);
            it = k.dirs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = k.lists.begin(); it != k.lists.end();)
        it = it->first == rel || it->first.rfind(prefix, 0) == 0 ? k.lists.erase(it) : std::next(it);
}

// Removes the entry `leaf` of `parent` (card path `rel`) from what is kept.
void kept_remove(Known& k, const std::string& parent, const std::string& leaf, const std::string& rel) {
    k.usage_known = false;
    kept_drop_tree(k, rel);
    auto it = k.lists.find(parent);
    if (it == k.lists.end()) return;
    std::vector<Child>& kids = it->second.kids;
    if (Child* c = find_child(kids, leaf)) kids.erase(kids.begin() + (c - kids.data()));
}

// Renames an entry in what is kept: the handles of a renamed directory and of
// the directories under it still reach them, under their new card paths.
void kept_rename(Known& k, const std::string& parent, const std::string& leaf, const std::string& rel,
                 const std::string& new_leaf, const std::string& to) {
    k.usage_known = false;
    kept_drop_tree(k, to);
    auto rekey = [&](auto& m) {
        const std::string prefix = rel + "/";
        for (auto it = m.begin(); it != m.end();) {
            if (it->first == rel || it->first.rfind(prefix, 0) == 0) {
                auto node = m.extract(it++);
                node.key() = to + node.key().substr(rel.size());
                m.insert(std::move(node));
            } else {
                ++it;
            }
        }
    };
    rekey(k.dirs);
    rekey(k.lists);
    auto it = k.lists.find(parent);
    if (it == k.lists.end()) return;
    std::vector<Child>& kids = it->second.kids;
    Child* c = find_child(kids, leaf);
    if (!c) return;
    Child moved = *c;
    kids.erase(kids.begin() + (c - kids.data()));
    moved.name = new_leaf;
    kept_put(k, parent, moved);
}

}  // namespace

namespace mc_card_state {

Index& index_of(Known& k) {
    if (!k.index_known) {
        auto watch = [&](int fd) { watch_at(k, fd, "", WATCH_FILE, std::string(), INDEX_NAME); };
        const IndexState state = index_read(k.root, k.ix, k.text, watch);
        k.index_found = state == IX_READ;
        k.index_unreadable = state == IX_UNREADABLE;
        k.index_known = true;
    }
    return k.ix;
}

}  // namespace mc_card_state

namespace {

// A card is there but cannot be read when the host will not open its slot
// directory or will not let its index be read. A card holding a journal
// not yet undone is not read at all (its entries are a half operation's):
// every entry request is refused until the undo is through. Such a card is formatted (it
// is never offered for formatting) and nothing of it is changed: an index
// written over one that could not be read would lose what it held.
bool unreadable(Known& k) {
    index_of(k);
    return k.index_unreadable || k.recover_pending;
}

// Keeps what a later read of the written index would give, so the kept index
// never differs from the card's. MC_RES_OK or the host's fault.
int index_save(Known& k, const Index& ix) {
    std::string text = index_text(ix);
    // A change that leaves the text as the card holds it (times and
    // attributes set to what they were, an entry the index never named) has
    // nothing to write.
    if (k.index_known && k.index_found && text == k.text) {
        index_parse(text, k.ix);
        return MC_RES_OK;
    }
    if (int fault = index_write(k.root, text)) {
        k.index_known = false;
        return fault;
    }
    index_parse(text, k.ix);
    k.text = std::move(text);
    k.index_known = k.index_found = true;
    k.index_unreadable = false;
    return MC_RES_OK;
}

// ---- Whole-card walks -----------------------------------------------------------------

// A card holds card entries and this layer's own files only; anything else
// (links, devices, other names) is not the card's to destroy.
bool card_tree_ok(int dirfd, int depth) {
    for (const HostName& e : host_names(dirfd)) {
        const std::string& name = e.name;
        Kind k = host_kind(dirfd, e);
        if (reserved_name(name) && (k == K_FILE || k == K_DIR)) continue;
        if (!valid_name(name, false)) return false;
        if (k == K_FILE) continue;
        if (k != K_DIR || depth >= MAX_DEPTH) return false;
        HostFd sub(openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub.ok() || !card_tree_ok(sub.get(), depth + 1)) return false;
    }
    return true;
}

}  // namespace

namespace mc_card_state {

bool open_write(const File& f, int slot) { return f.used && !f.dead && f.slot == slot && f.write; }

}  // namespace mc_card_state

namespace {

bool temp_owned(int slot, const std::string& dir, const std::string& name) {
    for (const File& f : w.files)
        if (f.used && !f.dead && f.write && f.slot == slot && f.dir == dir && f.temp == name) return true;
    return false;
}

// Removes the staged copies that no open descriptor owns, and in the root an
// index write that never finished, as the directory's listing found them: the
// listing is read for the space anyway, so this takes no reads of its own.
void clean_temps(int slot, Known& k, const std::string& rel, int dirfd, int depth) {
    Listing& l = kept_listing(k, rel, dirfd);
    std::vector<std::string> owned;
    for (std::string& name : l.own) {
        // Versions an operation replaced are let go with it; the index's
        // own files are the root's only.
        const bool stage = name.rfind(STAGE_PREFIX, 0) == 0, old = name.rfind(BACKUP_PREFIX, 0) == 0;
        // The versions a running operation kept stay with it.
        const bool journaled = old && McJournalOpen(k.journal);
        if (stage ? temp_owned(slot, rel, name) : (!old && !rel.empty()) || journaled || name == JOURNAL_NAME)
            owned.push_back(std::move(name));
        else
            McCardRemoveEntry(dirfd, name.c_str());
    }
    l.own = std::move(owned);
    if (depth >= MAX_DEPTH) return;
    for (const Child& c : l.kids) {
        if (c.kind != K_DIR) continue;
        int err = 0;
        std::string sub = child_path(rel, c.name);
        int fd = dir_fd(k, sub, &err);
        if (fd >= 0) clean_temps(slot, k, sub, fd, depth + 1);
    }
}

bool busy_under(int slot, const std::string& path) {
    std::string prefix = path + "/";
    for (const File& f : w.files)
        if (f.used && !f.dead && f.slot == slot && (f.path == path || f.path.rfind(prefix, 0) == 0)) return true;
    return false;
}

File* file_of(int fd) {
    if (fd < 0 || fd >= MAX_FILES || !w.files[fd].used) return nullptr;
    return &w.files[fd];
}

void discard(File& f) {
    if (f.fd >= 0) close(f.fd);
    if (f.write && f.dirfd >= 0 && !f.temp.empty()) unlinkat(f.dirfd, f.temp.c_str(), 0);
    if (f.dirfd >= 0) close(f.dirfd);
    f.fd = -1;
    f.dirfd = -1;
}

// The card's descriptors die and their staged writes are dropped.
void drop_files(int slot) {
    for (File& f : w.files) {
        if (!f.used || f.dead || f.slot != slot) continue;
        discard(f);
        f.dead = true;
    }
}

// `i`: the entry's index entry, -1 for none.
void fill_entry(sceMcTblGetDir& t, const std::string& name, bool dir, int64_t size, const Index& ix, int i) {
    std::memset(&t, 0, sizeof t);
    if (i >= 0) {
        t._Create = ix.e[i].create;
        t._Modify = ix.e[i].modify;
    }
    t.AttrFile = attr_at(ix, i, dir);
    t.FileSizeByte = static_cast<unsigned int>(std::min<int64_t>(size, UINT_MAX));
    std::memcpy(t.EntryName, name.data(), std::min(name.size(), sizeof t.EntryName - 1));
}

// A path taken apart: the slot's card, the parent directory (a kept
// handle), the whole card path, its directory and its last name.
struct Target {
    Known* k = nullptr;
    int root = -1;
    int dir = -1;
    std::vector<std::string> names;
    std::string rel;
    std::string parent;
    std::string leaf;
    bool host_failed = false;   // the host refused the change or ran out of room
};

// `change`: the request changes the card, which one that cannot be read
// refuses.
int resolve(int slot, const std::string& path, Target& t, bool change) {
    if (!split_path(path, t.names, false) || t.names.empty()) return MC_RES_NOENTRY;
    int err = 0;
    t.k = card(slot, &err);
    if (!t.k) return err;
    if ((change && unreadable(*t.k)) || t.k->recover_pending) return MC_RES_DENIED;
    t.root = t.k->root;
    t.rel = join(t.names, t.names.size());
    t.parent = join(t.names, t.names.size() - 1);
    t.leaf = t.names.back();
    t.dir = dir_fd(*t.k, t.parent, &err);
    return t.dir < 0 ? err : MC_RES_OK;
}

}  // namespace

// ---- Probe, clock, capacity -----------------------------------------------------------

McCardProbe McCardProbeSlot(int slot) {
    McCardProbe p{false, false, 0, 0};
    const std::string& dir = McHostSlotDir(slot);
    struct stat st;
    // A card is taken for gone only when the host says so when asked again.
    const bool found = !dir.empty() && (stat(dir.c_str(), &st) == 0 || (errno == ENOENT && stat(dir.c_str(), &st) == 0));
    if (!found && !dir.empty() && errno != ENOENT && errno != ENOTDIR) {
        // The host could not look (an I/O error): the card is not taken for
        // gone, and what is kept of it, a running operation too, stays.
        const Known& kept = known[slot & 1];
        p.present = true;
        p.formatted = true;
        if (kept.root >= 0 && kept.dir == dir) {
            p.dev = kept.dev;
            p.ino = kept.ino;
            p.formatted = !kept.index_known || kept.index_found || kept.index_unreadable || kept.recover_pending;
        }
        return p;
    }
    if (!found || !S_ISDIR(st.st_mode)) {
        forget(slot);
        return p;
    }
    p.present = true;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    const Known& kept = known[slot & 1];
    if (kept.root >= 0 && (kept.dev != p.dev || kept.ino != p.ino)) forget(slot);
    int err = 0;
    Known* k = card(slot, &err);
    if (!k) {
        // Gone since, or there but not to be opened: a card that cannot be
        // read is never taken for an unformatted one.
        if (err == MC_RES_NOCARD) return McCardProbe{false, false, 0, 0};
        p.formatted = true;
        return p;
    }
    // An index read or written since the card was last read answers as its
    // entries do; otherwise the host is asked (an index this account may not
    // read is there all the same, and one the host could not look at is
    // taken for one that cannot be read, never for none).
    if (k->index_known || k->recover_pending) {
        p.formatted = k->index_found || k->index_unreadable || k->recover_pending;
    } else if (fstatat(k->root, INDEX_NAME, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        p.formatted = S_ISREG(st.st_mode);
    } else {
        p.formatted = !McCardAbsent(k->root, INDEX_NAME);
    }
    return p;
}

void McCardSetCapacity(int slot, int clusters) { w.capacity[slot & 1] = std::max(clusters, 0); }

// The card stamps its entries from the console's clock, as a console does.
void McCardSetClock(const sceMcStDateTime& now) {
    EeCdSetClock({0, EeCdToBcd(now.Sec), EeCdToBcd(now.Min), EeCdToBcd(now.Hour), 0, EeCdToBcd(now.Day),
                  EeCdToBcd(now.Month), EeCdToBcd(now.Year % 100)});
}

sceMcStDateTime McCardNow() {
    const sceCdCLOCK c = EeCdClockNow();
    auto bin = [](unsigned char v) { return static_cast<unsigned char>(EeCdFromBcd(v)); };
    return {0, bin(c.second), bin(c.minute), bin(c.hour), bin(c.day), bin(c.month),
            static_cast<unsigned short>(2000 + EeCdFromBcd(c.year))};
}

int McCardFree(int slot) {
    int err = 0;
    Known* k = card(slot, &err);
    if (!k) return err;
    // The card's own count, unless the host's disk has less room left. A
    // card whose index cannot be read has its room too: its changes are
    // refused for access, not for room, and each request says so.
    int64_t clusters = free_clusters(slot, *k);
    const HostRoom room = host_room(k->root);
    if (room.bytes >= 0) clusters = std::min(clusters, room.bytes / CLUSTER);
    return static_cast<int>(clusters);
}

// ---- Directory requests ---------------------------------------------------------------

int McCardGetDir(int slot, const std::string& pattern, int start, int maxent, sceMcTblGetDir* table) {
    std::vector<std::string> names;
    if (!split_path(pattern, names, true)) return MC_RES_NOENTRY;
    if (names.empty() || maxent <= 0 || !table) return 0;
    int err = 0;
    Known* k = card(slot, &err);
    if (!k) return err;
    if (k->recover_pending) return MC_RES_DENIED;
    std::string rel = join(names, names.size() - 1);
    int dir = dir_fd(*k, rel, &err);
    // A directory that cannot be read cannot be listed either: a save over
    // it takes it for a broken one and tries to remove it, which is refused.
    if (dir < 0) return err == MC_RES_DENIED ? MC_RES_BROKEN : err;
    const Index& ix = index_of(*k);
    const std::vector<Ordered> kids = ordered_children(listing(*k, rel, dir), rel, ix);

    // "." is the directory itself, ".." its parent (the root's is the root).
    static const std::string DOT = ".", DOTDOT = "..";
    struct Listed {
        const std::string* name;
        bool dir;
        int64_t size;
        int pos;   // index entry, -1 for none
    };
    std::vector<Listed> all;
    all.reserve(kids.size() + 2);
    all.push_back({&DOT, true, 2 + static_cast<int64_t>(kids.size()), ix.find(rel.empty() ? ROOT_KEY : rel)});
    if (names.size() <= 2) {
        int64_t n = 2;
        if (names.size() == 2) {
            n += static_cast<int64_t>(listing(*k, "", k->root).size());
        } else {
            n += static_cast<int64_t>(kids.size());
        }
        all.push_back({&DOTDOT, true, n, ix.find(ROOT_KEY)});
    } else {
        std::string up_rel = join(names, names.size() - 2);
        int up = dir_fd(*k, up_rel, &err);
        int64_t n = 2 + (up >= 0 ? static_cast<int64_t>(listing(*k, up_rel, up).size()) : 0);
        all.push_back({&DOTDOT, true, n, ix.find(up_rel)});
    }
    for (const Ordered& o : kids) {
        const Child& c = *o.c;
        int64_t size = c.size;
        if (c.kind == K_DIR) {
            std::string key = child_path(rel, c.name);
            int sub = dir_fd(*k, key, &err);
            size = 2 + (sub >= 0 ? static_cast<int64_t>(listing(*k, key, sub).size()) : 0);
        }
        all.push_back({&c.name, c.kind == K_DIR, size, o.pos});
    }

    const std::string& last = names.back();
    int matched = 0;
    int count = 0;
    for (const Listed& e : all) {
        if (!wildcard_match(last.c_str(), e.name->c_str())) continue;
        if (matched++ < start) continue;
        if (count >= maxent) break;
        fill_entry(table[count++], *e.name, e.dir, e.size, ix, e.pos);
    }
    return count;
}

int McCardEntSpace(int slot, const std::string& path) {
    std::vector<std::string> names;
    if (!split_path(path, names, false)) return MC_RES_NOENTRY;
    int err = 0;
    Known* k = card(slot, &err);
    if (!k) return err;
    if (k->recover_pending) return MC_RES_DENIED;
    std::string rel = join(names, names.size());
    int dir = dir_fd(*k, rel, &err);
    if (dir < 0) return err;
    int64_t entries = 2 + static_cast<int64_t>(listing(*k, rel, dir).size());
    for (const File& f : w.files)
        if (f.used && !f.dead && f.write && f.is_new && f.slot == slot && f.dir == rel) entries++;
    return static_cast<int>(entries % 2);
}

namespace {

int make_dir(int slot, Target& t) {
    // The space walk lists the parent, which then answers for the name.
    Usage u = card_usage(slot, *t.k);
    if (entry_kind(*t.k, t.parent, t.dir, t.leaf) != K_NONE) return MC_RES_NOENTRY;
    u.entries[t.parent] += 1;
    u.entries[t.rel] += 2;
    if (used_clusters(u) > w.capacity[slot & 1]) return MC_RES_FULL;
    t.host_failed = true;
    if (int r = journal_begin(*t.k)) return r;
    if (int r = McJournalNote(t.k->journal, 'd', t.rel)) return r;
    if (mkdirat(t.dir, t.leaf.c_str(), 0777) != 0) return host_fault(errno);
    kept_drop_tree(*t.k, t.rel);
    kept_put(*t.k, t.parent, {t.leaf, K_DIR, 0});
    t.k->lists.emplace(t.rel, Listing());
    Index& ix = index_of(*t.k);
    index_add(ix, t.rel, ATTR_DIR_DEFAULT);
    // A directory the index cannot list is taken away again (the undo).
    return index_save(*t.k, ix);
}

}  // namespace

int McCardMkdir(int slot, const std::string& path) {
    Target t;
    int r = resolve(slot, path, t, true);
    if (r == MC_RES_OK) r = make_dir(slot, t);
    // A directory the host cannot make or list fails the operation: its
    // earlier writes are undone.
    if (r < 0 && t.host_failed) journal_undo(*t.k);
    return r;
}

namespace {

// A removed entry is kept under its second name until the operation is
// through; a directory goes only when it holds no card entries.
int delete_entry(int slot, Target& t) {
    Kind k = entry_kind(*t.k, t.parent, t.dir, t.leaf);
    if (k != K_FILE && k != K_DIR) return MC_RES_NOENTRY;
    if (busy_under(slot, t.rel)) return MC_RES_DENIED;
    if (k == K_DIR) {
        int r = 0;
        int sub = dir_fd(*t.k, t.rel, &r);
        if (sub < 0) return MC_RES_DENIED;
        clean_temps(slot, *t.k, t.rel, sub, MAX_DEPTH);
        if (!listing(*t.k, t.rel, sub).empty()) return MC_RES_BROKEN;
        // Host files the card does not show stay, and so does the directory.
        // The layer's own (the versions this operation kept of the files it
        // removed there) go with it, to its second name.
        std::vector<HostName> names;
        if (!McCardHostNames(sub, names)) return MC_RES_BROKEN;
        for (const HostName& e : names)
            if (!reserved_name(e.name)) return MC_RES_BROKEN;
        t.host_failed = true;
        if (journal_begin(*t.k) != MC_RES_OK || McJournalKeep(t.k->journal, t.rel) != MC_RES_OK) return MC_RES_BROKEN;
    } else {
        t.host_failed = true;
        if (journal_begin(*t.k) != MC_RES_OK || McJournalKeep(t.k->journal, t.rel) != MC_RES_OK) return MC_RES_DENIED;
    }
    kept_remove(*t.k, t.parent, t.leaf, t.rel);
    Index& ix = index_of(*t.k);
    index_erase_tree(ix, t.rel);
    return index_save(*t.k, ix);
}

}  // namespace

int McCardDelete(int slot, const std::string& path) {
    Target t;
    int r = resolve(slot, path, t, true);
    if (r == MC_RES_OK) r = delete_entry(slot, t);
    // A removal the host refuses or cannot list fails the operation.
    if (r < 0 && t.host_failed) journal_undo(*t.k);
    return r;
}

namespace {

int rename_entry(int slot, Target& t, const std::string& new_name) {
    if (!valid_name(new_name, false)) return MC_RES_NOENTRY;
    Kind k = entry_kind(*t.k, t.parent, t.dir, t.leaf);
    if (k != K_FILE && k != K_DIR) return MC_RES_NOENTRY;
    if (entry_kind(*t.k, t.parent, t.dir, new_name) != K_NONE) return MC_RES_NOENTRY;
    if (busy_under(slot, t.rel)) return MC_RES_DENIED;
    std::string to = child_path(t.parent, new_name);
    // The kept listing may miss an entry put there by hand since the card was
    // read: the host refuses to replace one (or, where it cannot, the name is
    // looked at first), so no file of the user's is ever renamed over.
    t.host_failed = true;
    if (int fault = journal_begin(*t.k)) return fault;
    if (int fault = McJournalNote(t.k->journal, 'r', t.rel, new_name)) return fault;
    int moved = renameat2(t.dir, t.leaf.c_str(), t.dir, new_name.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        if (kind_at(t.dir, new_name) != K_NONE) return MC_RES_NOENTRY;
        moved = renameat(t.dir, t.leaf.c_str(), t.dir, new_name.c_str());
    } else if (moved != 0 && errno == EEXIST) {
        return MC_RES_NOENTRY;
    }
    if (moved != 0) return MC_RES_DENIED;
    kept_rename(*t.k, t.parent, t.leaf, t.rel, new_name, to);
    if (fsync(t.dir) != 0) return MC_RES_DENIED;   // moved, but not yet kept through a power loss
    Index& ix = index_of(*t.k);
    std::string prefix = t.rel + "/";
    for (IndexEntry& e : ix.e) {
        if (e.path == t.rel)
            e.path = to;
        else if (e.path.rfind(prefix, 0) == 0)
            e.path = to + "/" + e.path.substr(prefix.size());
    }
    return index_save(*t.k, ix);
}

}  // namespace

int McCardRename(int slot, const std::string& path, const std::string& new_name) {
    Target t;
    int r = resolve(slot, path, t, true);
    if (r == MC_RES_OK) r = rename_entry(slot, t, new_name);
    if (r < 0 && t.host_failed) journal_undo(*t.k);
    return r;
}

int McCardSetInfo(int slot, const std::string& path, const sceMcTblGetDir& info, unsigned flags) {
    Target t;
    int r = resolve(slot, path, t, true);
    if (r != MC_RES_OK) return r;
    Kind k = entry_kind(*t.k, t.parent, t.dir, t.leaf);
    if (k != K_FILE && k != K_DIR) return MC_RES_NOENTRY;
    Index& ix = index_of(*t.k);
    int i = ix.find(t.rel);
    if (i < 0) {
        ix.e.push_back({t.rel, k == K_DIR ? ATTR_DIR_DEFAULT : ATTR_FILE_DEFAULT, {}, {}});
        i = static_cast<int>(ix.e.size()) - 1;
    }
    IndexEntry& e = ix.e[i];
    if (flags & MC_INFO_CREATE) e.create = info._Create;
    if (flags & MC_INFO_MODIFY) e.modify = info._Modify;
    if (flags & MC_INFO_ATTR) {
        unsigned short kind = k == K_DIR ? MC_ATTR_SUBDIR : MC_ATTR_FILE;
        e.attr = static_cast<unsigned short>((info.AttrFile & ~(MC_ATTR_FILE | MC_ATTR_SUBDIR)) | kind | MC_ATTR_EXISTS);
    }
    const Index changed = ix;
    int fault = journal_begin(*t.k);
    if (!fault) fault = index_save(*t.k, changed);
    if (fault) journal_undo(*t.k);
    return fault;
}

namespace {

// Empties the slot directory when it holds only what a card can hold.
int wipe_card(int slot, Known& k) {
    if (!card_tree_ok(k.root, 0)) return MC_RES_DENIED;
    drop_files(slot);
    forget_entries(k);
    k.index_known = false;
    McCardRemoveTree(k.root);
    return MC_RES_OK;
}

}  // namespace

int McCardFormat(int slot) {
    // Rare and destructive: done on the directory at the path now.
    forget(slot);
    int err = 0;
    Known* k = card(slot, &err);
    if (!k) return err;
    // A directory that is no card yet and holds files of its own is some
    // other directory named by mistake: its files are not wiped.
    if (kind_at(k->root, INDEX_NAME) != K_FILE) {
        for (const HostName& e : host_names(k->root)) {
            if (reserved_name(e.name)) continue;
            std::fprintf(stderr, "memory card %d: format refused: '%s' holds files and is not a card\n", slot,
                         McHostSlotDir(slot).c_str());
            return MC_RES_DENIED;
        }
    }
    if (k->recover_pending || !card_tree_ok(k->root, 0)) return MC_RES_DENIED;
    drop_files(slot);
    forget_entries(*k);
    k->index_known = false;
    // Every entry is kept under its second name until the format is
    // through: a format that fails or never ends leaves the card as it was.
    std::vector<HostName> names;
    if (!McCardHostNames(k->root, names)) return MC_RES_DENIED;
    int fault = journal_begin(*k);
    for (const HostName& e : names) {
        if (fault) break;
        if (valid_name(e.name, false))
            fault = McJournalKeep(k->journal, e.name);
        else if (own_file_name(e.name) && e.name != INDEX_OLD && e.name != JOURNAL_NAME &&
                 e.name.rfind(BACKUP_PREFIX, 0) != 0)
            McCardRemoveEntry(k->root, e.name.c_str());
    }
    if (!fault) {
        Index ix;
        sceMcStDateTime now = McCardNow();
        ix.e.push_back({ROOT_KEY, ATTR_DIR_DEFAULT, now, now});
        fault = index_save(*k, ix);
    }
    if (fault) journal_undo(*k);
    return fault;
}

int McCardUnformat(int slot) {
    forget(slot);
    int err = 0;
    Known* k = card(slot, &err);
    if (!k) return err;
    return wipe_card(slot, *k);
}

namespace {

// A file of the card changed in place on the host: its kind and size are
// read again, and the space is worked out again. False when what is kept no
// longer fits (the name now names something else).
bool watch_note(Known& k, const std::string& rel, const char* name) {
    k.usage_known = false;
    if (rel.empty() && std::strcmp(name, INDEX_NAME) == 0) {
        k.index_known = false;
        return true;
    }
    auto it = k.lists.find(rel);
    if (it == k.lists.end()) return true;
    Child* c = find_child(it->second.kids, name);
    // Not a card entry: the layer's own files, or a host object that is none.
    if (!c) return true;
    auto d = k.dirs.find(rel);
    if (!rel.empty() && d == k.dirs.end()) return false;
    int64_t size = 0;
    if (kind_at(rel.empty() ? k.root : d->second, c->name, &size) != c->kind) return false;
    c->size = size;
    return true;
}

// Takes in what the host reported since the last call. False when what is
// kept cannot be trusted as a whole: nothing watched, an entry made, removed
// or renamed, or a lost report.
bool watch_apply(Known& k) {
    if (k.watch < 0 || k.unwatched) return false;
    alignas(struct inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = read(k.watch, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EAGAIN;
        if (n == 0) return false;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof *e + e->len);
            auto it = k.watched.find(e->wd);
            if (it == k.watched.end() || (e->mask & ~(WATCH_CONTENT | IN_ISDIR))) return false;
            const Watched& w = it->second;
            // A directory's own attributes, or those of one in it, are
            // nothing the card shows.
            const char* name = !w.name.empty() ? w.name.c_str() : e->len && !(e->mask & IN_ISDIR) ? e->name : nullptr;
            if (name && !watch_note(k, w.dir, name)) return false;
        }
    }
}

}  // namespace

void McCardRefresh(int slot) {
    Known& k = known[slot & 1];
    k.rewriting.clear();
    if (watch_apply(k)) return;
    forget_contents(slot);
    k.watching = true;
}

void McCardCleanTemps(int slot) {
    // Called for a card seen anew: nothing kept of the slot is trusted. A
    // journal its recovery could not undo yet keeps what it names.
    forget(slot);
    int err = 0;
    Known* k = card(slot, &err);
    if (k && !k->recover_pending) clean_temps(slot, *k, "", k->root, 0);
}

int McCardEndOperation(int slot, bool keep) {
    Known& k = known[slot & 1];
    if (keep) return journal_end(k);
    journal_undo(k);
    return MC_RES_OK;
}

// ---- Files ------------------------------------------------------------------------------

namespace {

int open_file(int slot, const std::string& path, int mode, Target& t) {
    int rw = mode & MC_RDWR;
    if (rw == 0) return MC_RES_DENIED;
    bool write = (rw & MC_WRONLY) != 0;
    int r = resolve(slot, path, t, write);
    if (r != MC_RES_OK) return r;
    int64_t size = 0;
    // Looked at on the host, not in the kept listing: a descriptor starts
    // from the file as it is now, and a write never replaces an object put
    // there since the card was read.
    Kind k = kind_at(t.dir, t.leaf, &size);
    if (k == K_DIR || k == K_OTHER) return MC_RES_DENIED;
    const Index& ix = index_of(*t.k);
    if (k == K_FILE) {
        unsigned short attr = attr_of(ix, t.rel, false);
        if (((rw & MC_RDONLY) && !(attr & MC_ATTR_READ)) || (write && !(attr & MC_ATTR_WRITE))) return MC_RES_DENIED;
    } else if (!write || !(mode & MC_CREAT)) {
        return MC_RES_NOENTRY;
    }
    int fd = -1;
    for (int i = 0; i < MAX_FILES; i++)
        if (!w.files[i].used) {
            fd = i;
            break;
        }
    if (fd < 0) return MC_RES_HANDLES;

    File f;
    f.slot = slot;
    f.path = t.rel;
    f.dir = t.parent;
    f.leaf = t.leaf;
    f.mode = mode;
    f.write = write;
    f.is_new = k == K_NONE;
    f.committed = f.staged = k == K_FILE ? size : 0;
    if (write) {
        for (const File& o : w.files)
            if (open_write(o, slot) && o.path == t.rel) return MC_RES_DENIED;
        if (f.is_new) {
            Usage u = card_usage(slot, *t.k);
            u.entries[t.parent] += 1;
            if (used_clusters(u) > w.capacity[slot & 1]) return MC_RES_FULL;
        }
        // From here a failure is the host's.
        t.host_failed = true;
        if (!room_to_rewrite(*t.k, t.parent, t.dir)) return MC_RES_FULL;
        f.temp = std::string(STAGE_PREFIX) + std::to_string(fd) + "." + t.leaf;
        HostFd tmp(openat(t.dir, f.temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!tmp.ok()) return host_fault(errno);
        if (k == K_FILE) {
            // The staged copy starts as the file: an open never truncates.
            HostFd src(openat(t.dir, t.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            bool copied = src.ok();
            char buf[8192];
            while (copied) {
                ssize_t n = read(src.get(), buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    copied = n == 0;
                    break;
                }
                copied = write_all(tmp.get(), buf, static_cast<size_t>(n));
            }
            if (!copied) {
                const int err = errno;
                unlinkat(t.dir, f.temp.c_str(), 0);
                return host_fault(err);
            }
        }
        // The descriptor keeps a handle of its own: kept handles go with the
        // next change of the card.
        f.dirfd = fcntl(t.dir, F_DUPFD_CLOEXEC, 0);
        if (f.dirfd < 0) {
            unlinkat(t.dir, f.temp.c_str(), 0);
            return MC_RES_DENIED;
        }
        f.fd = tmp.release();
    } else {
        f.fd = openat(t.dir, t.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (f.fd < 0) return MC_RES_DENIED;
    }
    f.used = true;
    w.files[fd] = f;
    return fd;
}

}  // namespace

int McCardOpen(int slot, const std::string& path, int mode) {
    Target t;
    const int r = open_file(slot, path, mode, t);
    // A write the host cannot begin fails the operation: its earlier writes
    // are undone.
    if (r < 0 && t.host_failed) journal_undo(*t.k);
    return r;
}

namespace {

// The staged copy of a descriptor open for writing replaces its file in one
// step: a crash before this point leaves the old file, after it the new one.
// A copy that a write could not complete, or that the host cannot flush, is
// dropped instead: the old file stays whole. The file is written only when
// the index lists it: a file the index cannot take fails the close.
int commit(File& f) {
    struct stat st = {};
    int fault = f.failed;
    if (!fault && (fsync(f.fd) != 0 || fstat(f.fd, &st) != 0)) fault = host_fault(errno);
    close(f.fd);
    f.fd = -1;
    int err = 0;
    Known* k = card(f.slot, &err);
    if (!k) return fault ? fault : err;
    if (!fault) fault = journal_file(*k, f.path, !f.is_new, st);
    if (!fault && !rename_synced(f.dirfd, f.temp.c_str(), f.dirfd, f.leaf.c_str())) fault = MC_RES_DENIED;
    if (fault) {
        forget_entries(*k);
        return fault;
    }
    f.temp.clear();
    kept_put(*k, f.dir, {f.leaf, K_FILE, static_cast<int64_t>(st.st_size)});
    Index& ix = index_of(*k);
    if (!k->index_found) return MC_RES_OK;
    int i = ix.find(f.path);
    if (i < 0)
        index_add(ix, f.path, ATTR_FILE_DEFAULT);
    else
        ix.e[i].modify = McCardNow();
    // The directory holding the file is modified with it, as on the card:
    // listings of save directories show when each one was last written.
    size_t slash = f.path.rfind('/');
    if (slash != std::string::npos) {
        int d = ix.find(f.path.substr(0, slash));
        if (d >= 0) ix.e[d].modify = McCardNow();
    }
    return index_save(*k, ix);
}

}  // namespace

int McCardClose(int fd) {
    File* f = file_of(fd);
    if (!f) return MC_RES_NOENTRY;
    const int slot = f->slot;
    const int r = !f->dead && f->write ? commit(*f) : MC_RES_OK;
    discard(*f);
    *f = File();
    // A write that fails fails the operation: its earlier writes are undone,
    // once this one's staged copy is gone.
    if (r < 0) journal_undo(known[slot & 1]);
    return r;
}

int McCardRead(int fd, void* buffer, int size, bool short_transfer) {
    File* f = file_of(fd);
    if (!f) return MC_RES_NOENTRY;
    if (!(f->mode & MC_RDONLY)) return MC_RES_DENIED;
    if (size <= 0 || !buffer) return 0;
    int want = short_transfer ? size / 2 : size;
    int got = 0;
    while (got < want) {
        ssize_t n = pread(f->fd, static_cast<char*>(buffer) + got, static_cast<size_t>(want - got), f->pos + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<int>(n);
    }
    f->pos += got;
    return got;
}

int McCardWrite(int fd, const void* buffer, int size, bool short_transfer) {
    File* f = file_of(fd);
    if (!f) return MC_RES_NOENTRY;
    if (!f->write) return MC_RES_DENIED;
    if (f->failed) return f->failed;
    if (size <= 0 || !buffer) return 0;
    int want = short_transfer ? size / 2 : size;
    int64_t staged = std::max(f->staged, f->pos + want);
    int64_t extra = clusters_of(staged) - clusters_of(f->staged);
    int err = 0;
    Known* k = card(f->slot, &err);
    if (!k) return err;
    if (extra > 0 && extra > free_clusters(f->slot, *k)) return MC_RES_FULL;
    // The host must take the new bytes and, in its own blocks, the index the
    // close writes: a save that runs short fails here, with the card's
    // answer for no room, and is undone at its close.
    const HostRoom room = host_room(f->fd);
    if (room.bytes >= 0 && room.taken(staged) - room.taken(f->staged) + index_copy_room(*k, room) > room.bytes)
        return f->failed = MC_RES_FULL;
    int put = 0;
    while (put < want) {
        ssize_t n = pwrite(f->fd, static_cast<const char*>(buffer) + put, static_cast<size_t>(want - put), f->pos + put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // What the host could not write makes the staged copy useless:
            // the write fails (a full host disk as a full card), and so does
            // the close, which drops the copy rather than keep part of it.
            f->failed = n < 0 ? host_fault(errno) : MC_RES_DENIED;
            return f->failed;
        }
        put += static_cast<int>(n);
    }
    f->pos += put;
    f->staged = std::max(f->staged, f->pos);
    return put;
}

int McCardSeek(int fd, int offset, int mode) {
    File* f = file_of(fd);
    if (!f) return MC_RES_NOENTRY;
    int64_t end = f->staged;
    if (!f->write) {
        struct stat st;
        end = fstat(f->fd, &st) == 0 ? st.st_size : 0;
    }
    int64_t base = mode == 0 ? 0 : mode == 1 ? f->pos : mode == 2 ? end : -1;
    if (base < 0) return MC_RES_DENIED;
    int64_t pos = base + offset;
    if (pos < 0 || pos > INT_MAX) return MC_RES_DENIED;
    f->pos = pos;
    return static_cast<int>(pos);
}

int McCardFileSlot(int fd, bool* dead) {
    File* f = file_of(fd);
    if (!f) return -1;
    if (dead) *dead = f->dead;
    return f->slot;
}

void McCardDropFiles(int slot) {
    drop_files(slot);
    forget(slot);
}

int McCardOpenFiles() {
    int n = 0;
    for (const File& f : w.files) n += f.used ? 1 : 0;
    return n;
}

void McCardReset() {
    for (File& f : w.files) {
        if (f.used) discard(f);
        f = File();
    }
    // The operations running end with the library.
    journal_end(known[0]);
    journal_end(known[1]);
    forget(0);
    forget(1);
    w.capacity[0] = w.capacity[1] = DEFAULT_CAPACITY;
    EeCdSetClock(EE_CD_CLOCK_DEFAULT);
}
