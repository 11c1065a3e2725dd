// Attack sounds: the tables by weapon sound type and result, the striker
// rules, and the delayed call.
#include "src/game/slg/slg_attack_se.h"
#include "src/game/slg/slg_task.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/camera/cam_fakes.h"

using camfake::world;

namespace {

constexpr int kUnit = 3, kChara = 12, kMonster = 0x10000007;

class AttackSE : public testing::Test {
protected:
    void SetUp() override {
        // The fakes keep all their state in one global, so it is replaced here before each test;
        // otherwise sounds and unit tables from the test before would leak into the comparisons.
        world = camfake::World{};
        world.unit_chara[kUnit] = kChara;
        gInitRefreshRate();
        gSetIPF(2);
        // One frame lasts 2 / 59.94 = 0.0334 s, which is the step that turns the frame counts
        // below into seconds.
        gSetDT(2.0f / 59.94f);
        SlgTask_Init();
    }
    void TearDown() override { SlgTask_Quit(); }
};

TEST_F(AttackSE, SoundsByWeaponTypeKindAndResult) {
    struct Case {
        bool result;   // false: a kind through SlgAttack_SECall
        int type, kind_or_result;
        std::vector<int> want;
    };
    const Case cases[] = {
        {false, 1, 0, {40}},      {false, 6, 2, {45}},    {false, 20, 3, {104}}, {false, 21, 0, {}},
        {false, 29, 0, {73}},     {false, 29, 1, {}},     {false, 30, 0, {}},    {false, 1, 4, {}},
        {true, 3, 1, {44}},       {true, 5, 2, {87}},     {true, 22, 13, {105}}, {true, 1, 3, {114}},
        {true, 1, 8, {102}},      {true, 21, 8, {102}},   {true, 1, 6, {}},      {true, 1, 12, {}},
        {true, 30, 8, {}},        {true, 24, 13, {}},
    };
    for (const Case& c : cases) {
        world.sounds.clear();
        if (c.result)
            SlgAttack_SECallTypeBashi(kUnit, c.type, c.kind_or_result, 0);
        else
            SlgAttack_SECall(kUnit, c.type, c.kind_or_result, 0);
        // The whole list is compared, so a case with an empty list checks for silence and a second
        // sound in any case fails.
        EXPECT_EQ(world.sounds, c.want) << c.result << " " << c.type << " " << c.kind_or_result;
    }
    world.sounds.clear();
    SlgAttack_SECallTypeAddDamage(20, 0);
    SlgAttack_SECallTypeAddDamage(11, 0);
    // Two calls and one sound: exactly one of the types 20 and 11 adds a sound.
    EXPECT_EQ(world.sounds, std::vector<int>{107});
}

TEST_F(AttackSE, StrikerRules) {
    // A monster swings silently unless its type flag 256 is set; it still
    // makes impact sounds.
    world.unit_chara[kUnit] = kMonster;
    // The fake Slg_IsCharaID takes every id from 0 up for a character unless it is listed here, so
    // the large id alone does not make a monster.
    world.monster[kMonster] = 1;
    SlgAttack_SECall(kUnit, 1, 0, 0);
    SlgAttack_SECallTypeBashi(kUnit, 1, 1, 0);
    EXPECT_EQ(world.sounds, std::vector<int>{41});
    world.type_flags[kMonster] = 256;
    SlgAttack_SECall(kUnit, 1, 0, 0);
    // The list was not cleared after the first check, so 41 stays in front and the swing's 40
    // follows it.
    EXPECT_EQ(world.sounds, (std::vector<int>{41, 40}));

    // Riders' models add sound 2200 at once, also to a delayed swing.
    for (int model : {101, 208, 211}) {
        world.sounds.clear();
        world.model[kMonster] = model;
        // No task step runs in this loop, so anything held back by the wait of 5 cannot be in the
        // list.
        SlgAttack_SECall(kUnit, 25, 0, 5);
        EXPECT_EQ(world.sounds, std::vector<int>{2200}) << model;
    }
    SlgTask_KillTaskAll();
}

TEST_F(AttackSE, DelayedCallSoundsAfterItsFrames) {
    SlgAttack_SECall(kUnit, 1, 0, 0);
    EXPECT_EQ(world.sounds, std::vector<int>{40}) << "wait 0: the same frame";
    world.sounds.clear();
    SlgAttack_SECall(kUnit, 3, 0, 12);
    SlgAttack_SECallTypeBashi(kUnit, 3, 8, 12);
    int frame = 0;
    // The limit of 30 frames turns a sound that never comes into a failed count instead of an
    // endless loop.
    while (world.sounds.empty() && frame < 30) {
        SlgTask_Exec();
        frame++;
    }
    EXPECT_EQ(frame, 12);   // 0.400 s at two vertical blanks a frame
    EXPECT_EQ(world.sounds, (std::vector<int>{43, 102}));
    SlgTask_Exec();
    EXPECT_EQ(world.sounds.size(), 2u) << "each sound once";
}

}  // namespace
