// Character table and records: absent records, experience and levels,
// parameter caps, skill slots, equipment and sphere rules, battle members.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/slg_fakes.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// Tests character lookups and the rules for changing a character's saved record against a table
// built in memory. Load() packs the sample records into an archive, registers it and starts the
// character module, so a test can edit recs and load again to see the effect of different table
// data. The saved block is cleared in SetUp and not by Load(), and the neighbouring item, sphere
// and scene calls are answered from the shared fake, which SetUp resets. Refused calls are checked
// for their return value and often for leaving the old value in place.
class Chara : public testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        DarInit();
        std::memset(SlgSavedataGetChara(), 0, sizeof(SlgCharaData));
        recs = mk::SampleCharaRecords();
        recs[7].work_index = -1;   // a character without a saved record
        // The model id that character 7 should report once its model type is set to 2.
        recs[7].model[2] = 55;
        Load(mk::CharaTable(recs));
    }
    void TearDown() override {
        // The module is shut down before the archive holding its table is taken away, and the
        // archive system goes last because Unload() still needs it.
        SlgChara_Quit();
        Unload();
        DarQuit();
    }
    void Load(const std::vector<uint8_t>& table) {
        // Removes the previous archive first, so that just one entry with the table's id is
        // registered.
        Unload();
        std::vector<unsigned char> dar;
        std::string error;
        // A failed ASSERT here returns from Load() only; the calling test goes on with whatever
        // was loaded.
        ASSERT_TRUE(CdDarBuild({{SLG_CHARA_DATA_ID, 0, table}}, 0, dar, error)) << error;
        // The archive needs memory that outlives this function, since dar is a local vector.
        // Unload() takes it off the archive list before freeing it.
        archive = zuMalloc(static_cast<int>(dar.size()));
        std::memcpy(archive, dar.data(), dar.size());
        ASSERT_EQ(DarAddSize(archive, static_cast<u_int>(dar.size())), 0);
        SlgChara_Init();
    }
    void Unload() {
        // Makes the call harmless when nothing is loaded, as on the first Load() from SetUp.
        if (!archive) return;
        DarDel(archive);
        zuFree(archive);
        archive = nullptr;
    }
    std::vector<SCharaDataPre> recs;
    void* archive = nullptr;
};

TEST_F(Chara, WithoutARecordReadsFailButTheModelTypeLivesInTheWork) {
    EXPECT_EQ(SlgChara_GetCharaData(7), nullptr);
    EXPECT_EQ(SlgChara_GetExp(7), -1);
    EXPECT_EQ(SlgChara_SetExp(7, 5000), -1);
    EXPECT_EQ(SlgChara_GetParam(7, 0), -1);
    EXPECT_EQ(SlgChara_CheckFlag(7, 1), 0);
    EXPECT_EQ(SlgChara_GetEquipDefence(7), 0);
    EXPECT_EQ(SlgChara_GetHaveAttribute(7), -1);
    EXPECT_EQ(SlgChara_GetMovePower(7), 4) << "table reads need no record";
    // The model type can be set and read without a saved record, and it picks the entry of
    // model[]: type 2 gives the 55 stored in SetUp. Type 4 is refused and leaves type 2 in place.
    EXPECT_EQ(SlgChara_SetModelType(7, 2), 2);
    EXPECT_EQ(SlgChara_GetModelType(7), 2);
    EXPECT_EQ(SlgChara_GetModelIDNow(7), 55);
    EXPECT_EQ(SlgChara_SetModelType(7, 4), -1);
    EXPECT_EQ(SlgChara_GetModelType(7), 2);
    // 142 is the last id in the table, so 143 is the first one past it.
    for (int id : {-1, 143}) {
        EXPECT_EQ(SlgChara_GetModelType(id), -1);
        EXPECT_EQ(SlgChara_GetDataPre(id), nullptr);
        EXPECT_EQ(SlgChara_GetCharaNameID(id), -1);
    }
    EXPECT_EQ(SlgChara_GetCharaNameID(142), 0) << "blank table records still read";
}

