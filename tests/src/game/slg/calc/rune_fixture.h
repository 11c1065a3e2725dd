// The world of the calc fixture grown by what a magic being executed reads
// and changes: magic areas as lists of cells, the map's size and attributes,
// the effect data loads, recorders of numbers, motions, sounds, voices and
// battle-wide statuses, and a scripted magic control standing in for the
// spell's effect: it calls the battle back at chosen frames, releases the
// characters and ends when told.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "src/game/efct/efct_magic_control.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_rune.h"
#include "tests/src/game/slg/calc/calc_fixture.h"

struct RuneMagic {
    int select = 4, through = 0;
    std::vector<SLGGRID_POS> cells;   // the effect area laid at the aimed cell
    int atr_change = 0, atr_turns = 0;
};

struct RuneNumber {
    int unit, value, type, wait;
};

struct RuneScript {
    // Callbacks at game frames counted from the effect's start.
    std::multimap<int, std::function<void(EfctMagicControl*)>> at;
    int release_frame = 1;   // -1: never releases the characters
    int end_frame = 2;       // -1: the script never ends
};

struct RuneWorld {
    std::map<int, RuneMagic> magic;
    int nums_v = 10, nums_h = 10;
    bool has_efct = true;    // effect data can be attached
    int load_frames = 0;     // frames until a queued file is loaded
    std::vector<RuneNumber> numbers;
    std::vector<std::pair<int, int>> motions;   // (unit, motion)
    std::vector<int> se;
    std::vector<std::pair<int, int>> voices;    // (unit, voice)
    std::vector<std::pair<int, int>> game_status;
    std::vector<std::pair<SLGGRID_POS, int>> atr_changes;
    std::vector<std::pair<short, short>> efct_cells;   // cells handed to the effect (h, v)
    std::map<int, int> sphere_info, ride_type, magic_count;
    std::vector<int> serifu;                    // units that said a balloon
    std::vector<std::pair<int, int>> swallowed; // (caster, unit)
    std::map<int, int> unite_of;                // magic -> unite attack
    std::vector<std::pair<int, int>> items;     // (item, count) added to the stage's items
    int dialog_frames = 0;                      // frames the item dialog stays open
    RuneScript script;
    EfctMagicControl* efct = nullptr;   // the live scripted effect
    int created = 0, destroyed = 0;
    SubCharacter* sc = nullptr;         // one per unit
};

extern RuneWorld rw;

class RuneTest : public CalcTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the battle task list for `frames` game frames.
    void Frames(int frames);
    // Frames until no rune work is in use (the count), -1 at `cap`.
    int RunRune(int cap = 10000);
    SubCharacter* Sc(int unit) { return &rw.sc[unit]; }
    // Caster 0 (player, MAG 50) on the cell (0, 0), stream draws at their middle.
    void AddCaster();
    // A magic of one effect entry on anyone (target kind 4): its type, its
    // effect kind and power, its select type and its area.
    void AddMagic(int id, int type, int kind, int power, int select, std::vector<SLGGRID_POS> cells);
};
