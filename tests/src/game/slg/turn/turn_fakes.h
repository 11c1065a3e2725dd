// The unit turn's neighbours as its tests script them: the pad's function
// keys and the stick, the command chosen from the command list, the AI's
// action list, the field's answers on moves and attacks, unit statuses and
// sizes, the turn order and the AI speed; recorders of sounds, moves,
// attacks, bookings and the break and retry requests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "src/game/g_2d.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "zu/graph/zu_graphic.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_step.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"
#include "src/game/slg/sys/slg_savedata.h"

struct TurnFake {
    std::set<int> push;                 // function keys newly pressed this frame
    std::set<int> repeat, press;        // function keys repeating / held
    float stick_x = 0, stick_y = 0;
    std::map<int, int> select;          // menu -> the next answer of SlgMenu_GetSelect (used once)
    std::set<int> scripted_menus;       // menus whose answers come from `select`
    int sub = 0;                        // the next answer of the menu window's input step (used once)
    u16 pad_repeat = 0;                 // pad 0's repeating buttons
    std::function<int(SLG_AI_RESULT_WORK*)> ai;   // null: one WAIT at once
    int ai_calls = 0;
    std::set<long> bad_cells;           // cells (v * 256 + h) no move may end on
    std::set<int> no_attack;            // targets that may not be attacked
    int move_frames = 2;                // frames a move lasts
    std::map<int, int> status;          // unit -> status bits
    std::map<int, int> size, chara;     // unit -> size (0), leading character (1)
    int ai_speed = 2;
    int suspend_answer = 0;             // SlgMcStepSuspendResumeMain's answer
    SLG_TURN_PRIM entry{};              // the current turn entry
    std::vector<int> turn_order;
    std::vector<int> se;
    std::vector<std::pair<int, int>> moves, attacks, dir_attacks;   // (unit, cell or target or dir)
    std::vector<int> booked;            // units whose turn was booked
    int breaks = 0, retries = 0, title_selection = -1, simulation_change = -1;
    std::map<int, int> move_area, attack_area;   // unit -> last area switch
    int sub_move = 0;                   // rows the menu window's input step moves the cursor
    int unite_id = -1;                  // the unite attack in every unit's first slot
    std::set<int> announced;            // unite attacks announced
    std::vector<std::pair<int, int>> balloons;   // (unit, talk type)
    int preview_resets = 0;
    std::set<int> riding;               // units riding a mount
    int first_move_event = 0;           // the first-move tutorial event is pending
    int event_frames = 0;               // frames the tutorial event runs
    int tutorial_main = 0, tutorial_end = 0;
};
extern TurnFake tf;

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
inline int Cell(SLGGRID_POS p) { return p.v * 256 + p.h; }

using Ints = std::vector<int>;

// An 8 x 8 battle field with the task list, the units, the cursor and the
// battle menus: a player unit at (2, 2), an enemy at (2, 5), in that turn order.
class TurnField : public testing::Test {
protected:
    void SetUp() override {
        tf = TurnFake{};
        blocks = zuMemBlockCount();
        StepInit();
        zuGraphicInit();
        gTaskInit();
        MemoryInit();
        gObject2dHead_InitWork();
        gObject2d_InitWork(MEMORY_OBJECT2D, OBJECT2D_MAX);
        DarInit();
        std::vector<mk::AreaShape> shapes(2);
        shapes[1] = mk::Diamond(1);
        archive = DarFixtureAdd({{SLGGRID_AREA_DATA_ID, 0, mk::AreaData(shapes)}});
        ASSERT_NE(archive, nullptr);
        SlgTask_Init();
        SlgGrid_Init();
        const std::vector<uint8_t> grid = mk::GridFile(8, 8, std::vector<mk::GridCell>(64));
        MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
        SlgUnit_Init();
        SlgCursor_Init();
        SlgMenu_Init();
        SlgPTurn_Init();
        gSetIPF(2);
        gSetDT(2.0f / 59.94f + 2e-7f);
        player = AddUnit(SLGUNIT_TYPE_PLAYER, P(2, 2));
        enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 5));
        tf.turn_order = {player, enemy};
    }
    void TearDown() override {
        SlgPTurn_Quit();
        SlgMenu_Quit();
        SlgCursor_Quit();
        SlgUnit_Quit();
        SlgGrid_Quit();
        SlgTask_Quit();
        DarFixtureRelease(archive);
        DarQuit();
        gObject2d_QuitWork(MEMORY_OBJECT2D);
        gTaskQuit();
        EXPECT_EQ(zuMemBlockCount(), blocks);
        tf = TurnFake{};
    }
    int AddUnit(int type, SLGGRID_POS pos) {
        SLGUNIT_WORK* u = _slgunit_get_blank_unitwork(-1, type);
        EXPECT_NE(u, nullptr);
        u->unit_type = static_cast<s8>(type);
        SlgUnit_SetPos(u->unit_index, &pos);
        return u->unit_index;
    }
    // One battle frame of the unit's turn: the turn's driver, then the task
    // list. `keys` are pressed in this frame only.
    int Frame(int unit, std::set<int> keys = {}) {
        tf.push = std::move(keys);
        const int ret = SlgPTurn_Exec(unit);
        SlgTask_Exec();
        tf.push.clear();
        return ret;
    }
    // Frames until the turn reports its end (the count), or -1 at `cap`.
    int RunTurn(int unit, int cap = 300) {
        for (int f = 1; f <= cap; f++)
            if (Frame(unit)) return f;
        return -1;
    }
    int RunUntilStep(int unit, int step, int cap = 100) {
        for (int f = 1; f <= cap; f++) {
            Frame(unit);
            if (SlgPTurn_GetStep() == step) return f;
        }
        return -1;
    }
    // Chooses a command from the command list and runs until the step of the
    // command with the list closed (the frames, -1 when not reached).
    int ChooseCommand(int unit, int command, int step) {
        tf.sub = command;
        const int frames = RunUntilStep(unit, step);
        Settle(unit);
        return frames;
    }
    // Frames until the command menu has closed.
    void Settle(int unit) {
        for (int f = 0; f < 10 && !SlgMenu_IsEnd(0); f++) Frame(unit);
    }
    int player = -1, enemy = -1, blocks = 0;
    void* archive = nullptr;
};

