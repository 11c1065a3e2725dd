// The demo battle's effects: the common-effect tables with one small common
// effect, the hero's hit marks, the system glare, and the hero's rune with
// the data file of its magic, whose cast the battle frames with glare and
// darkening.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_chara.h"

namespace mk {

// The hero's rune: sphere 8, whose first level is magic 9 (an attack magic
// without chant, aimed at a cell next to the caster).
constexpr int DEMO_RUNE_SPHERE = 8;
constexpr int DEMO_RUNE_MAGIC = 9;

// The common-effect tables (top level 14102, tables 0 and 1 naming one small
// effect for every id the battle starts), the hit-mark effects of the demo's
// blows and the system glare data (42885), for the battle's resident archive.
std::vector<CdDarEntry> DemoBattleEffectEntries();

// An effect of one node that waits `seconds` and ends, drawing nothing
// (entries header and binary).
std::vector<CdDarEntry> DemoQuietEffect(uint32_t header, uint32_t binary, const char* name, float seconds);

// The death effect of a fallen unit (each of the data headers `headers`):
// pale motes burst from it and fade as the unit leaves the map, 0.3 s later.
std::vector<CdDarEntry> DemoDeathEffectEntries(const std::vector<uint32_t>& headers);

// Gives the hero the rune and makes the rune usable in the sphere table
// among the resident entries.
void DemoGiveHeroRune(std::vector<SCharaDataPre>& charas, std::vector<CdDarEntry>& entries, int hero);

// The magic's data file (its data id and archive): a battle-map magic whose
// cell effect (rising sparks) and damage reaction start on the struck cell;
// its glare part is eased into the system glare; it holds the cast for
// three seconds, then ends the magic, which releases the characters.
int DemoRuneDataID();
bool DemoRuneArchive(std::vector<unsigned char>& out, std::string& error);

}  // namespace mk
