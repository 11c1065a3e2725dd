// Shared by the effect runtime tests: a recording effect type registered
// under several ids, init-data trees built in the engine heap, and the
// recorders of the calls the runtime makes outside itself.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "tests/support/efct_inst.h"

namespace efcttest {

struct Record {
    std::vector<std::string> log;          // "op name" per type operation
    int preDestroyAnswer = 1;              // what the pre-destroy says
    std::vector<EfctHeader*> renderNodes;  // headers given a render-priority node
    bool realRender = false;               // hand out real render-priority nodes
    float dt = 1.0f / 60.0f;               // the frame time gGetDT reports
    int drawsQueued = 0;                   // gTaskAdd1 calls for the effect draw
    int simulation = 0;                    // the battle mode option
    std::vector<float> updateSteps;        // realTime handed to the type update
};
extern Record rec;

// The ids the recording type is registered under.
constexpr int TYPE_PLAIN = 1;
constexpr int TYPE_MAGIC = 8;      // magic-control based
constexpr int TYPE_NODE = 25;      // unison node
constexpr int TYPE_DAMAGE = 48;

class EfctTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A node of type id with the given children (in table order), scripts
    // (entry 0 first) and type data words, all in the engine heap.
    EfctInitData* Node(int id, const char* name, std::vector<EfctInitData*> children = {},
                       std::vector<std::vector<u32>> scripts = {}, std::vector<u32> typeData = {});
    // Names of the children of h in list order.
    static std::string Children(EfctHeader* h);
    void* Alloc(size_t size);

    std::vector<void*> blocks_;
    int heapBlocks_ = 0;
};

// With the archive layer: tests register their entries in archive_, released
// at the end.
class EfctDarTest : public EfctTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void* archive_ = nullptr;
};

}  // namespace efcttest
