// Shared by the tests of the battle's effect services: a control work with a
// plain effect type under a plain and a magic-control id, the battle effects
// started, effect data handed out by archive entry from test trees, and
// recorders of the services these modules call outside themselves.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/map3d/m3_sc.h"

namespace slgefct {

struct Record {
    std::map<int, EfctInitData*> data;   // effect data by archive entry
    std::map<int, int> attached;         // attaches less detaches by entry
    std::vector<std::string> calls;      // recorded outside calls
    int mapID = 100;
    std::map<const SubCharacter*, int> statusEfctID;   // what the battle answers
    int deadForGood = 1;
    int sizeType = 0;
    int lasaLevel = 0;
    std::map<int, int> modelID;          // battle character id -> model id
    std::vector<SubCharacter*> models;   // models made and not deleted
    int modelsMade = 0;
    float rand = 0.0f;                   // what RandF answers as a fraction of its bound
    zuFVec anchor = {0.0f, -100.0f, 0.0f, 1.0f};   // every character's null 14
    int iconFrames = 30;                 // frame count of every icon animation
    std::map<const void*, int> iconShown;   // animation data -> times shown
    std::vector<const void*> iconInits;  // animation data in the order shown
    float dt = 1.0f / 60.0f;
    int balloonsDrawn = 0;
    // The post-draw hook of each character.
    struct Hook {
        void (*draw)(SubCharacter*, void*);
        void (*destroy)(SubCharacter*, void*);
        void* work;
    };
    std::map<SubCharacter*, Hook> hooks;
};
extern Record rec;

constexpr int TYPE_PLAIN = 1;
constexpr int TYPE_MAGIC = 8;

class SlgEfctTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A node of the given type with one script (End only when none is given).
    EfctInitData* Node(int id, const char* name, std::vector<u32> script = {});
    // Registers effect data for an archive entry: a node running script.
    EfctInitData* Data(int darID, int id = TYPE_PLAIN, std::vector<u32> script = {});
    // Entries registered as one archive (replacing the previous one).
    void Archive(const std::vector<CdDarEntry>& entries);
    SubCharacter* Chara(u32 charaID);
    // One frame: the registered effect trees, then the battle's effects.
    void Frame(float dt = 1.0f / 60.0f);

    std::vector<void*> blocks_;
    void* archive_ = nullptr;
    int heapBlocks_ = 0;
};

// A script that waits t seconds, then ends.
std::vector<u32> WaitThenEnd(float t);

}  // namespace slgefct
