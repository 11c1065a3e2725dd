// Effect descriptions for tests: a usable node (EfctInitData) with its child
// table, scripts and type data bytes, every block from the engine heap and
// listed in `blocks` for the caller to free.
#pragma once
#include <vector>

#include "src/game/efct/efct_loading_data.h"
#include "zu/zu_types.h"

EfctInitData* EfctTestNode(std::vector<void*>& blocks, int id, const char* name,
                           const std::vector<EfctInitData*>& children, const std::vector<std::vector<u32>>& scripts,
                           const void* typeData = nullptr, size_t typeBytes = 0);

// A stored effect binary copied into the engine heap (a block listed in
// `blocks`), checked and made usable in place as an attach does: its root,
// or null when the check or the unserializing refuses it.
EfctInitData* EfctTestAttachBinary(std::vector<void*>& blocks, const std::vector<unsigned char>& binary);
