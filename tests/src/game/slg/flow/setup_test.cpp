// Unit placement: a finished party formation ends placement at once; else
// the area is built and the set-up menu runs until it confirms.
#include <gtest/gtest.h>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_setup.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg/flow/flow_fakes.h"

namespace {

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        flow.Reset();
        flow.units = true;   // no unit on the field
        StepInit();
        SlgGameWork_Init();
        SlgGameWork_NewGameInit();
        for (int i = 0; i < 12; ++i) SlgGameWork_SetUnitCharaID(i, 0, 0);
    }
    void TearDown() override {
        gFlagSetValue(2, 0);
        flow.Reset();
    }
};

TEST_F(Placement, FormationDoneEndsPlacementAtOnce) {
    gFlagSetValue(2, 1);
    EXPECT_EQ(SlgSetUp_Exec(), 1);
    EXPECT_EQ(flow.setup_area, 0);
    EXPECT_EQ(flow.setup_menu, 0);
    EXPECT_EQ(SlgSetUp_GetUnitSetArea(), nullptr);
}

TEST_F(Placement, WithoutPlacementCellsTheMenuStillRuns) {
    int frames = 1;
    while (!SlgSetUp_Exec() && frames < 10) ++frames;
    EXPECT_EQ(frames, 3);   // area, menu, finish
    EXPECT_EQ(flow.setup_area, 1);
    EXPECT_EQ(flow.setup_menu, 1);
    EXPECT_EQ(SlgSetUp_Exec(), 0);   // the next battle starts over at step 0
}

}  // namespace
