// The map's graph: links and their direction, the route table's dot order,
// the next route to unveil, and look-ups of ids from scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"

namespace {

class WmapGraph : public testing::Test {
protected:
    void SetUp() override {
        // The tests write the party's place, the side and the route flags into this record, and
        // one route left on stand-by would change what the next test finds.
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        gFlagInit();
    }
    // Cleared here too because the look-up test sets flag 87, which would otherwise still select
    // another smith in later tests.
    void TearDown() override { gFlagInit(); }
};

TEST_F(WmapGraph, LinksAndDirections) {
    EXPECT_EQ(SlgWmapCheckLinkDirection(1, 2), 1) << "route 0 runs from 1 to 2";
    EXPECT_EQ(SlgWmapCheckLinkDirection(2, 1), -1);
    EXPECT_EQ(SlgWmapCheckLinkDirection(1, 3), 0);
    // No link gives -1 rather than 0, since 0 is a valid route number: it joins places 1 and 2.
    EXPECT_EQ(SlgWmapCheckLinkPlace(1, 3), -1);
    EXPECT_EQ(SlgWmapCheckLinkPlace(6, 9), 11);
    EXPECT_EQ(SlgWmapCheckLinkDirection(6, 9), -1) << "route 11 is stored from 9 to 6";
    EXPECT_EQ(SlgWmapCheckLinkPlace(20, 16), 23);
}

// Every route's dots run from its first place towards its second, and the
// route joins two places of one side.
TEST_F(WmapGraph, EveryRoutesDotsRunFromItsFirstPlace) {
    // Squared distances are enough, because the results are compared with each other and not used
    // as lengths.
    auto dist2 = [](const SlgWmapPosData* d, int place) {
        const int dx = SlgWmap_GetRoutePosX(d) - SlgWmap_GetPlacePosX(place);
        const int dy = SlgWmap_GetRoutePosY(d) - SlgWmap_GetPlacePosY(place);
        return dx * dx + dy * dy;
    };
    for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) {
        const int a = SlgWmap_GetRoutePlaceID(r, 0), b = SlgWmap_GetRoutePlaceID(r, 1);
        const SlgWmapPosData* dots = SlgWmap_GetRouteData(r);
        const int n = SlgWmap_GetRouteDotNum(r);
        // This has to stop the test, as a count of 0 would make the index n - 1 below read in
        // front of the table.
        ASSERT_GT(n, 0) << r;
        EXPECT_LT(dist2(&dots[0], a), dist2(&dots[0], b)) << "route " << r;
        EXPECT_LT(dist2(&dots[n - 1], b), dist2(&dots[n - 1], a)) << "route " << r;
        EXPECT_EQ(SlgWmap_GetPlaceSide(a), SlgWmap_GetPlaceSide(b)) << "route " << r;
        EXPECT_GT(SlgWmap_GetRouteDay(r), 0) << "route " << r;
    }
    EXPECT_EQ(SlgWmap_GetRouteDotNum(11), 10);
    EXPECT_EQ(SlgWmap_GetRouteDay(2), 6);
}

TEST_F(WmapGraph, NewRoutePrefersThePartysPlaceThenAnyOpenPlace) {
    SlgWmap_SetPlaceID(2);
    SlgWmap_SetRouteFlag(9, SLG_WMAP_ROUTE_PASSAGE_STANDBY);
    EXPECT_EQ(SlgWmap_GetNewRoute(), -1) << "neither end of route 9 is open";
    SlgWmap_SetPlaceFlag(6, SLG_WMAP_PLACE_PASSAGE);
    EXPECT_EQ(SlgWmap_GetNewRoute(), 9);
    SlgWmap_SetRouteFlag(8, SLG_WMAP_ROUTE_PASSAGE_STANDBY);
    EXPECT_EQ(SlgWmap_GetNewRoute(), 8) << "a route at the party's place first";
    // With 8 open and 9 done, route 12 is the one route left on stand-by. Its place 11 is opened
    // as well, so the side alone can hold it back.
    SlgWmap_SetRouteFlag(12, SLG_WMAP_ROUTE_PASSAGE_STANDBY);
    SlgWmap_SetRouteFlag(8, SLG_WMAP_ROUTE_PASSAGE);
    SlgWmap_SetRouteFlag(9, SLG_WMAP_ROUTE_DONE);
    SlgWmap_SetPlaceFlag(11, SLG_WMAP_PLACE_DONE);
    EXPECT_EQ(SlgWmap_GetNewRoute(), -1) << "route 12 lies on the other side";
    SlgWmap_SetSide(1);
    EXPECT_EQ(SlgWmap_GetNewRoute(), 12);
}

TEST_F(WmapGraph, PlaceLookUps) {
    EXPECT_EQ(SlgWmap_GetPlacePosX(1), 124);
    EXPECT_EQ(SlgWmap_GetPlacePosY(1), 264);
    EXPECT_EQ(SlgWmap_GetPlaceTexID(13), 16942);
    EXPECT_EQ(SlgWmap_GetPlaceSmithNo(5), 3);
    gFlagSetValue(87, 1);
    EXPECT_EQ(SlgWmap_GetPlaceSmithNo(5), 8) << "place 5's second smith";
    EXPECT_EQ(SlgWmap_GetPlaceSmithNo(3), 2);
    // Places are tried just below and just past their range. For routes, bad - 2 turns the same
    // values into -3 and 24, and 24 follows route 23, the highest number met in the link test.
    for (int bad : {-1, 26}) {
        EXPECT_EQ(SlgWmap_GetPlaceNameID(bad), 0);
        EXPECT_EQ(SlgWmap_GetPlaceItemShopNo(bad), 0);
        EXPECT_EQ(SlgWmap_GetPlaceSmithNo(bad), 0);
        EXPECT_EQ(SlgWmap_GetRouteData(bad - 2), nullptr);
        EXPECT_EQ(SlgWmap_GetRouteDay(bad - 2), 0);
    }
    EXPECT_EQ(SlgWmap_GetRouteData(24), nullptr);
    // The second argument picks an end, 0 or 1, so 2 is out of range and gives 0 as a bad place
    // does.
    EXPECT_EQ(SlgWmap_GetRoutePlaceID(0, 2), 0);
}

}  // namespace
