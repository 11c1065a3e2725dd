// What the demo battle's own screens read besides the windows' plates: the
// pre-battle setup's texts, the result dialogs' sentences, the skills' and
// monsters' names, the units' speech lines, the stage menu's picture, the
// grid-mode icons, the battle events' skip icon and the result screen's item panel,
// and the effects the battle loads for every unit (the arrows of bows, the
// warp, the status marks' parts, the fire rune's emblem and the death
// effect).
#pragma once
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"

namespace mk {

// The setup's texts (message kind 10, entry 54587), the result dialogs'
// (kind 16, entry 11629), the skills' names and explanations (kind 17, entry
// 52847), the monsters' names (kind 5, entry 52899) and the units' speech
// lines (kind 19, entry 14975), for the battle's resident archive.
bool DemoBattleScreenTexts(std::vector<CdDarEntry>& out, std::string& error);

// The battle screens' textures as kind-2 entries, for the menu system file:
// the stage menu's picture (18185), the grid-mode icons (17356 to 17359:
// cells in full, in lines, only those in reach, none) and the skip icon
// (17914).
bool DemoBattleScreenTexEntries(std::vector<CdDarEntry>& out, std::string& error);

// The result screen's item panels, one a language group (17726, 18165).
std::vector<uint32_t> DemoResultItemPanels();

// The effects every battle asks for, for the battle's resident archive: the
// arrows' data (11690, 11668, 48920), the warp (16054), the status marks'
// parts (55401, 48254) and the emblem of the hero's rune (53472) as short
// effects that draw nothing, and the death effect of a normal-sized unit
// (38062), which a unit that leaves the battle alive shows too (48176).
std::vector<CdDarEntry> DemoBattleUnitEffects();

}  // namespace mk
