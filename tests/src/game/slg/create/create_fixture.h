// A battle for unit creation and the unit suspend data: the sample character
// and monster tables, a small grid, a scripted stage, the test task list, and
// recorders of the neighbours the creation calls (scene characters, ride-on
// pairs, appearance effects, the camera).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit.h"
#include "tools/lib/slgdata_builder.h"

struct CreateFakes {
    // The stage.
    int stage_id = 0;
    int average_level = 0, enemy_level = 1;
    std::map<int, std::vector<STAGE_UNIT_DATA>> groups;
    std::vector<STAGE_ITEM_DATA> items;
    std::set<int> items_taken;
    // Scene characters: the ids that fail to make one; those made, deleted.
    std::set<int> no_scene;
    std::vector<int> made, deleted;
    std::set<int> loading;   // characters whose model is still loading
    // Calls, in order: "ride on|off A B", "appear UNIT at T", "camera follow 0|1".
    std::vector<std::string> log;
    float now = 0.0f;        // frame time so far
    int efct_frames = 3;     // frames an appearance effect runs
    std::map<int, int> efct_age;
};
extern CreateFakes cfake;

class Create : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A w x h grid of plain cells.
    void Grid(int w, int h);
    // Runs frames of `dt` seconds through the test task list.
    void Frames(int n, float dt = 0.05f);
    // Marks a cell as standing under another unit (index 78).
    static void Block(int v, int h);
    // A stage unit record.
    static STAGE_UNIT_DATA StageUnit(int chara_id, int unit_type, int v, int h, int dir = 0);
    // A monster kind's battle character id (not yet attached).
    static int MonsterKind(int kind) { return SLG_MONSTER_ID_FLAG | kind; }
    // Lines of the call log starting with `prefix`, in order.
    static std::vector<std::string> Log(const std::string& prefix);

    std::vector<SMonsterDataPre> monster;
    void* archive = nullptr;
    int blocks = 0;
};

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
