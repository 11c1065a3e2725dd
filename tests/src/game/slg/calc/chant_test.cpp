// Chants: an immediate cast's chant and the chant across turns.
#include "src/game/slg/slg_chant.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_dataload.h"
#include "tests/src/game/slg/calc/rune_fixture.h"

namespace {

constexpr int SPHERE = 10, BOLT = 7;
constexpr u64 CHANT = 0x20000;

class Chant : public RuneTest {
protected:
    void SetUp() override {
        RuneTest::SetUp();
        CalcAddUnit(0, 0, 0);
        cw.magic[BOLT].type = 1;   // chants with motions
    }
    // Frames until the unit plays `motion` (the count), -1 within `cap`.
    int UntilMotion(int motion, int cap = 200) {
        for (int n = 1; n <= cap; n++) {
            Frames(1);
            for (auto& m : rw.motions)
                if (m.second == motion) return n;
        }
        return -1;
    }
};

TEST_F(Chant, ImmediateChantLastsAtLeastTheMinimum) {
    const int sync = gDataLoadSyncSet(0);   // loaded at once
    SLGTASK* t = SlgChant_Start(0, SPHERE, BOLT, sync);
    ASSERT_TRUE(t);
    EXPECT_EQ(rw.se, std::vector<int>{200});
    // Chant init and the motion wait take a frame each before the loop starts.
    const int cast = UntilMotion(24);
    ASSERT_GT(cast, 0);
    EXPECT_GE((cast - 2) * (2.0f / 59.94f), SLG_CHANT_MIN_TIME - 1e-4f);
    EXPECT_LE(cast - 2, 8);
    Frames(60);
    EXPECT_EQ(SlgTask_IsRunning(t), 0);
    EXPECT_EQ(SlgUnit_GetChantTask(0), nullptr);
}

TEST_F(Chant, WithoutMotionsTheChantStillRuns) {
    cw.magic[BOLT].type = 2;   // the sphere lacks info bit 16
    SLGTASK* t = SlgChant_Start(0, SPHERE, BOLT, gDataLoadSyncSet(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(rw.se, std::vector<int>{199});
    Frames(60);
    EXPECT_TRUE(rw.motions.empty());
    EXPECT_EQ(SlgTask_IsRunning(t), 0);
}

TEST_F(Chant, AcrossTurnsStoppedOrReleased) {
    // Stopped: motion 16 and no sound 163.
    SlgChant_StartWaitTurn(0, SPHERE, BOLT);
    SLGTASK* t = SlgUnit_GetChantTask(0);
    ASSERT_TRUE(t);
    EXPECT_NE(cw.unit[0].status & CHANT, 0u);
    Frames(30);
    EXPECT_EQ(rw.voices, (std::vector<std::pair<int, int>>{{0, 10}}));
    EXPECT_TRUE(SlgTask_IsRunning(t));   // held while the loop bit stays
    SlgChant_StopWaitTurn(0);
    EXPECT_EQ(cw.unit[0].status & CHANT, 0u);
    Frames(60);
    EXPECT_EQ(SlgTask_IsRunning(t), 0);
    EXPECT_EQ(rw.motions.back().second, 16);
    EXPECT_EQ(std::count(rw.se.begin(), rw.se.end(), 163), 0);

    // Released by its spell: the loop bit cleared, sound 163 at its end.
    rw.se.clear();
    SlgChant_StartWaitTurn(0, SPHERE, BOLT);
    t = SlgUnit_GetChantTask(0);
    Frames(30);
    SlgTask_SetLoopFlag(t, 0);
    Frames(60);
    EXPECT_EQ(SlgTask_IsRunning(t), 0);
    EXPECT_EQ(std::count(rw.se.begin(), rw.se.end(), 163), 1);
    EXPECT_EQ(cw.unit[0].status & CHANT, 0u);
}

TEST_F(Chant, NoWorkForANegativeSphereOrAFullPool) {
    EXPECT_EQ(SlgChant_StartNoLoad(0, -1, BOLT), nullptr);
    EXPECT_TRUE(rw.se.empty());
    for (int i = 0; i < SLG_CHANT_WORK_MAX; i++) ASSERT_TRUE(SlgChant_StartNoLoad(0, SPHERE, BOLT)) << i;
    EXPECT_EQ(SlgChant_StartNoLoad(0, SPHERE, BOLT), nullptr);
}

TEST_F(Chant, DeletedChantGivesItsWorkBack) {
    SLGTASK* tasks[SLG_CHANT_WORK_MAX];
    for (SLGTASK*& t : tasks) ASSERT_TRUE(t = SlgChant_StartNoLoad(0, SPHERE, BOLT));
    SlgTask_KillTask(tasks[5]);
    EXPECT_TRUE(SlgChant_StartNoLoad(0, SPHERE, BOLT));
}

}  // namespace
