// Shared by the tests of the effects' battle services: a control work, a
// plain effect type registered under a plain and a magic-control id, and the
// recorders of the services these modules call outside themselves.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"

struct EfctFrame;

namespace efctbattle {

struct Record {
    int enchantKind = 0;                  // what the magic look-up answers
    int special = 0;                      // nonzero: every magic is special
    std::vector<int> syncQueued;          // sync codes still queued
    int prepareReady = 1;                 // answer of the sound preparation
    int checkReady = 1;                   // answer of its check
    std::vector<std::string> calls;       // recorded outside calls
    int nextSound = 100;                  // number the next sound call gets
    // Character numbers by reaction: [side][reaction - 1] lists.
    std::vector<int> reaction[2][2];
    EfctFrame* charaFrame = nullptr;      // what the target's frame maker gives
};
extern Record rec;

constexpr int TYPE_PLAIN = 1;
constexpr int TYPE_MAGIC = 8;   // magic-control based

class BattleTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A node of the given type with one script (End only when none is given).
    EfctInitData* Node(int id, const char* name, std::vector<EfctInitData*> children = {},
                       std::vector<u32> script = {});
    void* Alloc(size_t size);
    // A magic control with the given counts whose characters are engine-heap
    // records numbered by chara_id 1, 2, ... in table order; the
    // effect-model characters follow with ids 101, 102, ...
    EfctMagicControl* MagicControl(int sources, int targets, int extras, int eModels);

    std::vector<void*> blocks_;
    int heapBlocks_ = 0;
};

}  // namespace efctbattle
