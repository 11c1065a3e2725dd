// The battle field as the area tests script it: a grid read from grid data,
// the area data entry in a loaded archive, units with scripted movement
// properties, ships, runes, unite attacks, the cursor's move-direction
// record and a battle task list run frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"

struct FakeTask {
    int priority;
    SlgTaskFunc func;
    void* data;
    SlgTaskFunc dest = nullptr;
    std::string name;
    bool alive = true;
    float wait = -1.0f;   // >= 0: seconds to wait before the next call
    float waited = 0.0f;
};

struct AreaFake {
    std::map<int, int> jump, move_type, move_power, size, no_away;   // by unit
    std::map<int, int> ship_at;     // cell v * 80 + h -> ship unit
    std::map<int, int> ship_shown;  // ship unit -> shown
    int record_dir = -1;
    int foot_se = 0;
    std::map<int, int> magic_flag;                // magic -> flags
    std::map<std::pair<int, int>, int> magic_area;   // (magic, range) -> area type
    std::deque<FakeTask> tasks;
    FakeTask* running = nullptr;
    // The move tasks' neighbours: motions, fades, display, sounds and
    // effects are logged in call order; a unit's one-shot motion runs while
    // `motion_busy` says so.
    std::vector<std::string> log;
    std::map<int, int> motion_busy, auto_attr, throw_weapon;
    int foot_steps = 0, ai_speed = 2, pad_held = 0;
    // One unite attack: its id in slot 0 of `unite_unit`, its joining
    // characters and formation type; usable while `unite_unit` stands on
    // `unite_usable_at`.
    int unite_unit = -1, unite_id = 0, unite_formation = -1;
    std::vector<int> unite_join;
    SLGGRID_POS unite_usable_at = {-1, -1};
    std::vector<SLGGRID_POS> unite_tries;   // cells the unit stood on when asked
};
extern AreaFake af;

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
inline bool operator==(SLGGRID_POS a, SLGGRID_POS b) { return a.v == b.v && a.h == b.h; }
inline std::ostream& operator<<(std::ostream& o, SLGGRID_POS p) { return o << "(" << int(p.v) << "," << int(p.h) << ")"; }
std::vector<SLGGRID_POS> Cells(const SLGGRID_AREAINFO* area);
// The log joined with "; ", then cleared.
std::string TakeLog();
int UsedSlots();

// Runs every living task once, in ascending priority (a task still waiting
// counts the frame time, gGetDT, instead); those that answer nonzero end
// (their destructor runs).
void RunTaskFrame();

// A battle field: the grid work with area data and a grid of w x h cells
// (earth at height 0 unless set), and the unit work.
class Field : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the grid and the area data (the sample shapes unless given).
    void Load(std::vector<mk::AreaShape> shapes = {});
    void LoadAreaData(const std::vector<uint8_t>& bytes);
    void Set(int v, int h, int height, int type = 1) { cells[static_cast<size_t>(v) * w + h] = {height, type, 0}; }
    // A unit of `type` on `pos` with a move work.
    int AddUnit(int type, SLGGRID_POS pos, int chara_id = 0);
    int w = 12, h = 10;
    std::vector<mk::GridCell> cells;
    void* archive = nullptr;
    int blocks = 0;
};

// Shapes of the tests: 0 empty, 1 the four neighbours, 2 {(-1, 1), (-2, 0)}
// reaching 2, 3 a line of five ahead, 4 three in a row, 5..139 neighbours.
std::vector<mk::AreaShape> TestShapes();
