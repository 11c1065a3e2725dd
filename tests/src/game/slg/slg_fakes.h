// The battle field's neighbours as the tests script them: a map grid of
// flat cells, unit sizes and kinds, the battle mode, move-cost works, level-up
// and item records, and recorders of the scene-character calls.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "src/game/g_map_grid.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_task.h"
#include "src/map3d/m3_sc.h"

struct FakeMapGrid {
    bool loaded = false;
    int nx = 0, nz = 0;
    zuFVec start = {0, 0, 0, 0};
    float ground_y = -50.0f;
    std::vector<CellInfo> cells;   // x * nz + z
    std::map<long, std::pair<zuFVec, zuFVec>> planes;   // cell -> its planes (default flat at ground_y)
    void* editer_data = nullptr;

    void Load(int x, int z, zuFVec s, float y = -50.0f) {
        loaded = true;
        nx = x;
        nz = z;
        start = s;
        ground_y = y;
        cells.assign(static_cast<size_t>(x) * z, CellInfo{});
        for (auto& c : cells) c.use = 1;
    }
    CellInfo* Cell(int x, int z) { return &cells[static_cast<size_t>(x) * nz + z]; }
};

struct FakeWorld {
    FakeMapGrid grid;
    std::map<int, int> unit_size;    // unit -> size (default 0)
    std::map<int, int> air_unit;     // unit -> 1 flies
    std::map<int, int> love_level;   // source * 100 + target -> level (default 0)
    std::map<int, int> love_point;
    std::vector<unsigned char> attack_shape;   // area data entry of every attack
    int game_mode = 0, radar = 0, pturn_step = 0;
    std::map<int, bool> cost_work;   // unit -> has a move-cost work needing a build
    std::vector<int> cost_builds;    // units whose build started
    std::vector<std::pair<int, int>> level_ups;   // (chara, level)
    std::map<int, SLG_ITEM_EQUIP_DATA> equip_items;
    std::map<int, int> use_items;
    std::map<int, std::pair<int, int>> spheres;   // sphere -> (info, weapon type)
    std::vector<std::string> sc_log;
    // The stage: party entries (character, mount, cell, facing), event
    // checks that hold with their groups, and the creations asked for.
    int stage_id = 0;
    struct Member {
        int chara, mount, v, h, dir;
    };
    std::vector<Member> party;
    std::map<int, int> event_group;   // event check -> group
    std::vector<std::string> created;
    SubCharacter* model = nullptr;   // what gSlgModelCreate hands out
    int paused = 0, unpaused = 0, updates = 0;
    std::vector<std::pair<uintptr_t, float>> set_pos;   // scene character, x
};

extern FakeWorld fake;
void FakeReset();
