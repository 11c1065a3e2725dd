// The card's room: clusters the entries take against the card's capacity,
// and the host disk's room, which a save must fit in before it changes
// anything.
#pragma once
#include <cstdint>
#include <string>

#include "platform/mc/mc_card_state.h"

namespace mc_card_state {

int64_t clusters_of(int64_t bytes);
// The space the entries take, with the open writes of the slot.
Usage card_usage(int slot, Known& k);
int64_t used_clusters(const Usage& u);
int64_t free_clusters(int slot, Known& k);

// What the host's disk can still take under the slot directory, in bytes
// (-1 when the host does not say), and its block size.
struct HostRoom {
    int64_t bytes;
    int64_t block;
    // What a file of `size` bytes takes: whole blocks.
    int64_t taken(int64_t size) const { return (size + block - 1) / block * block; }
};

HostRoom host_room(int fd);
int64_t index_copy_room(Known& k, const HostRoom& room);
bool room_to_rewrite(Known& k, const std::string& rel, int dirfd);

}  // namespace mc_card_state