TEST_F(Chara, ExperienceSaturatesAndRunsOneLevelUpPerLevel) {
    // The levels in this test follow experience / 1000 + 1: 48500 gives 49, and the cap of 49999
    // gives 50.
    ASSERT_EQ(SlgChara_SetExp(3, 48500), 48500);
    EXPECT_EQ(SlgChara_GetLevel(3), 49);
    fake.level_ups.clear();
    // 48500 + 2000 = 50500 is held at 49999. That crosses from level 49 to 50, so one level-up is
    // reported, carrying the new level.
    EXPECT_EQ(SlgChara_AddExp(3, 2000), 49999);
    EXPECT_EQ(SlgChara_GetExp(3), 49999);
    ASSERT_EQ(fake.level_ups.size(), 1u);
    EXPECT_EQ(fake.level_ups[0], std::make_pair(3, 50));
    fake.level_ups.clear();
    EXPECT_EQ(SlgChara_AddExp(3, 500), 49999);
    EXPECT_TRUE(fake.level_ups.empty()) << "no level-up from level 50";

    SlgChara_SetExp(4, 500);
    // 500 + 3600 = 4100 goes from level 1 to 5, and each level passed is reported separately: 2,
    // 3, 4 and 5.
    EXPECT_EQ(SlgChara_AddExp(4, 3600), 4100);
    EXPECT_EQ(fake.level_ups.size(), 4u);
    EXPECT_EQ(fake.level_ups.back(), std::make_pair(4, 5));
    EXPECT_EQ(SlgChara_SetExp(4, 70000), 49999);
    EXPECT_EQ(SlgChara_SetExp(4, -1), 49999) << "unsigned: far above the cap";
    // A sum past 32 bits saturates instead of wrapping to a small value.
    SlgChara_SetExp(5, 48000);
    fake.level_ups.clear();
    // 48000 + 2147483647 does not fit in a signed int. The result has to be the cap, with the
    // single level-up from 49 to 50.
    EXPECT_EQ(SlgChara_AddExp(5, 0x7FFFFFFF), 49999);
    EXPECT_EQ(fake.level_ups.size(), 1u);
    // 49999 - 60000 is below zero and stops at 0. SlgChara_SetExp treats a negative argument
    // differently and ends at the cap.
    EXPECT_EQ(SlgChara_AddExp(5, -60000), 0);
    EXPECT_EQ(SlgChara_GetLevel(5), 1);
}

