// A small battle map for the setup's menus: units with their characters,
// cells and facings, the placement area, the grid cursor. Unit creation,
// deletion, placing and riding act on it; Check() asserts that no two units
// share a cell and that every character stands in one unit at most.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "src/game/slg/slg_grid.h"

struct SetupWorld {
    struct Unit {
        int chara = 0, rider = 0, v = 0, h = 0, dir = 0, type = 0;
    };
    std::map<int, Unit> units;
    std::vector<std::pair<int, int>> area;   // placement cells (v, h)
    std::map<std::pair<int, int>, int> default_dir;
    SLGGRID_POS cursor{0, 0};
    bool locked = true;
    int full_from = 79;                      // unit records at or above are taken
    std::map<int, int> ride_chara;           // ride-on type -> mount
    std::set<std::pair<int, int>> ride_able;
    std::vector<int> loads;                  // characters whose models were loaded
    void* area_block = nullptr;
    bool shown = false;                      // the grid cursor drawn
    std::vector<int> events;                 // events loaded
    int event_frames = 0;                    // frames the loaded event still runs
    int Unit_At(int v, int h) const {
        for (const auto& [i, u] : units)
            if (u.v == v && u.h == h) return i;
        return -1;
    }
    ::testing::AssertionResult Check() const;
};

extern SetupWorld world;
