// Riding pairs as the saved character records keep them.
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_rideon.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

using RidePair = Battle;

TEST_F(RidePair, BothRecordsNameTheirPartnerWhileThePairHolds) {
    constexpr int RIDER = 2, HORSE = 77;
    SlgRide_SetRideOnFlag(RIDER, HORSE, 1);
    EXPECT_EQ(SlgData_GetRideOnChara(RIDER), HORSE);
    EXPECT_EQ(SlgData_GetRideOnChara(HORSE), RIDER);
    EXPECT_NE(SlgData_CheckCharaFlag(RIDER, 16), 0);
    EXPECT_NE(SlgData_CheckCharaFlag(HORSE, 16), 0);
    SlgRide_SetRideOnFlag(RIDER, HORSE, 0);
    // Out of a pair a record names no partner.
    EXPECT_EQ(SlgData_GetRideOnChara(RIDER), -1);
    EXPECT_EQ(SlgData_GetRideOnChara(HORSE), -1);
    EXPECT_EQ(SlgData_CheckCharaFlag(RIDER, 16), 0);
    EXPECT_EQ(SlgData_CheckCharaFlag(HORSE, 16), 0);

    // No pair with a character that is no mount, nor with monsters.
    const int mon = Monster(40, 3);
    SlgRide_SetRideOnFlag(RIDER, 5, 1);
    SlgRide_SetRideOnFlag(RIDER, SLG_MONSTER_ID_FLAG | 0x27, 1);
    SlgRide_SetRideOnFlag(mon, HORSE, 1);
    EXPECT_EQ(SlgData_GetRideOnChara(RIDER), -1);
    EXPECT_EQ(SlgData_GetRideOnChara(5), -1);
    EXPECT_EQ(SlgData_GetRideOnChara(HORSE), -1);
    EXPECT_EQ(SlgData_CheckCharaFlag(RIDER, 16) | SlgData_CheckCharaFlag(HORSE, 16), 0);
}

}  // namespace