TEST_F(Chara, ParametersSkillsAndSlotsKeepTheirLimits) {
    EXPECT_EQ(SlgChara_SetParam(2, 4, 1200), 999);
    EXPECT_EQ(SlgChara_GetParam(2, 4), 999);
    EXPECT_EQ(SlgChara_AddParam(2, 4, -1000), 999) << "a negative result read unsigned is above 999";
    // The base value is not held to 999; only the current parameter is. The two are stored
    // separately.
    EXPECT_EQ(SlgChara_SetParamBase(2, 4, 1200), 1200);
    EXPECT_EQ(SlgChara_AddParamBase(2, 4, 5), 1205);
    EXPECT_EQ(SlgChara_SetParam(2, 9, 1), -1);
    EXPECT_EQ(SlgChara_GetParamBase(2, -1), -1);
    EXPECT_EQ(SlgChara_SetSkillLevel(2, 5, 7), -1);
    EXPECT_EQ(SlgChara_SetSkillLevel(2, 5, 6), 6);
    EXPECT_EQ(SlgChara_GetSkillLevel(2, 5), 6);
    EXPECT_EQ(SlgChara_SetSkillLevel(2, 40, 1), -1);
    EXPECT_EQ(SlgChara_SetWeaponLv(2, 8), -1);
    EXPECT_EQ(SlgChara_SetWeaponLv(2, 7), 7);
    EXPECT_EQ(SlgChara_GetWeaponAttackNow(2), 45);
    // Weapon levels share names in bands: level 2 still has the first name, level 3 the second and
    // level 7 the third. Level 8 is past the end.
    EXPECT_EQ(SlgChara_GetWeaponName(2, 2), 500);
    EXPECT_EQ(SlgChara_GetWeaponName(2, 3), 501);
    EXPECT_EQ(SlgChara_GetWeaponName(2, 7), 502);
    EXPECT_EQ(SlgChara_GetWeaponName(2, 8), -1);
    // Skill slots: within equip_skill_nums (4), not fixed, a skill the character can learn.
    EXPECT_EQ(SlgChara_SetSkill(2, 3, 1), 3);
    EXPECT_EQ(SlgChara_SetSkill(2, 4, 1), -1) << "no sense for skill 4";
    EXPECT_EQ(SlgChara_SetSkill(2, 3, 4), -1) << "slot beyond equip_skill_nums";
    EXPECT_EQ(SlgChara_SetSkillForce(2, 40, 0), -1);
    // The value comes back as given, but reading the type yields 3, the low byte of 0x103. A type
    // other than 0 also raises the dead flag, and type 0 below clears both the flag and the stored
    // map.
    EXPECT_EQ(SlgChara_SetDeadType(2, 0x103), 0x103);
    EXPECT_EQ(SlgChara_GetDeadType(2), 3);
    EXPECT_NE(SlgChara_CheckFlag(2, SLG_CHARA_FLAG_DEAD), 0);
    SlgChara_SetDeadMap(2, 12);
    EXPECT_EQ(SlgChara_GetDeadMap(2), 12);
    SlgChara_SetDeadType(2, 0);
    EXPECT_EQ(SlgChara_CheckFlag(2, SLG_CHARA_FLAG_DEAD), 0);
    EXPECT_EQ(SlgChara_GetDeadMap(2), 0);
    // The mount is stored at once but reads as -1 until the ride flag is set.
    SlgChara_SetRideOnChara(2, 44);
    EXPECT_EQ(SlgChara_GetRideOnChara(2), -1);
    SlgChara_SetFlag(2, SLG_CHARA_FLAG_RIDE, 1);
    EXPECT_EQ(SlgChara_GetRideOnChara(2), 44);
    SlgChara_SetMagicCount(1, 2, 3);
    EXPECT_EQ(SlgChara_GetMagicCount(1, 2), 3);
    gFlagSetValue(40, 1);
    EXPECT_EQ(SlgChara_GetMagicCount(1, 2), 0);
    gFlagSetValue(40, 0);
    recs[2].face_tex[0][3] = 70;
    recs[2].face_tex[1][3] = 71;
    // Row 4 lies past the valid model types. The 74 is there so that a lookup with type 4 that
    // failed to check its range would return it in place of -1.
    recs[2].face_tex[4][3] = 74;
    Load(mk::CharaTable(recs));
    EXPECT_EQ(SlgChara_GetFaceTexID(2, 3), 70);
    gFlagSetValue(39, 1);
    EXPECT_EQ(SlgChara_GetFaceTexID(2, 3), 71) << "flag 39 moves characters 2, 3, 13 and 14 to row 1";
    gFlagSetValue(39, 0);
    SlgChara_GetCharaData(2)->model_type = 4;   // as a damaged save could hold
    EXPECT_EQ(SlgChara_GetFaceTexID(2, 3), -1);
    EXPECT_EQ(SlgChara_GetModelIDNow(2), -1);
    EXPECT_EQ(SlgChara_GetFaceTexID(2, 12), -1);
    EXPECT_EQ(SlgChara_GetFaceTexID(2, -1), -1);
}

