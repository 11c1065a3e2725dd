// A battle's whole data as archive entries, built on the host for mkslgdata,
// the demo disc and the tests: the battle tables, the area data, the AI
// weights, the attack, sound, unite and balloon data, and one stage (its
// data file at the stage table's entry, the all-stages file and the stage
// messages). Layouts in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/stage_builder.h"

namespace mk {

// The entries with `stage` as the data file at `stage_entry`.
std::vector<CdDarEntry> BattleDataEntries(const StageFile& stage, uint32_t stage_entry);

// The demo battle's fighters: the hero a new game's party holds, and the
// enemy, a record of its own that no party takes in; they wear battle
// models 1 and DEMO_ENEMY_MODEL, whose entries the battle's resident archive
// holds (an enemy's model is not loaded with the party's). The party's
// second member, in it from the new game on, wears model 2.
constexpr int DEMO_HERO = 75, DEMO_ENEMY = 60, DEMO_SECOND_MEMBER = 2;
constexpr int DEMO_ENEMY_MODEL = 3;
// The hero's cell on the demo battle map's 6 x 6 grid, near its middle.
constexpr SLGGRID_POS DEMO_BATTLE_CELL = {2, 2};

// The demo battle, stage 2000: the hero (group 0, forced) faces the enemy
// (group 1) on the next cell east, on `map_id`'s grid;
// the defaults decide (no enemy left wins, no party member left loses).
StageFile DemoBattleStage(int map_id, SLGGRID_POS player);

}  // namespace mk
