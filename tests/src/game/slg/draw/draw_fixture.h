// The grid drawing and the unit highlight on a small battle map in front of
// the camera: a 6 x 6 map grid of 100-unit cells bound as the map's grid,
// the grid work and the unit work set up on it, and recorders for the draw
// tasks queued, the B-splines drawn and the player turn's neighbours.
#pragma once
#include <vector>

#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_draw.h"
#include "src/game/slg/slg_unit.h"
#include "tests/src/game/shadow/shadow_fixture.h"
#include "tools/lib/map_builder.h"

struct QueuedTask {
    int level;
    int (*func)(void*);
    void* data;
};

struct DrawFakes {
    std::vector<QueuedTask> queued;            // gTaskAdd1 calls of list 1
    std::vector<std::vector<zuFVec>> splines;  // control vertices drawn
    int map_id = 0, step = 0, ai_turn = 0, throw_weapon = 0;
    std::vector<int> cannot_attack;            // targets the attack check refuses
    std::vector<SLGGRID_POS> attack_cells;     // the made attack area's cells
    int attack_height_check = -1;              // as asked of the builder
};
extern DrawFakes df;

class GridDraw : public ShadowTest {
protected:
    static constexpr int N = 6;
    void SetUp() override;
    void TearDown() override;
    // Binds a 6 x 6 grid (ground at y 100, rows far to near); `tweak`
    // changes cell (x, z) records.
    void BindGrid(std::function<void(int, int, CellInfo&)> tweak = [](int, int, CellInfo&) {});
    // A shown area of `draw_type` over the given cells.
    SLGGRID_AREAINFO* Area(int draw_type, std::vector<SLGGRID_POS> cells, int color = 0);
    // Runs one draw task and gives the primitives the GS got.
    std::vector<GsPrim> Draw(int (*task)(void*), void* data);
    // A unit of `type` standing on `pos`.
    int AddUnit(int type, SLGGRID_POS pos);
    void* grid_ = nullptr;
    int blocks_ = 0;
};

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
