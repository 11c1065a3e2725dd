// Affection between characters (the two forms of character 1/85, talk
// events and their groups), the start-of-battle snapshots and growing up.
#include <gtest/gtest.h>

#include <vector>

#include "src/game/slg/slg_chara_love.h"
#include "src/game/slg/slg_data.h"
#include "tests/support/slg_tables.h"

namespace {

// Checks the saved relationship data of characters: points, levels, talk flags, snapshot restores
// and the hand-over from character 85 to 1. The tests edit table records in `charas`, call Build
// to load them, then act through the SlgChara functions and read the saved records back through R.
// The flag numbered by GFLAG_GROWN_UP is shared state that decides which of the two forms lookups
// take as current, so its timing against the other calls matters.
constexpr u_int GFLAG_GROWN_UP = 39;

class Love : public SlgTables {
protected:
    void SetUp() override {
        // The base set-up assigns the sample records to `charas`, so the edits below must follow
        // it or they would be lost.
        SlgTables::SetUp();
        charas[10].love[0].chara_id = 85;
        charas[10].love[1].chara_id = 11;
        charas[10].talk_event[1][2] = 555;
        charas[20].love[0].chara_id = 21;
        charas[20].love[1].chara_id = 11;
        charas[12].love[0].chara_id = 13;
        Build();
    }
    // The pointer is dereferenced directly, so pass only characters that have a saved record; the
    // tests ask about 100 through the functions instead.
    SCharaData& R(int id) { return *SlgChara_GetCharaData(id); }
};

TEST_F(Love, EitherFormOfCharacterOneFindsTheSameEntry) {
    // Points keep their low eight bits: 300 - 256 = 44.
    EXPECT_EQ(SlgChara_SetLovePoint(10, 85, 300), 300 & 255);
    EXPECT_EQ(R(10).love[0], 300 & 255);
    EXPECT_EQ(SlgChara_GetLovePoint(10, 1), 44) << "1 stands for the current form, 85";
    EXPECT_EQ(SlgChara_GetLoveCharaID(10, 0), 85);
    gFlagSetValue(GFLAG_GROWN_UP, 1);
    EXPECT_EQ(SlgChara_GetLovePoint(10, 85), 44) << "the entry listed as 85 now reads as 1";
    EXPECT_EQ(SlgChara_GetLoveCharaID(10, 0), 1);
    EXPECT_EQ(SlgChara_SetLoveLevel(10, 11, 3), 3);
    EXPECT_EQ(SlgChara_GetLoveLevel(10, 11), 3);
    EXPECT_EQ(SlgChara_GetLoveCharaPos(10, 11), 1);
    // Unlike the point lookup above, the position lookup does not translate the partner: the entry
    // now reads as 1, so 85 matches nothing.
    EXPECT_EQ(SlgChara_GetLoveCharaPos(10, 85), -1) << "the partner is compared as given";
    EXPECT_EQ(SlgChara_GetLoveLevel(10, 12), -1);
    EXPECT_EQ(SlgChara_SetLovePoint(10, 12, 5), -1);
    // The second argument is an entry index here, not a partner, and 12 is out of range.
    EXPECT_EQ(SlgChara_GetLoveCharaID(10, 12), -1);
    EXPECT_EQ(SlgChara_GetLoveCharaID(100, 0), -1) << "no saved record";
    // The subject 85 is character 1 once grown up.
    charas[1].love[4].chara_id = 10;
    Build();
    EXPECT_EQ(SlgChara_SetLovePoint(85, 10, 9), 9);
    EXPECT_EQ(R(1).love[4], 9);
    EXPECT_EQ(R(85).love[4], 0);
}

TEST_F(Love, StartingLevelsLandOnTheLiteralPartner) {
    charas[10].love[0] = {1, 2, {}};
    // Listing both forms makes a translated write visible: with the flag set, 85 would resolve to
    // the first entry and its 4 would replace the 2 there.
    charas[10].love[1] = {85, 4, {}};
    Build();
    gFlagSetValue(GFLAG_GROWN_UP, 1);
    SlgChara_SetPreData(10);
    EXPECT_EQ(R(10).love_level[0], 2);
    EXPECT_EQ(R(10).love_level[1], 4);
    EXPECT_EQ(SlgChara_GetLoveLevel(10, 85), 2) << "outside the set-up, 85 reads as 1 at the first entry";
}

TEST_F(Love, TalkEventsAndTheirSeenFlags) {
    // Partner 11 sits at entry 1 and the level is 2, which selects the 555 put into
    // talk_event[1][2].
    EXPECT_EQ(SlgChara_GetTalkEventID(10, 11, 2), 555);
    EXPECT_EQ(SlgChara_GetTalkEventID(10, 11, 5), -1);
    EXPECT_EQ(SlgChara_GetTalkEventID(10, 12, 2), -1);
    EXPECT_EQ(SlgChara_SetTalkEndFlag(10, 12, 1), 0);
    EXPECT_EQ(R(10).talk_event_flag, 0);
    EXPECT_EQ(SlgChara_SetTalkEndFlag(10, 11, 1), 1);
    // The bit number is the partner's entry position: 11 is entry 1, so 1 << 1 = 0x2.
    EXPECT_EQ(R(10).talk_event_flag, 0x2);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(10, 11), 1);
    EXPECT_EQ(SlgData_CheckTalkEndFlag(10, 11), 1);
    // The low byte is 11 too, but the 0x10000000 bit of monster ids is set, so the id must not
    // pass for character 11.
    EXPECT_EQ(SlgData_CheckTalkEndFlag(10, 0x1001000B), 0);
    // The result says that the partner was found, not what the flag now is: clearing also gives 1.
    EXPECT_EQ(SlgChara_SetTalkEndFlag(10, 11, 0), 1);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(10, 11), 0);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(100, 11), 0);

    // A talk inside a group that lost a member reads as seen.
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(20, 21), 0);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(12, 13), 0);
    // No flag is set for 20 and 21; the death of 24, another member of their group, is enough. The
    // pair 12 and 13 belongs to the other group and stays unseen until 16 dies.
    SlgChara_SetDeadType(24, 1);
    EXPECT_EQ(SlgChara_IsKnightsMemberDead(), 1);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(20, 21), 1);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(20, 11), 0) << "11 is no knight";
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(12, 13), 0);
    SlgChara_SetDeadType(16, 2);
    EXPECT_EQ(SlgChara_CheckTalkEndFlag(12, 13), 1);
    for (int id : {20, 21, 23, 24, 26}) EXPECT_EQ(SlgChara_IsKnightsMember(id), 1);
    // Membership is no plain range check: 22 lies between members and is not one.
    EXPECT_EQ(SlgChara_IsKnightsMember(22), 0);
    EXPECT_EQ(SlgChara_IsPiratesMember(12), 1);
    EXPECT_EQ(SlgChara_IsPiratesMember(17), 0);
}

