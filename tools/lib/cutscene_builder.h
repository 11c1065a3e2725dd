// The demo battle's cut-scene as word code: the hero walks one cell south and
// turns, the enemy turns to face it, the camera follows the hero, and a line
// of dialogue closes it. Shared by the disc builder and the tests.
#pragma once
#include <string>
#include <vector>

#include "src/game/slg/slg_grid.h"

namespace mk {

// Event-list number 7 plays stage 2's event 1, whose word code the event
// table keeps at archive entry 12741 (its row in the event ids).
constexpr int CUTSCENE_EVENT_LIST_NO = 7;
constexpr int CUTSCENE_STAGE = 2, CUTSCENE_EVENT_NO = 1;
// The subtitle its message opens.
constexpr int CUTSCENE_SUBTITLE = 1;

// The script as text for the word-code builder; the fighters stand as the
// demo battle places them: the hero on `hero`, the enemy on the next cell east.
std::string BattleCutsceneText(SLGGRID_POS hero);
// The archive entry's bytes.
std::vector<unsigned char> BattleCutsceneBytes(SLGGRID_POS hero);

}  // namespace mk
