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
    // A wiped record also means that no route is open, so each test opens the ones it needs.
    void SetUp() override { std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData)); }
};

TEST_F(WmapRouteSearch, FewestDaysWinOverFewestLegs) {
    OpenAllRoutes(SLG_WMAP_ROUTE_PASSAGE);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 5), 9) << "2 -> 6 -> 5, not 2 -> 3 -> 5 (10)";
    // This call takes just a place, so it answers from the path left by the last
    // SlgWmapSearchFastRoute. Here it is followed leg by leg, from 2 to 6 and from 6 to 5; a new
    // search must come before questions about another trip.
    EXPECT_EQ(SlgWmapSearchNextRoute(2), 6);
    EXPECT_EQ(SlgWmapSearchNextRoute(6), 5);

    // Closing route 8 cuts the link between 2 and 6, so the search falls back on the ten-day way
    // through 3.
    SlgWmap_SetRouteFlag(8, SLG_WMAP_ROUTE_NO_PASSAGE);
    EXPECT_EQ(SlgWmapSearchFastRoute(2, 5), 10);
    EXPECT_EQ(SlgWmapSearchNextRoute(2), 3);

    OpenAllRoutes(SLG_WMAP_ROUTE_PASSAGE_STANDBY);
    EXPECT_EQ(SlgWmapSearchFastRoute(1, 10), 1 + 4 + 6 + 3) << "standby routes are passable";

    OpenAllRoutes(SLG_WMAP_ROUTE_NO_PASSAGE);
    // Route 0 alone is open now. That is why place 5 cannot be reached, while place 1 is still one
    // day away.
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
        // The windows are released before the harness they were made in is taken down.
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
            // With back at 0 the leg runs from the route's first place to its second, and with
            // back at 1 the ends change over.
            const int from = SlgWmap_GetRoutePlaceID(r, back), to = SlgWmap_GetRoutePlaceID(r, 1 - back);
            int calls = 0;
            while (SlgWmapMoveNextPlace(from, to) == 0 && calls < 1000) calls++;
            // The count covers the calls that returned 0, not the last one that reports arrival.
            // Route 11 with 10 dots gives 67. The limit of 1000 keeps a walk that fails to arrive
            // from hanging the test.
            EXPECT_EQ(calls, 6 * n + 7) << "route " << r << (back ? " backwards" : "");
        }
    }
}

TEST_F(WmapLeg, WalkedDotsBecomeTravelledInWalkingOrder) {
    // Route 0 runs from place 1 to place 2: walk it backwards.
    for (int i = 0; i < 6 + 1; i++) SlgWmapMoveNextPlace(2, 1);
    // Route 0 has dots 0 to 2, stored from place 1, so a walk from place 2 passes dot 2 first.
    // Seven calls are enough to change that one, while dot 0 still has its old image.
    EXPECT_EQ(SlgWmap_GetRouteDotWork(0, 2)->tex_type, SLG_WMAP_OBJ_ROUTE_DONE) << "the dot nearest place 2";
    EXPECT_EQ(SlgWmap_GetRouteDotWork(0, 0)->tex_type, SLG_WMAP_OBJ_ROUTE_PASSAGE);
    while (SlgWmapMoveNextPlace(2, 1) == 0) {
    }
    for (int d = 0; d < 3; d++) EXPECT_EQ(SlgWmap_GetRouteDotWork(0, d)->tex_type, SLG_WMAP_OBJ_ROUTE_DONE) << d;
    MenuWindowData* koma = nullptr;
    // The test has no handle on the piece, so it looks for its standing image among the first
    // children of the root's windows.
    for (MenuWindowData* w = root_->child_window_top; w; w = w->next_window) {
        if (w->child_window_top && w->child_window_top->tex_type == SLG_WMAP_OBJ_KOMA_STAND_0) koma = w->child_window_top;
    }
    ASSERT_NE(koma, nullptr);
    // The piece is placed by its corner, 16 left of and 36 above the place. Place 1 lies at 124,
    // 264, so it must end at 108, 228.
    EXPECT_EQ(koma->rx, SlgWmap_GetPlacePosX(1) - 16) << "the piece arrives on place 1";
    EXPECT_EQ(koma->ry, SlgWmap_GetPlacePosY(1) - 36);
}

}  // namespace

namespace {

TEST_F(WmapLeg, NewRouteIsDrawnFromItsKnownEndOneDotEveryFourFrames) {
    for (int route : {8, 11}) {
        SlgWmap_SetRouteFlag(route, SLG_WMAP_ROUTE_PASSAGE_STANDBY);
        for (int d = 0; d < SlgWmap_GetRouteDotNum(route); d++) {
            // The set-up opened all routes, so these dots already exist. They are freed and their
            // pointers cleared to return to an undrawn route; without the clearing, the checks for
            // null below would see freed windows.
            MenuWindowFree(SlgWmap_GetRouteDotWork(route, d));
            SlgWmap_SetRouteDotWork(route, d, nullptr);
        }
    }
    SlgWmap_SetPlaceFlag(2, SLG_WMAP_PLACE_DONE);
    EXPECT_EQ(SlgWmapDispRoute(8), 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(SlgWmapDispRoute(8), 0);
    ASSERT_NE(SlgWmap_GetRouteDotWork(8, 0), nullptr) << "from place 2, the party's side of the route";
    EXPECT_EQ(SlgWmap_GetRouteDotWork(8, 0)->tex_type, SLG_WMAP_OBJ_ROUTE_PASSAGE);
    EXPECT_EQ(SlgWmap_GetRouteDotWork(8, 1), nullptr);
    // Starts at 5 for the calls already made above, so that the total covers the whole drawing.
    int calls = 5, result = 0;
    while ((result = SlgWmapDispRoute(8)) == 0 && calls < 200) calls++;
    EXPECT_EQ(result, 6);
    // One call to start, four for each of the 9 dots and four at the end make 41 calls returning
    // 0. The next one returns 6, the place at the far end.
    EXPECT_EQ(calls, 1 + 4 * 9 + 4);
    for (int d = 0; d < 9; d++) EXPECT_NE(SlgWmap_GetRouteDotWork(8, d), nullptr) << d;

    // Known only at its second end: drawn backwards from there.
    SlgWmap_SetPlaceID(9);
    // The party stands on 9, but the place flags decide where drawing starts: 6 is known and 9 is
    // not. So the last of the ten dots, number 9, appears first, and the result is place 9.
    SlgWmap_SetPlaceFlag(6, SLG_WMAP_PLACE_DONE);
    SlgWmap_SetPlaceFlag(9, SLG_WMAP_PLACE_NO_PASSAGE);
    for (int i = 0; i < 5; i++) SlgWmapDispRoute(11);
    EXPECT_EQ(SlgWmap_GetRouteDotWork(11, 9)->tex_type, SLG_WMAP_OBJ_ROUTE_PASSAGE) << "route 11 is stored from 9 to 6";
    while ((result = SlgWmapDispRoute(11)) == 0) {
    }
    EXPECT_EQ(result, 9);
}

}  // namespace
