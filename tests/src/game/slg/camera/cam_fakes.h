// The battle camera's and the attack feedback's neighbours as the tests
// script them: a flat grid with chosen heights and kinds, the grid cursor,
// the pad, and recorders of the view, focus, sound and effect calls.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/game/slg/slg_grid.h"
#include "zu/zu_vector.h"

struct SubCharacter;
struct EfctHeader;

namespace camfake {

constexpr float kCell = 100.0f;   // world units between cell centres

struct World {
    std::map<std::pair<int, int>, float> height;   // (v, h) -> centre y (default 0)
    std::map<std::pair<int, int>, int> kind;       // (v, h) -> terrain kind (default 1)
    SLGGRID_POS cursor{0, 0};
    int cursor_moved = 0;
    int push_camera_button = 0;
    float stick_x = 0.0f, stick_y = 0.0f;
    zuFVec eye{}, look{};
    int views = 0;
    float model_scale = -1.0f;
    int focus_mode = -1;
    std::map<int, std::pair<int, float>> focus;   // level -> (count, distance)
    float fovy = 0.0f;
    int fog_power = -1;
    std::vector<int> sounds;                        // gSoundSECall numbers, in order
    // Units: character or monster id of slot 0 (unit -> id), monsters, their
    // current models, type flags and weapon types.
    std::map<int, int> unit_chara;
    std::map<int, int> monster;       // id -> 1
    std::map<int, int> model;         // id -> model (default 1)
    std::map<int, int> type_flags;    // id -> flag bits
    std::map<int, int> weapon;        // id -> weapon type
    // Scene characters and places of units.
    std::map<int, SubCharacter*> scp;          // unit -> slot 0's character
    std::map<int, int> throw_weapon;           // unit -> 1
    std::map<int, int> protect;                // unit -> 1 (in a protecting position)
    std::map<int, zuFVec> cell_centre;         // unit -> world centre of its cells
    std::map<int, zuFVec> world_pos;           // unit -> world position
    std::map<SubCharacter*, zuFVec> null8;     // character -> null 8 (none when absent)
    std::map<SubCharacter*, zuFVec> top;       // character -> top skeleton point
    zuMat camera{};                            // CameraMatrixR
    // Effects: loaded data entries, instances and what was done to them.
    std::map<int, int> loaded;                 // entry -> 1
    std::map<int, int> own_mark;               // monster kind id -> its own entry (normal)
    int attached = 0, detached = 0, created = 0, destroyed = 0, started = 0;
    std::map<EfctHeader*, zuFVec> local_pos;
    std::vector<EfctHeader*> live;             // instances not destroyed
    // The weapon-trail service: calls in order ("add 3", "start 3", "arrow 3
    // x z time", "fade 3", "del 3", "init", "destroy"), and the slots it
    // hands out (-1 refuses).
    std::vector<std::string> sword;
    std::vector<int> sword_slots;
    bool sword_work = false;
};
extern World world;

// The centre of a cell as the fake grid places it.
zuFVec Centre(int v, int h);
int Get(const std::map<int, int>& m, int key, int dflt);
// The local matrix of an instance's frame.
zuMat* FrameOf(EfctHeader* h);
// A scene character in the engine heap at a place, turned by `yaw` about
// the vertical axis; freed by FreeCharacters.
SubCharacter* Character(const zuFVec& pos, float yaw, int radius);
void FreeCharacters();

}  // namespace camfake
