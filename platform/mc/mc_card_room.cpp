#include "platform/mc/mc_card_room.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <iterator>

#include "platform/mc/mc_card_names.h"

namespace mc_card_state {

using mc_card_names::child_path;

int64_t clusters_of(int64_t bytes) { return (bytes + CLUSTER - 1) / CLUSTER; }

namespace {

void walk_usage(Known& k, const std::string& rel, int dirfd, Usage& u, int depth) {
    const std::vector<Child>& kids = listing(k, rel, dirfd);
    u.entries[rel] += 2 + static_cast<int64_t>(kids.size());
    for (const Child& c : kids) {
        if (c.kind == K_FILE) {
            u.file_clusters += clusters_of(c.size);
        } else if (depth < MAX_DEPTH) {
            int err = 0;
            std::string sub = child_path(rel, c.name);
            int fd = dir_fd(k, sub, &err);
            if (fd >= 0) walk_usage(k, sub, fd, u, depth + 1);
        }
    }
}

// Directories take one cluster per two entries, files whole clusters; open
// writes count with the size and the entry their close will leave.
void card_usage_known(Known& k) {
    if (k.usage_known) return;
    k.usage = Usage();
    walk_usage(k, "", k.root, k.usage, 0);
    k.usage_known = true;
}

}  // namespace

Usage card_usage(int slot, Known& k) {
    card_usage_known(k);
    Usage u = k.usage;
    for (const File& f : w.files) {
        if (!open_write(f, slot)) continue;
        if (f.is_new) u.entries[f.dir] += 1;
        u.file_clusters += clusters_of(f.staged) - clusters_of(f.committed);
    }
    return u;
}

int64_t used_clusters(const Usage& u) {
    int64_t used = u.file_clusters;
    for (const auto& [dir, n] : u.entries) used += (n + 1) / 2;
    return used;
}

// The free clusters now; the kept space is copied only when writes are open
// on the slot (an information request asks with every operation).
int64_t free_clusters(int slot, Known& k) {
    int64_t used = 0;
    if (std::any_of(std::begin(w.files), std::end(w.files), [&](const File& f) { return open_write(f, slot); })) {
        used = used_clusters(card_usage(slot, k));
    } else {
        card_usage_known(k);
        used = used_clusters(k.usage);
    }
    return std::max<int64_t>(w.capacity[slot & 1] - used, 0);
}

HostRoom host_room(int fd) {
    struct statvfs st;
    if (fstatvfs(fd, &st) != 0 || st.f_frsize == 0) return {-1, 1};
    const int64_t block = static_cast<int64_t>(st.f_frsize);
    return {static_cast<int64_t>(st.f_bavail) * block, block};
}

// What a copy of the index with a line more takes: every change writes one
// beside the index before it replaces it.
int64_t index_copy_room(Known& k, const HostRoom& room) {
    constexpr int64_t INDEX_LINE = 128;
    index_of(k);
    return room.taken(static_cast<int64_t>(k.text.size()) + INDEX_LINE);
}

// A save writes its files one after another, each staged beside its old
// version and renamed over it at its close, and rewrites the index with
// each; the versions it replaced stay until the operation is through (the
// undo). At the first write opened in a directory in an operation (each
// begins with an information request) the host must have room, in its own
// blocks, for a new version of every file there and for one of the index
// with a line more: a save that cannot fit is refused before it changes
// anything, and one that meets a disk filled behind it is undone.
bool room_to_rewrite(Known& k, const std::string& rel, int dirfd) {
    if (k.rewriting.count(rel)) return true;
    const HostRoom room = host_room(dirfd);
    int64_t need = index_copy_room(k, room);
    for (const Child& c : listing(k, rel, dirfd))
        if (c.kind == K_FILE) need += room.taken(c.size);
    if (room.bytes >= 0 && need > room.bytes) return false;
    k.rewriting.insert(rel);
    return true;
}

}  // namespace mc_card_state
