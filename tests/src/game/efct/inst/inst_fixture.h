// Shared by the basic instruction tests: the effect runtime fixture (the
// recording type under several ids), scripts run frame by frame, a magic
// control with characters, and the recorders of the camera, light, map,
// sound and character services the instructions call.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "src/game/efct/efct_magic_control.h"
#include "tests/src/game/efct/efct_fixture.h"

// The calls a test records, in order.
using Log = std::vector<std::string>;

namespace efctinst {

struct Calls {
    std::vector<std::string> log;          // the services called, in order
    zuFVec charaPos = {};                  // what the character getters answer
    int charaFound = 1;
    std::vector<EfctFrame*> charaFrames;   // frames made for attachments
    // What the recorded services that answer give, asked with their log line
    // (0 unless a case sets it).
    std::function<int(const std::string&)> answer;
};
extern Calls calls;

constexpr float FRAME = 1.0f / 60.0f;
// A step that sums exactly: 0.5 s is 32 of them.
constexpr float STEP64 = 1.0f / 64.0f;
// Scripts set MARK when they reach the point a case looks for, children
// CHILD_MARK when their script runs; the type instruction 0x8002 logs the
// pass of a loop body.
constexpr u32 MARK = 0x100;
constexpr u32 CHILD_MARK = 0x400;
inline std::vector<u32> mark() { return inst(3, MARK, 1); }
inline std::vector<u32> body() { return inst(0x8002); }

// The instance's place in its parent frame, and in the world.
zuFVec Local(EfctHeader* h);
zuFVec World(EfctHeader* h);

// Frames (from 1) in which things happened.
struct Trace {
    int marker = 0;                  // MARK first seen; 0 never
    std::vector<int> bodyFrames;     // a loop body ran
    std::vector<int> childFrames;    // a child's script first ran, in child order of start
};
constexpr int TYPE_EVENT_MAGIC = 14;

// A poke for Follow: child 1 holds a timed move from frame 1 until frame 3.
void ChildMovingUntil3(EfctHeader* h, int frame);

class InstTest : public efcttest::EfctTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A started tree: a root of the recording type running `words`, with
    // `children` idle children (scripts `childScript` each, End when empty).
    EfctHeader* Run(std::vector<u32> words, int children = 0, std::vector<u32> childScript = {});
    // Runs `frames` updates, calling poke(h, frame) before each.
    Trace Follow(EfctHeader* h, int frames, float step = STEP64,
                 const std::function<void(EfctHeader*, int)>& poke = nullptr);
    // Updates of one frame each (step FRAME unless given).
    void Frames(EfctHeader* h, int n, float step = FRAME);
    // A magic control of the given type with sources and targets.
    EfctMagicControl* MagicControl(int id, int sources, int targets);
    // Gives the tree's every instance the magic control.
    static void Own(EfctHeader* h, EfctMagicControl* emc);
    std::vector<EfctHeader*> roots_;
};

}  // namespace efctinst