TEST_F(Love, ContinuingKeepsGrowthAndRetryRestoresEverything) {
    SlgChara_SetPreData(3);
    SlgChara_SetEquipItem(3, 0, 11);
    SlgChara_SetEquipSphereForce(3, 0, 44);
    SlgChara_SetSkillLevel(3, 3, 2);
    R(3).love[2] = 40;
    R(3).unit_status.status = 0x5;
    // The values set above are the ones both restores must bring back; everything changed below is
    // the battle's doing.
    SlgChara_MakeBackupData();
    const SCharaData start = R(3);

    SlgChara_AddExp(3, 5000);
    SlgChara_SetEquipItem(3, 0, 12);
    SlgChara_SetEquipSphereForce(3, 0, 7);
    SlgChara_SetSkillLevel(3, 3, 5);
    R(3).love[2] = 90;
    R(3).unit_status.status = 0;
    SlgChara_SetUnitePoint(3, 1, 9);
    // Kept to compare with: experience, base parameters and unite points must survive the first
    // restore as they stand here.
    const SCharaData lost = R(3);

    SlgChara_ReturnBackupData();
    EXPECT_EQ(R(3).exp, lost.exp);
    EXPECT_EQ(std::memcmp(R(3).base_param, lost.base_param, sizeof lost.base_param), 0);
    EXPECT_EQ(R(3).unite_attack_point[1], 9);
    EXPECT_EQ(R(3).equip[0], 11);
    EXPECT_EQ(R(3).sphere[0], 44);
    EXPECT_EQ(R(3).skill_level[3], 2);
    EXPECT_EQ(R(3).love[2], 40);
    EXPECT_EQ(R(3).unit_status.status, 0x5u);
    // Totals follow the kept growth with the restored equipment and sphere.
    EXPECT_EQ(R(3).param[5], lost.base_param[5] - lost.base_param[5] / 2);
    // Item 11 gives 2 where the replaced item 12 gives 4, so a total left over from the battle
    // would show.
    EXPECT_EQ(R(3).equip_defense, 2);

    // The snapshot must outlive the restore above, as this second one still has to bring back the
    // whole record byte for byte.
    SlgChara_ReturnRetryData();
    EXPECT_EQ(std::memcmp(&R(3), &start, sizeof start), 0);
}

