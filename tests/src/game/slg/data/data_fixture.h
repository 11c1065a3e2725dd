// A battle for the fighter and unit rules: the character and monster tables
// loaded from an archive, a small battle grid, units placed on it, and
// recorders of the neighbours these rules call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_unit.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"

// What the wrapped neighbours answer and what they were asked.
struct DataFakes {
    int active_unit = -1;
    int rand_value = 0;
    std::map<int, int> skill_param;                 // skill * 100 + level * 10 + type -> value
    std::map<int, int> skill_lv_bonus;              // skill -> item bonus
    std::map<int, int> param_per;                   // equipment status -> percent
    std::map<int, std::vector<int>> item_status;    // item -> its three status ids
    std::map<int, int> love_level;                  // source * 1000 + target -> level
    // Runes: flags, chant turns and the skill that levels each; a rune's
    // area is magic * 100 + range * 10 + level.
    std::map<int, int> magic_flags, chant_turn, magic_skill;
    std::vector<std::string> damage;                // "unit type value wait"
    std::vector<std::string> clears;                // "unit type bit"
    std::vector<std::string> marks;                 // "+bit" / "-bit"
    std::vector<int> mark_slots;                    // the status-effect slot of each
    std::vector<int> deleted_from_turn, chant_cancel, dead_start;
    std::vector<std::pair<int, float>> rise;        // unit, y after the rise
    float rise_time = 0.0f;
};
extern DataFakes dfake;

class Battle : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the tables (the character table given, or the sample one).
    void LoadTables(const std::vector<SCharaDataPre>& chara, const std::vector<SMonsterDataPre>& monster);
    void LoadTableBytes(const std::vector<uint8_t>& chara, const std::vector<uint8_t>& monster);
    // A w x h grid of earth cells with the attributes given row by row (v * w + h).
    void Grid(int w, int h, const std::vector<int>& attributes = {});
    // A unit of `type` for battle character `id` at (v, h); -1 when none.
    int Unit(int id, int v, int h, int type = 0, int dir = 0);
    // A live monster of `kind` at `level` in the next work slot.
    int Monster(int kind, int level);

    std::vector<SCharaDataPre> chara;
    std::vector<SMonsterDataPre> monster;
    std::vector<uint8_t> grid_bytes;
    void* archive = nullptr;
    int blocks = 0;
};

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
