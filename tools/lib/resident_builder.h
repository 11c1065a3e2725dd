// The battle's resident archive (data 215), which start-up loads and keeps:
// the character table and the item, skill, magic and sphere tables with the
// texts every menu reads: item names and explanations (message kind 6,
// entry 53191), the system texts (kind 9, entry 60203) and the character
// names (kind 4, entry 52543). The world map, its towns and its camp read
// them as the battle does. Shared by the demo disc writer and the tests.
#pragma once
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"

namespace mk {

constexpr int RESIDENT_FILE = 215;

// The archive's entries.
bool ResidentEntries(std::vector<CdDarEntry>& out, std::string& error);

}  // namespace mk
