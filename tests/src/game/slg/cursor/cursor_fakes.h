// The cursor's neighbours as the tests script them: pad 0 and the stick,
// the player turn and the turn order, unit sizes, hit points and attack
// sides, a unite attack, a flat map grid, the sound calls made and the
// strips drawn (GS drawing stays off: the GL calls are only recorded).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"

struct CursorFake {
    u16 repeat = 0, press = 0, push = 0;   // pad 0 this frame
    float stick = 0.0f;
    u16 stick_dirs = 0;
    int df = 1;
    std::set<int> repeat_f, press_f;   // game functions repeating / held
    std::vector<int> se;
    int active = -1, step = 0, current = -1;
    std::vector<int> turn;   // the turn order
    std::map<int, int> magic_attribute, magic_type;   // rune -> target attribute, type
    std::map<int, int> magic_flags;                   // rune -> flags
    std::map<int, int> free_area;                     // rune * 10 + range -> cursor area type
    std::set<int> dir_mode;                           // units that attack by direction
    int unite_magic = 0;                              // the rune of every unite attack
    std::map<int, int> size, hp, catch_type, damage, attack_area;
    std::set<int> talkers;   // units the others may talk to
    int force_boot_dir = -1, unite_dir = -1;
    SLGGRID_POS unite_base = {0, 0};
    struct Strip {
        unsigned texture;
        std::vector<zuFVec> vertices;
        std::vector<std::array<float, 2>> uv;   // each vertex's texture coordinates
    };
    std::array<float, 2> uv = {0, 0};
    std::vector<Strip> strips;
    unsigned texture = 0;
    std::map<int, SlgTaskFunc> tasks;   // battle tasks by priority
    int (*queued_draw)(void*) = nullptr;   // the last draw task queued
};
extern CursorFake cf;

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
inline bool operator==(SLGGRID_POS a, SLGGRID_POS b) { return a.v == b.v && a.h == b.h; }
inline std::ostream& operator<<(std::ostream& o, SLGGRID_POS p) { return o << "(" << int(p.v) << "," << int(p.h) << ")"; }

// A battle field of w x h earth cells with area data, the unit work and the
// cursor; shape 1 is the four neighbours, shape 2 the two cells ahead,
// shape 3 {(-1, 1), (-1, 0), (2, 0)}.
class CursorField : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int AddUnit(int type, SLGGRID_POS pos, int size = 0);
    // One frame of cursor input with these buttons repeating.
    void Frame(u16 repeat = 0);
    int w = 12, h = 10;
    void* archive = nullptr;
    int blocks = 0;
};
