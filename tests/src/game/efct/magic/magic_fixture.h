// Shared by the magic-control tests: a control work with the magic-control
// family registered and a plain recording type under id 1, descriptions and
// scene characters in the engine heap, and the battle camera, map and
// ride-on services these modules call outside themselves, recorded.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "src/game/slg/slg_grid.h"
#include "src/map3d/m3_sc.h"
#include "tests/support/efct_inst.h"
#include "tools/lib/efct_builder.h"

namespace mctest {

struct Record {
    std::vector<std::string> calls;      // camera, arm and map calls in order
    std::vector<zuFVec> offsets;         // look-at offsets written
    int offsetMode = -1;                 // last offset mode set
    SLGGRID_POS grid = {-1, -1};         // last cell aimed at
    float gridTime = -1.0f;
    int mapID = 0;                       // the current map
    std::map<int, int> effectNo;         // map effect number by unique id
    std::map<int, EfctHeader*> effect;   // map effect instance by number
    SubCharacter* rider = nullptr;       // rides `mount`
    SubCharacter* mount = nullptr;
};
extern Record rec;

constexpr int TYPE_PLAIN = 1;
constexpr float DT = 1.0f / 60.0f;

// A script: WaitTime(seconds), End.
std::vector<u32> WaitScript(float seconds);

class McTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void* Alloc(size_t size);
    // A description of type id with children, scripts and type data bytes
    // (a magic-control record is made usable in place).
    EfctInitData* Node(int id, const char* name, std::vector<EfctInitData*> children = {},
                       std::vector<std::vector<u32>> scripts = {}, const mk::Bytes& typeData = {});
    // The usable record of a description.
    EfctMagicControlInitData* McRecord(const mk::EfctMagicControlDesc& desc);
    EfctInitData* McNode(int id, const char* name, const mk::EfctMagicControlDesc& desc,
                         std::vector<EfctInitData*> children = {}, std::vector<std::vector<u32>> scripts = {});
    // A scene character at pos with the identity matrix.
    SubCharacter* Chara(float x, float y, float z, u32 id = 1);
    static EfctMagicControl* Mc(EfctHeader* h) { return reinterpret_cast<EfctMagicControl*>(h); }

    std::vector<void*> blocks_;
    int heapBlocks_ = 0;
};

}  // namespace mctest
