// Riding pairs as the saved character records keep them.
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_rideon.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

using RidePair = Battle;

TEST_F(RidePair, BothRecordsNameTheirPartnerWhileThePairHolds) {
    constexpr int RIDER = 2, HORSE = 77;
    // One call writes both records, the partner's id and flag 16 on each side. The last argument
    // makes the pair with 1 and dissolves it with 0.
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
    // A monster is refused in either place: here as the mount, and on the next line as the rider
    // of a proper mount.
    SlgRide_SetRideOnFlag(RIDER, SLG_MONSTER_ID_FLAG | 0x27, 1);
    SlgRide_SetRideOnFlag(mon, HORSE, 1);
    EXPECT_EQ(SlgData_GetRideOnChara(RIDER), -1);
    EXPECT_EQ(SlgData_GetRideOnChara(5), -1);
    EXPECT_EQ(SlgData_GetRideOnChara(HORSE), -1);
    // Joining the two results with OR lets one comparison show that neither record kept the flag.
    EXPECT_EQ(SlgData_CheckCharaFlag(RIDER, 16) | SlgData_CheckCharaFlag(HORSE, 16), 0);
}

TEST_F(RidePair, RideTypesAndTheMenusRideCharacters) {
    // Characters 77 to 80 have ride type 1 and 81 to 84 type 2, but the menu lists only three of
    // each, so 80 and 84 have a type and no menu number. Monster kinds 40 and 46 count as mounts
    // only as bare kinds: with a slot number in the id, kind 40 gives 0.
    struct Case {
        int id, ride_type, menu_type;
    } cases[] = {
        {77, 1, 0}, {79, 1, 2}, {80, 1, -1}, {81, 2, 3}, {83, 2, 5}, {84, 2, -1}, {76, 0, -1}, {85, 0, -1},
        {SLG_MONSTER_ID_FLAG | 40, 1, -1}, {SLG_MONSTER_ID_FLAG | 0x10000 | 40, 0, -1},
        {SLG_MONSTER_ID_FLAG | 46, 2, -1}, {SLG_MONSTER_ID_FLAG | 47, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlgRide_GetRideTypeFromRideCharaID(c.id), c.ride_type) << c.id;
        EXPECT_EQ(SlgRide_GetCharaType(c.id), c.menu_type) << c.id;
    }
    EXPECT_EQ(SlgRide_GetCharaID(0), 77);
    EXPECT_EQ(SlgRide_GetCharaID(5), 83);
    // Outside the menu numbers 0 to 5 the answer is 0, whereas the opposite lookup above uses -1
    // for no entry.
    EXPECT_EQ(SlgRide_GetCharaID(6), 0);
    EXPECT_EQ(SlgRide_GetCharaID(-1), 0);
}

TEST_F(RidePair, WhoMayRideWhat) {
    constexpr int RIDER = 2, HORSE = 77, OWL = 81;
    chara[RIDER].bit_flags = 0x1 | 64;   // may ride horses only
    LoadTables(chara, monster);
    const int unit = Unit(RIDER, 1, 1, 0);
    // Flag 1 marks a character as joined. Without it a mount is refused even where its ride type
    // suits the rider, as 78 shows below.
    SlgData_SetCharaFlag(HORSE, 1, 1);
    SlgData_SetCharaFlag(OWL, 1, 1);
    EXPECT_NE(SlgRide_CheckAbleRideOn(unit, 1), 0);
    EXPECT_EQ(SlgRide_CheckAbleRideOn(unit, 2), 0);
    EXPECT_EQ(SlgRide_CheckAbleRideOn(unit, 0), 0);
    EXPECT_EQ(SlgRide_CheckAbleRideOnCharaID(unit, HORSE), 1);
    EXPECT_EQ(SlgRide_CheckAbleRideOnCharaID(unit, OWL), 0);
    EXPECT_EQ(SlgRide_CheckAbleRideOnCharaID(unit, 78), 0);   // not joined (flag 1)
    EXPECT_EQ(SlgRide_CheckAbleRideOnAll(unit), 1);
    // A mount already in a pair is taken.
    SlgRide_SetRideOnFlag(3, HORSE, 1);
    EXPECT_EQ(SlgRide_CheckAbleRideOnCharaID(unit, HORSE), 0);
    // Nothing is left for this unit: the horse is taken, and the owl, though joined and free, is
    // of a type it may not ride.
    EXPECT_EQ(SlgRide_CheckAbleRideOnAll(unit), 0);
    SlgRide_SetRideOnFlag(3, HORSE, 0);

    // Units counted by their mount's ride type.
    const int rider2 = Unit(3, 2, 2, 1);
    // The mount is written into the unit's second character place by hand. The saved pair was
    // dissolved above, so the ride type and the counts come from the unit's work and not from the
    // records.
    SlgUnit_GetUnitWork(rider2)->chara[1].chara_id = OWL;
    SlgUnit_GetUnitWork(unit)->chara[1].chara_id = HORSE;
    EXPECT_EQ(SlgRide_GetRideType(rider2), 2);
    // The second argument is the side: the horse rider stands on side 0 and the owl rider on side
    // 1, so type 2 counts 0 on the one and 1 on the other.
    EXPECT_EQ(SlgRide_GetRideUnitNums(1, 0), 1);
    EXPECT_EQ(SlgRide_GetRideUnitNums(2, 0), 0);
    EXPECT_EQ(SlgRide_GetRideUnitNums(2, 1), 1);
}

}  // namespace
