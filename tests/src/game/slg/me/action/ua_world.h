// A battle as the event unit actions see it: units with characters in
// slots, their move tasks, positions and heads, the archive entries that
// exist and the event subtitle. Every service call is logged.
#pragma once
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "src/map3d/m3_sc.h"
#include "tests/src/game/slg/me/sme_fixture.h"

namespace uaw {

struct Chara {
    SubCharacter* sc = nullptr;   // engine heap, freed by Reset
    int unit = 0;
    int slot = 0;
    bool running = false;   // its animation
    int head = 0;           // head move type
};

struct Unit {
    bool moving = false;   // its move task
    zuFVec pos[2]{};
};

struct World {
    std::deque<Chara> chara;
    std::map<int, Unit> units;
    std::set<int> entries;   // archive entries that hold data
    int nums_v = 20;
    int nums_h = 31;
    // The subtitle: whether it opens, the frames it still shows, its voice.
    bool sub_opens = true;
    int sub_frames = 0;
    bool sub_ready = false;
};

extern World g;
extern std::vector<std::string> calls;

// A character in a slot of a battle unit (the unit is made too).
Chara& AddChara(int unit, int slot);
Chara* Find(int unit, int slot);
void Reset();

// Event unit k is battle unit 10 + k; every test starts from an empty world.
class Play : public smetest::Play {
protected:
    void SetUp() override;
    void TearDown() override;
    // The calls logged since the last Take.
    std::vector<std::string> Take();
    // A unit action made from a script line in its own unit container.
    SME::ActionData* First() { return ed_->timeline_data[0].containers[0]->At(0); }
};

using Calls = std::vector<std::string>;

// Event unit 0 (battle unit 10) with one container in timeline 0.
constexpr const char* ONE_UNIT = "unit 0 0 0 0 7 0 -1\ntimeline 0\nucontainer 0 0\n";

}  // namespace uaw
