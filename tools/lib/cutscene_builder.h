// The demo battle's cut-scene as word code: the hero walks one cell south and
// turns, the enemy turns to face it, the camera follows the hero, and a line
// of dialogue closes it. Shared by the disc builder and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_grid.h"

namespace mk {

// Event-list number 7 plays stage 2's event 1, whose word code the event
// table keeps at archive entry 12741 (its row in the event ids).
constexpr int CUTSCENE_EVENT_LIST_NO = 7;
constexpr int CUTSCENE_STAGE = 2, CUTSCENE_EVENT_NO = 1;
// The subtitle its message opens (messages 2 and 3: the speaker's name and
// the line).
constexpr int CUTSCENE_SUBTITLE = 1;
// Where the event ids keep the event's message binary and word code.
constexpr uint32_t CUTSCENE_MESSAGES = 12711, CUTSCENE_WORDS = 12741;

// The script as text for the word-code builder; the fighters stand as the
// demo battle places them: the hero on `hero`, the enemy on the next cell east.
std::string BattleCutsceneText(SLGGRID_POS hero);
// The archive entry's bytes.
std::vector<unsigned char> BattleCutsceneBytes(SLGGRID_POS hero);
// Its messages in the five text languages, as a kind-200 message binary.
bool BattleCutsceneMessages(std::vector<unsigned char>& out, std::string& error);
// Both as the entries of the archive that plays it: the word code at
// CUTSCENE_WORDS, the messages at CUTSCENE_MESSAGES.
bool BattleCutsceneEntries(SLGGRID_POS hero, std::vector<CdDarEntry>& out, std::string& error);

}  // namespace mk