TEST_F(Chara, EquipmentSlotRules) {
    auto item = [](u32 equip) {
        SLG_ITEM_EQUIP_DATA e{};
        e.equip = equip;
        return e;
    };
    // In these masks 0x1 and 0x4 decide which slots take the item, 0x8 and 0x10 which class may
    // wear it, 0x2000 marks the exclusive kind and 0x4000 the kind worn once.
    fake.equip_items[10] = item(0x1 | 0x8);            // slot 0
    fake.equip_items[11] = item(0x4 | 0x8 | 0x2000);   // exclusive
    fake.equip_items[12] = item(0x4 | 0x8 | 0x2000);
    fake.equip_items[13] = item(0x4 | 0x8 | 0x4000);   // worn once
    fake.equip_items[14] = item(0x4 | 0x10);           // a class this character lacks
    fake.use_items[20] = 1;
    SCharaData* r = SlgChara_GetCharaData(2);
    r->equip[0] = 11;   // slots 0 and 1 ignore the other slots
    // Slot 5 holds an exclusive item and slot 6 the once-only one. They cause the refusals in slot
    // 3 below, while putting an item into slot 5 or 6 itself does not clash with what that slot
    // holds.
    r->equip[5] = 11;
    r->equip[6] = 13;
    struct Case {
        int pos, item, etc, want;
    } cases[] = {
        {0, 10, 1, 10}, {1, 10, 1, -1},  {2, 10, 1, -1},   // slot bits
        {3, 12, 1, -1}, {3, 12, 0, 12},                     // exclusive class in 2..9, unless etc_check 0
        {5, 12, 1, 12},                                     // its own slot is not compared
        {3, 13, 1, -1}, {6, 13, 1, 13},                     // the once-only item
        {3, 14, 1, -1},                                     // class bits
        {4, 20, 1, 20}, {4, 21, 1, -1},                     // usable items, unknown items
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlgChara_CheckEquipItem(2, c.pos, c.item, c.etc), c.want) << c.pos << " " << c.item;
    recs[2].equip_info[0].type = 0x8008;   // locked slot
    Load(mk::CharaTable(recs));
    // The same item and slot were accepted in the first case above; the only difference is the
    // lock in the reloaded table.
    EXPECT_EQ(SlgChara_CheckEquipItem(2, 0, 10, 1), -1);
    // Setting goes through the same check, so item 12 is refused because of item 11 in slot 5, and
    // slot 3 stays empty. The forced call at the end puts the same item in the same slot without
    // that check.
    EXPECT_EQ(SlgChara_SetEquipItem(2, 3, 12), -1);
    EXPECT_EQ(r->equip[3], 0);
    EXPECT_EQ(SlgChara_SetEquipItem(2, 3, 0), 0);
    EXPECT_EQ(SlgChara_SetEquipItem(2, 10, 0), -1);
    EXPECT_EQ(SlgChara_SetEquipItemForce(2, 3, 12), 12);
}

TEST_F(Chara, SphereSlotsNeedTheirParameterAndBits) {
    fake.spheres[5] = {0x1 | 0x4 | 0x2, 0};
    fake.spheres[6] = {0x1 | 0x100, 0};
    fake.spheres[31] = {0x1, 0};
    // One short of the 60 that slot 0 asks for, so raising it to 60 later turns the same call from
    // 0 to 1.
    SlgChara_SetParamBase(2, 2, 59);
    SlgChara_SetParamBase(2, 3, 99);
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 0, 5), 0) << "slot 0 needs 60";
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 2, 5), 1) << "slot 2 needs 30";
    SlgChara_SetParamBase(2, 2, 1);
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 1, 5), 1) << "slot 1 needs 1";
    SlgChara_SetParamBase(2, 2, 0);
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 1, 5), 0);
    SlgChara_SetParamBase(2, 2, 60);
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 0, 5), 1);
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 0, 31), 0) << "the horse sphere needs table flag 0x40";
    // Sphere 6 carries the extra bit 0x100. Once it is worn, asking to put 0 in the slot, which
    // means taking it off, is refused.
    EXPECT_EQ(SlgChara_SetEquipSphere(2, 0, 6), 6);
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 0, 0), 0) << "a sphere that cannot be taken off";
    EXPECT_EQ(SlgChara_CheckEquipSphere(2, 3, 5), 0);
}