TEST_F(Love, GrowingUpHandsOverOnce) {
    // The two forms list the same partners at different positions, so love values copied by index
    // instead of by partner would land wrong.
    charas[85].love[0].chara_id = 10;
    charas[85].love[1].chara_id = 11;
    charas[1].love[0].chara_id = 11;
    charas[1].love[3].chara_id = 10;
    Build();
    for (int id : {85, 1, 5}) SlgChara_SetPreData(id);
    SlgChara_SetFlag(85, 0x1, 1);
    SlgChara_SetExp(85, 12345);
    SlgChara_SetWeaponLv(85, 3);
    SlgChara_SetEquipItem(85, 0, 11);
    SlgChara_SetEquipItem(85, 3, 21);
    for (int slot = 0; slot < 3; slot++) SlgChara_SetEquipSphereForce(85, slot, 5 + slot);
    R(85).love[0] = 50;
    R(85).love_level[0] = 2;
    R(85).love[1] = 60;
    R(85).love_level[1] = 3;
    SlgChara_SetEquipItem(5, 0, 12);

    SlgChara_GrowUpZav();
    EXPECT_EQ(gFlagGetValue(GFLAG_GROWN_UP), 1);
    EXPECT_EQ(SlgChara_CheckFlag(85, 0x1), 0);
    EXPECT_EQ(SlgChara_CheckFlag(1, 0x1), 1);
    EXPECT_EQ(SlgChara_GetExp(1), 12345);
    EXPECT_EQ(SlgChara_GetLevel(1), 13);
    EXPECT_EQ(SlgChara_GetWeaponLv(1), 3);
    for (int slot = 0; slot < 10; slot++) EXPECT_EQ(SlgChara_GetEquipItem(85, slot), 0) << slot;
    for (int slot = 0; slot < 3; slot++) EXPECT_EQ(SlgChara_GetEquipSphere(1, slot), 5 + slot);
    // The items 85 wore end up in the sack, while its spheres pass straight to character 1.
    EXPECT_EQ(SlgItem_GetItemNum(11), 1);
    EXPECT_EQ(SlgItem_GetItemNum(21), 1);
    EXPECT_EQ(SlgItem_GetItemNum(12), 1) << "character 5's equipment went to the sack";
    EXPECT_EQ(SlgChara_GetEquipItem(5, 0), 0);
    // Partner 10 moves from entry 0 of character 85 to entry 3 of character 1, and partner 11 from
    // entry 1 to entry 0.
    EXPECT_EQ(R(1).love[3], 50);
    EXPECT_EQ(R(1).love_level[3], 2);
    EXPECT_EQ(R(1).love[0], 60);
    EXPECT_EQ(R(1).love_level[0], 3);

    std::vector<u8> saved(sizeof(SlgSavedataType));
    // The whole save data is compared, so a repeated call may not change a single byte anywhere in
    // it.
    std::memcpy(saved.data(), &SlgMcDataGet()->savedata, saved.size());
    SlgChara_GrowUpZav();
    EXPECT_EQ(std::memcmp(saved.data(), &SlgMcDataGet()->savedata, saved.size()), 0);
}

TEST_F(Love, GrowingUpNeedsBothRecords) {
    // An index of -1 leaves character 1 without a saved record, so there is nowhere to hand over
    // to and the flag must stay clear.
    charas[1].work_index = -1;
    Build();
    SlgChara_SetPreData(85);
    SlgChara_GrowUpZav();
    EXPECT_EQ(gFlagGetValue(GFLAG_GROWN_UP), 0);
}

}  // namespace
