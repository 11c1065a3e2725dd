// Travel: the fastest path by days, and the walk of one leg along a route's
// dots.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "tests/support/menu_harness.h"

namespace {

void OpenAllRoutes(short flag) {
    for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) SlgWmap_SetRouteFlag(r, flag);
}

class WmapRouteSearch : public testing::Test {
protected:
    void SetUp() override { std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData)); }
};

TEST_F(WmapRouteSearch, FewestDaysWinOverFewestLegs) {
    OpenAllRoutes(SLG_WMAP_ROUTE_PASSAGE);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 5), 9) << "2 -> 6 -> 5, not 2 -> 3 -> 5 (10)";
    EXPECT_EQ(SlgWmapSearchNextRoute(2), 6);
    EXPECT_EQ(SlgWmapSearchNextRoute(6), 5);

    SlgWmap_SetRouteFlag(8, SLG_WMAP_ROUTE_NO_PASSAGE);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 5), 10);
    EXPECT_EQ(SlgWmapSearchNextRoute(2), 3);

    OpenAllRoutes(SLG_WMAP_ROUTE_PASSAGE_STANDBY);
    EXPECT_EQ(SlgWmapSearchFastRoute(1, 10), 1 + 4 + 6 + 3) << "standby routes are passable";

    OpenAllRoutes(SLG_WMAP_ROUTE_NO_PASSAGE);
    SlgWmap_SetRouteFlag(0, SLG_WMAP_ROUTE_DONE);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 5), -1);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 12), -1) << "the other side";
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 26), -1);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 1), 1);
}

class WmapLeg : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (int kind : {84, 85, 87, 88, 90, 91, 92, 93, 94}) AddLayout(kind, MenuLayoutData(1, 8, 8));
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        OpenAllRoutes(SLG_WMAP_ROUTE_PASSAGE);
        SlgWmap_SetPlaceID(2);
        root_ = SlgWmapWmapSet(MenuWindowCreateCtrl2D(0));
    }
    void TearDown() override {
        MenuWindowFree(root_);
        MenuTest::TearDown();
    }
    MenuWindowData* root_ = nullptr;
};

TEST_F(WmapLeg, EveryRouteTakesSixCallsADotPlusSevenBothWays) {
    for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) {
        if (SlgWmap_GetPlaceSide(SlgWmap_GetRoutePlaceID(r, 0)) != 0) continue;
        const int n = SlgWmap_GetRouteDotNum(r);
        for (int back = 0; back < 2; back++) {
            const int from = SlgWmap_GetRoutePlaceID(r, back), to = SlgWmap_GetRoutePlaceID(r, 1 - back);
            int calls = 0;
            while (SlgWmapMoveNextPlace(from, to) == 0 && calls < 1000) calls++;
            EXPECT_EQ(calls, 6 * n + 7) << "route " << r << (back ? " backwards" : "");
        }
    }
}

TEST_F(WmapLeg, WalkedDotsBecomeTravelledInWalkingOrder) {
    // Route 0 runs from place 1 to place 2: walk it backwards.
    for (int i = 0; i < 6 + 1; i++) SlgWmapMoveNextPlace(2, 1);
    EXPECT_EQ(SlgWmap_GetRouteDotWork(0, 2)->tex_type, SLG_WMAP_OBJ_ROUTE_DONE) << "the dot nearest place 2";
    EXPECT_EQ(SlgWmap_GetRouteDotWork(0, 0)->tex_type, SLG_WMAP_OBJ_ROUTE_PASSAGE);
    while (SlgWmapMoveNextPlace(2, 1) == 0) {
    }
    for (int d = 0; d < 3; d++) EXPECT_EQ(SlgWmap_GetRouteDotWork(0, d)->tex_type, SLG_WMAP_OBJ_ROUTE_DONE) << d;
    MenuWindowData* koma = nullptr;
    for (MenuWindowData* w = root_->child_window_top; w; w = w->next_window) {
        if (w->child_window_top && w->child_window_top->tex_type == SLG_WMAP_OBJ_KOMA_STAND_0) koma = w->child_window_top;
    }
    ASSERT_NE(koma, nullptr);
    EXPECT_EQ(koma->rx, SlgWmap_GetPlacePosX(1) - 16) << "the piece arrives on place 1";
    EXPECT_EQ(koma->ry, SlgWmap_GetPlacePosY(1) - 36);
}

}  // namespace