TEST_F(Chara, BattleMembersAndStartingState) {
    EXPECT_EQ(SlgChara_SetPreDataAll(), 0);
    // Characters 85, 2, 3, 4, 5 join the party; 0..88 have records and a model.
    EXPECT_EQ(SlgChara_GetBattleCharaNums(), 5);
    // Members are listed by ascending id and not in the order they joined, so 85 comes last. An
    // index past the end gives 0.
    EXPECT_EQ(SlgChara_GetBattleChara(0), 2);
    EXPECT_EQ(SlgChara_GetBattleChara(4), 85);
    EXPECT_EQ(SlgChara_GetBattleChara(5), 0);
    EXPECT_EQ(SlgChara_GetExp(2), 1500);
    EXPECT_EQ(SlgChara_GetWeaponLv(2), 1);
    EXPECT_EQ(SlgChara_GetStatusWork(2)->suikomi_index, -1);
    SlgChara_SetFlag(3, SLG_CHARA_FLAG_AWAY, 1);
    EXPECT_EQ(SlgChara_GetBattleCharaNums(), 4);
    // A member already on a living unit does not join again.
    SlgGrid_Init();
    SlgUnit_Init();
    // The unit keeps a pointer to this local, so it has to stay alive until SlgUnit_Quit below.
    // Its zeroed bits describe a living unit.
    SLGUNIT_STATUS status{};
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, 0);
    ASSERT_NE(w, nullptr);
    w->status = &status;
    w->chara[0].chara_id = 4;
    // Of 2, 3, 4, 5 and 85, character 3 is away and 4 is on the field. That leaves 2, 5 and 85,
    // which puts 5 at index 1.
    EXPECT_EQ(SlgChara_GetBattleCharaNums(), 3);
    EXPECT_EQ(SlgChara_GetBattleChara(1), 5);
    status.status = SLG_STATUS_DEAD;
    EXPECT_EQ(SlgChara_GetBattleCharaNums(), 4) << "a dead unit holds nobody";
    SlgUnit_Quit();
    SlgGrid_Quit();
    SlgChara_SetParam(4, 0, 321);
    // Starting the battle data copies parameter 0 into the current HP, hence 321, and raises flag
    // 0x80. Character 7 has no record, so the call returns 0.
    EXPECT_EQ(SlgChara_InitGameData(4), 1);
    EXPECT_EQ(SlgChara_GetNowHpParam(4), 321);
    EXPECT_NE(SlgChara_CheckFlag(4, 0x80), 0);
    EXPECT_EQ(SlgChara_InitGameData(7), 0);
}

TEST_F(Chara, SceneCharactersComeFromTheCurrentModelType) {
    recs[2].model[1] = 77;
    recs[2].hit_radius[1] = 33;
    recs[2].wp_type = 4;
    Load(mk::CharaTable(recs));
    // The fake has no model to give yet, so creation fails. The attempt is still logged, as
    // "create 102 40 func", and no equipment call follows it.
    EXPECT_EQ(SlgChara_Create(2, SCUpdate), nullptr);
    fake.model = static_cast<SubCharacter*>(zuMalloc(sizeof(SubCharacter)));
    // Zeroed so that the chara_id of 2 checked below has to be written by SlgChara_Create.
    std::memset(static_cast<void*>(fake.model), 0, sizeof(SubCharacter));
    SlgChara_SetModelType(2, 1);
    EXPECT_EQ(SlgChara_Create(2, SCUpdate), fake.model);
    EXPECT_EQ(fake.model->chara_id, 2u);
    EXPECT_EQ(fake.sc_log, (std::vector<std::string>{"create 102 40 func", "create 77 33 func", "equipment 4"}))
        << "a bow shows its equipment group";
    EXPECT_EQ(SlgChara_Create(143, SCUpdate), nullptr) << "no table record: no new character";
    // The count stays at three, so the call for character 143 stopped before asking for a model.
    EXPECT_EQ(fake.sc_log.size(), 3u);
    zuFree(fake.model);
}

TEST_F(Chara, ATableWhoseRecordsDoNotFitItsEntryIsRefused) {
    std::vector<uint8_t> t = mk::CharaTable(recs);
    // One byte short, so only the last record runs past the end. The whole table is refused all
    // the same: record 0 and the experience of character 2 cannot be read either.
    t.resize(t.size() - 1);
    Load(t);
    EXPECT_EQ(SlgChara_GetDataPre(0), nullptr);
    EXPECT_EQ(SlgChara_GetExp(2), -1);
    Load(mk::CharaTable(recs, 0, 600));   // stride shorter than a record
    EXPECT_EQ(SlgChara_GetDataPre(0), nullptr);
    // Records are found by the stride given in the table. Reading id 142 out of the last record
    // shows that steps of 656 were used and not the size of the structure.
    Load(mk::CharaTable(recs, 3, 656));   // any version, a longer stride
    ASSERT_NE(SlgChara_GetDataPre(142), nullptr);
    EXPECT_EQ(SlgChara_GetDataPre(142)->chara_id, 142);
}

}  // namespace
