/*
 * Remembers one host directory per card slot, keyed by the slot number's lowest bit.
 */
#include "platform/mc/mc_host_dirs.h"

namespace {

std::string slot_dirs[2];

}  // namespace

void McHostSetSlotDir(int slot, const std::string& dir) { slot_dirs[slot & 1] = dir; }
const std::string& McHostSlotDir(int slot) { return slot_dirs[slot & 1]; }
