// The texts every menu reads, for the battle's resident archive (data 215),
// which start-up loads and keeps beside the battle's tables
// (tools/lib/battle_builder.h): item names and explanations (message kind 6,
// entry 53191), the system texts (kind 9, entry 60203), the character names
// (kind 4, entry 52543), the battle menu's texts (kind 11, entry 51335) and
// the names of the hero's rune and magic (kinds 7 and 8, entries 52599 and
// 52597).
// The world map, its towns and its camp read them as the battle does; the
// demo disc adds the world-map texts (kind 10, entry 54159,
// tools/lib/wmap_builder.h), which the load screen at the title reads too.
#pragma once
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"

namespace mk {

constexpr int RESIDENT_FILE = 215;
// The character name (kind 4) of the first battle's enemy, whose record
// the demo disc points at it.
constexpr int DEMO_ENEMY_NAME_MSG = 503;

// A message text by its number.
struct MessageText {
    int id;
    const char* text;
};

// Message entry `no` of `count` texts, empty but for those listed, the same
// in every language, appended to `out`.
bool MessageTextEntry(unsigned no, const std::vector<MessageText>& texts, int count, std::vector<CdDarEntry>& out,
                      std::string& error);

// The texts' entries, added to `out`.
bool ResidentEntries(std::vector<CdDarEntry>& out, std::string& error);

}  // namespace mk
