// Weapon trails: the timeline of one trail or arrow, the pool of twelve,
// characters the trail service refuses, and the service's work over a
// battle.
#include <string>
#include <vector>

#include "src/game/slg/slg_sword_image.h"
#include "src/game/slg/slg_task.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/camera/cam_fakes.h"

using camfake::world;

namespace {

class Sword : public testing::Test {
protected:
    void SetUp() override {
        world = camfake::World{};
        gInitRefreshRate();
        gSetIPF(2);
        gSetDT(2.0f / 59.94f + 2e-7f);   // the game's frame time at two blanks
        SlgTask_Init();
        SlgSword_Init();
        world.sword.clear();
        world.sword_slots = {5};
    }
    void TearDown() override {
        SlgSword_Quit();
        SlgTask_Quit();
    }
    // The calls made in each frame up to `frames`, as "frame: call".
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> out;
        for (int f = 1; f <= frames; f++) {
            const size_t before = world.sword.size();
            SlgTask_Exec();
            for (size_t i = before; i < world.sword.size(); i++)
                out.push_back(std::to_string(f) + ": " + world.sword[i]);
        }
        return out;
    }
};

TEST_F(Sword, TrailTimeline) {
    SlgSword_Start(1, 2, 6, 10);
    EXPECT_EQ(world.sword, std::vector<std::string>{"add 5"});
    // Start at 6 frames, fade at 16, removed after a further second.
    EXPECT_EQ(Run(60), (std::vector<std::string>{"6: start 5 type 2", "16: fade 5", "47: del 5"}));
}

TEST_F(Sword, ThrownWeaponFliesAnArrowToTheTarget) {
    world.throw_weapon[1] = 1;
    world.cell_centre[1] = {0, 0, 0, 1};
    world.cell_centre[2] = {100, 0, 0, 1};
    world.scp[2] = camfake::Character({100, 0, 0, 1}, 0.0f, 30);
    SlgSword_Start(1, 2, 0, 12);
    const std::vector<std::string> calls = Run(2);
    camfake::FreeCharacters();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "1: arrow 5 70 0 type 2 0.400");
}

TEST_F(Sword, PoolLimitsAndRefusedCharacters) {
    SlgSword_Start(1, 2, 0, 0);
    EXPECT_TRUE(world.sword.empty()) << "a display length of 0 starts nothing";

    // A refused character keeps no work: twelve more trails still fit.
    world.sword_slots = {-1};
    SlgSword_Start(1, 2, 0, 5);
    for (int i = 0; i < 13; i++) SlgSword_Start(1, 2, 0, 5);
    int adds = 0, starts = 0;
    for (const std::string& c : world.sword) adds += c.rfind("add", 0) == 0;
    EXPECT_EQ(adds, 13) << "one refusal and twelve trails; the thirteenth finds no work";
    for (const std::string& c : Run(1)) starts += c.find("start") != std::string::npos;
    EXPECT_EQ(starts, 12);
}

TEST_F(Sword, ServiceWorkOverABattle) {
    SlgSword_Quit();
    world.sword.clear();
    SlgSword_Init();
    SlgSword_Init();
    EXPECT_EQ(world.sword, std::vector<std::string>{"init"}) << "created when none exists";
    world.sword.clear();
    world.sword_slots = {3, 4};
    SlgSword_Start(1, 2, 0, 5);
    SlgSword_Start(1, 2, 0, 5);
    Run(1);
    world.sword.clear();
    SlgSword_Quit();
    EXPECT_EQ(world.sword, (std::vector<std::string>{"del 3", "del 4", "destroy"}));
    SlgTask_KillTaskAll();
}

}  // namespace
