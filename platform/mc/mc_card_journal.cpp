#include "platform/mc/mc_card_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/mc/libmc.h"
#include "platform/mc/mc_card_host.h"
#include "platform/mc/mc_card_names.h"

using namespace mc_card_names;

namespace {

constexpr const char* JOURNAL_MAGIC = "mcjournal 1";

// The directory holding card path `path` ("" or a name: the root), as a
// handle of its own (-1, errno set, when it cannot be opened), and the last
// name of the path.
struct Parent {
    int fd = -1;
    bool own = false;
    std::string leaf;
    ~Parent() {
        if (own && fd >= 0) close(fd);
    }
};

bool open_parent(int root, const std::string& path, Parent& p) {
    std::vector<std::string> names;
    if (!split_path(path, names, false) || names.empty()) {
        errno = EINVAL;
        return false;
    }
    p.leaf = names.back();
    p.fd = root;
    for (size_t i = 0; i + 1 < names.size(); i++) {
        const int fd = openat(p.fd, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (p.own) close(p.fd);
        p.fd = fd;
        p.own = true;
        if (fd < 0) return false;
    }
    return true;
}

bool write_line(int fd, const std::string& line) { return McCardWriteAll(fd, line.data(), line.size()) && fsync(fd) == 0; }

// Card names hold no control characters, so a tab parts a path from what
// follows it whatever spaces the names hold.
std::string line_of(const McJournalStep& s) {
    std::string line(1, s.kind);
    if (!s.path.empty()) line += " " + s.path;
    if (!s.name.empty()) line += "\t" + s.name;
    return line + "\n";
}

// What tells a file this operation made from one put at its name later: its
// size and time of last write, as the host gives them (not its serial
// number: a card copied whole with its times is the same card).
std::string identity_of(const struct stat& st) {
    return std::to_string(st.st_size) + " " +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

bool path_ok(const std::string& path) {
    std::vector<std::string> names;
    return split_path(path, names, false) && !names.empty() && join(names, names.size()) == path;
}

// The whole of the plain file `name` in `dirfd`: false (errno set) when it
// cannot be opened or read.
bool read_all(int dirfd, const char* name, std::string& text) {
    text.clear();
    const int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// The steps of a journal's text; lines not whole or not valid are skipped.
std::vector<McJournalStep> parse(const std::string& text) {
    std::vector<McJournalStep> out;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        if (end == std::string::npos) break;   // never finished: its change was not begun
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != JOURNAL_MAGIC) return {};
            first = false;
            continue;
        }
        if (line == "i" || line == "I") {
            out.push_back({line[0], std::string(), std::string()});
            continue;
        }
        if (line.size() < 3 || line[1] != ' ' || line[0] == '\0' || std::strchr("fndr", line[0]) == nullptr) continue;
        McJournalStep s{line[0], line.substr(2), std::string()};
        const size_t tab = s.path.find('\t');
        if (tab != std::string::npos) {
            s.name = s.path.substr(tab + 1);
            s.path.resize(tab);
        }
        if (s.kind == 'r' && !valid_name(s.name, false)) continue;
        // A made file's line names it; a line without is still undone.
        if (s.kind != 'r' && s.kind != 'n' && tab != std::string::npos) continue;
        if (path_ok(s.path)) out.push_back(std::move(s));
    }
    return out;
}

// Puts back one change; true when it is undone (or was never made).
bool undo_step(int root, const McJournalStep& s) {
    if (s.kind == 'i') {
        const bool ok = renameat(root, INDEX_OLD, root, INDEX_NAME) == 0 || McCardAbsent(root, INDEX_OLD);
        return ok && fsync(root) == 0;
    }
    if (s.kind == 'I') {
        // The index a format made lists the root alone: one that lists more
        // was written since, by a run that left this journal alone.
        std::string text;
        if (!read_all(root, INDEX_NAME, text)) return McCardAbsent(root, INDEX_NAME);
        if (std::count(text.begin(), text.end(), '\n') > 2) return true;
        return (unlinkat(root, INDEX_NAME, 0) == 0 || McCardAbsent(root, INDEX_NAME)) && fsync(root) == 0;
    }
    Parent p;
    // A directory that is not there holds nothing to put back.
    if (!open_parent(root, s.path, p)) {
        const size_t slash = s.path.rfind('/');
        return errno == ENOENT && slash != std::string::npos && McCardGone(root, s.path.substr(0, slash).c_str());
    }
    const char* leaf = p.leaf.c_str();
    bool ok = true;
    switch (s.kind) {
    case 'f': {
        const std::string kept = McJournalBackupName(p.leaf);
        ok = renameat(p.fd, kept.c_str(), p.fd, leaf) == 0 || McCardAbsent(p.fd, kept.c_str());
        break;
    }
    case 'n': {
        // Only the file the operation made: one put there since (by a run
        // that left this journal alone) is not this journal's to remove.
        struct stat st;
        if (fstatat(p.fd, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = McCardAbsent(p.fd, leaf);
            break;
        }
        if (!s.name.empty() && s.name != identity_of(st)) break;
        ok = unlinkat(p.fd, leaf, 0) == 0 || McCardAbsent(p.fd, leaf);
        break;
    }
    case 'd': {
        // What it holds is the operation's own: its files were undone
        // before it, and staged copies are the layer's.
        const int sub = openat(p.fd, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            ok = McCardAbsent(p.fd, leaf);
            break;
        }
        std::vector<McCardHostName> names;
        ok = McCardHostNames(sub, names);
        for (const McCardHostName& e : names)
            if (ok && reserved_name(e.name)) ok = McCardRemoveEntry(sub, e.name.c_str());
        close(sub);
        ok = ok && (unlinkat(p.fd, leaf, AT_REMOVEDIR) == 0 || errno == ENOTEMPTY || McCardAbsent(p.fd, leaf));
        break;
    }
    case 'r': {
        // Back only when the new name is there and the old one free.
        int moved = renameat2(p.fd, s.name.c_str(), p.fd, leaf, RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            struct stat st;
            if (fstatat(p.fd, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0) break;
            if (!McCardAbsent(p.fd, leaf)) {
                ok = false;
                break;
            }
            moved = renameat(p.fd, s.name.c_str(), p.fd, leaf);
        }
        ok = moved == 0 || errno == EEXIST || McCardAbsent(p.fd, s.name.c_str());
        break;
    }
    default:
        break;
    }
    return ok && fsync(p.fd) == 0;
}

// Undoes `steps` last first, then removes the journal: true when all of it
// is on the disk.
bool undo_all(int root, const std::vector<McJournalStep>& steps) {
    bool ok = true;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) ok = undo_step(root, *it) && ok;
    if (!ok) return false;
    if (unlinkat(root, JOURNAL_NAME, 0) != 0 && !McCardAbsent(root, JOURNAL_NAME)) return false;
    if (fsync(root) != 0) return false;
    // Anything still under a kept name is no longer anyone's.
    for (const McJournalStep& s : steps) {
        if (s.kind != 'f') continue;
        Parent p;
        if (open_parent(root, s.path, p)) McCardRemoveEntry(p.fd, McJournalBackupName(p.leaf).c_str());
    }
    unlinkat(root, INDEX_OLD, 0);
    return true;
}

// The journal written anew from the steps in memory, flushed with its
// directory: true when it is on the disk.
bool rewrite(McJournal& j) {
    const int fd = openat(j.root, JOURNAL_NAME, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::string text = std::string(JOURNAL_MAGIC) + "\n";
    for (const McJournalStep& s : j.steps) text += line_of(s);
    const bool ok = write_line(fd, text) && fsync(j.root) == 0;
    close(fd);
    return ok;
}

}  // namespace

std::string McJournalBackupName(const std::string& leaf) { return std::string(BACKUP_PREFIX) + "." + leaf; }

bool McJournalOpen(const McJournal& j) { return j.running; }

int McJournalBegin(McJournal& j, int root) {
    if (j.running) return MC_RES_OK;
    j.root = root;
    j.steps.clear();
    // The index as found, under a second name: a link where the host has
    // them, a copy where it has not.
    if (unlinkat(root, INDEX_OLD, 0) != 0 && !McCardAbsent(root, INDEX_OLD)) return McCardHostFault(errno);
    struct stat st;
    bool index = fstatat(root, INDEX_NAME, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!index && !McCardAbsent(root, INDEX_NAME)) return McCardHostFault(errno);
    if (index && linkat(root, INDEX_NAME, root, INDEX_OLD, 0) != 0) {
        if (int fault = McCardCopyFile(root, INDEX_NAME, INDEX_OLD)) return fault;
    }
    const int fd = openat(root, JOURNAL_NAME, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return McCardHostFault(errno);
    const McJournalStep first{index ? 'i' : 'I', std::string(), std::string()};
    if (!write_line(fd, std::string(JOURNAL_MAGIC) + "\n" + line_of(first)) || fsync(root) != 0) {
        const int err = errno;
        close(fd);
        unlinkat(root, JOURNAL_NAME, 0);
        unlinkat(root, INDEX_OLD, 0);
        return McCardHostFault(err);
    }
    j.fd = fd;
    j.running = true;
    j.steps.push_back(first);
    return MC_RES_OK;
}

int McJournalNote(McJournal& j, char kind, const std::string& path, const std::string& name) {
    if (j.fd < 0) return MC_RES_DENIED;
    McJournalStep s{kind, path, name};
    if (!write_line(j.fd, line_of(s))) return McCardHostFault(errno);
    j.steps.push_back(std::move(s));
    return MC_RES_OK;
}

int McJournalMade(McJournal& j, const std::string& path, const struct stat& st) {
    return McJournalNote(j, 'n', path, identity_of(st));
}

bool McJournalKept(const McJournal& j, const std::string& path) {
    return std::any_of(j.steps.begin(), j.steps.end(),
                       [&](const McJournalStep& s) { return s.kind == 'f' && s.path == path; });
}

int McJournalKeep(McJournal& j, const std::string& path) {
    Parent p;
    if (!open_parent(j.root, path, p)) return McCardHostFault(errno);
    const std::string kept = McJournalBackupName(p.leaf);
    // A kept version left by an earlier operation goes before the line is
    // written: the undo would put it back.
    if (!McCardRemoveEntry(p.fd, kept.c_str())) return McCardHostFault(errno);
    if (int fault = McJournalNote(j, 'f', path)) return fault;
    if (renameat(p.fd, p.leaf.c_str(), p.fd, kept.c_str()) != 0 || fsync(p.fd) != 0) return McCardHostFault(errno);
    return MC_RES_OK;
}

int McJournalCommit(McJournal& j) {
    if (!j.running) return MC_RES_OK;
    close(j.fd);
    j.fd = -1;
    // Not removed: still an operation to undo, from the journal on the disk.
    if (unlinkat(j.root, JOURNAL_NAME, 0) != 0 && !McCardGone(j.root, JOURNAL_NAME)) return McCardHostFault(errno);
    if (fsync(j.root) != 0) {
        // Removed, but whether the removal is kept is not known: the undo
        // runs only once the journal is written again and on the disk;
        // otherwise the operation is let go as the disk holds it, its kept
        // versions left for the next look at the card, which undoes it if
        // the journal comes back and sweeps them if not.
        // A second try rides out one more passing fault.
        const int err = errno;
        if (!rewrite(j) && !rewrite(j)) {
            j.running = false;
            j.steps.clear();
        }
        return McCardHostFault(err);
    }
    j.running = false;
    // What was kept is let go; anything left is swept at the card's next
    // first look.
    for (const McJournalStep& s : j.steps) {
        if (s.kind == 'i') unlinkat(j.root, INDEX_OLD, 0);
        if (s.kind != 'f') continue;
        Parent p;
        if (open_parent(j.root, s.path, p)) McCardRemoveEntry(p.fd, McJournalBackupName(p.leaf).c_str());
    }
    j.steps.clear();
    return MC_RES_OK;
}

int McJournalUndo(McJournal& j) {
    if (!j.running) return MC_RES_OK;
    if (j.fd >= 0) close(j.fd);
    j.fd = -1;
    j.running = false;
    const bool ok = undo_all(j.root, j.steps);
    j.steps.clear();
    return ok ? MC_RES_OK : MC_RES_DENIED;
}

void McJournalDrop(McJournal& j) {
    if (j.fd >= 0) close(j.fd);
    j.fd = -1;
    j.running = false;
    j.steps.clear();
}

int McJournalRecover(int root) {
    std::string text;
    if (!read_all(root, JOURNAL_NAME, text))
        return McCardAbsent(root, JOURNAL_NAME) ? MC_RES_OK : McCardHostFault(errno);
    return undo_all(root, parse(text)) ? MC_RES_OK : MC_RES_DENIED;
}
