// Rune and sphere tables: record lookups and their absence, the use-area
// ladders, fixed id lists, sphere slots and the fixed sphere name.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/sys/s_dar.h"
#include "tools/lib/slgtable_builder.h"
#include "tests/support/dar_fixture.h"

namespace {

// A test edits magics and spheres first and then calls Load, which turns them into table bytes.
// Edits made after that take effect at the next Load.
class MagicTable : public testing::Test {
protected:
    void SetUp() override {
        DarInit();
        magics = mk::SampleMagics();
        spheres = mk::SampleSpheres();
    }
    void TearDown() override {
        Unload();
        DarQuit();
    }
    // Can be called again within a test, as the former archive is unloaded first. If adding the
    // archive fails, the assertion leaves Load before the two inits, and the null archive makes
    // Unload return at once.
    void Load(int16_t version = 1) {
        Unload();
        archive = DarFixtureAdd({{SLG_MAGIC_DATA_ID, 0, mk::MagicTable(magics, version)},
                                 {SLG_SPHERE_DATA_ID, 0,
                                  sphere_bytes.empty() ? mk::SphereTable(spheres) : sphere_bytes}});
        ASSERT_NE(archive, nullptr);
        gSlgMagicInit();
        gSlgSphereInit();
    }
    void Unload() {
        if (!archive) return;
        // The layers quit in the reverse of their init order, and both before the archive they
        // were started on is released.
        gSlgSphereQuit();
        gSlgMagicQuit();
        DarFixtureRelease(archive);
        archive = nullptr;
    }
    std::vector<_SLG_MAGIC_DATA> magics;
    std::vector<_SLG_SPHERE_DATA> spheres;
    // When not empty, these bytes go into the archive in place of the table built from spheres,
    // which lets a test supply a malformed one.
    std::vector<uint8_t> sphere_bytes;
    void* archive = nullptr;
};

TEST_F(MagicTable, RecordsAndTheirAbsence) {
    // The getter numbers this row through: columns 0 to 3 are the four values in braces, column 4
    // is the 0x40 after them, and column 5 is out of range.
    magics[7].Status[2] = {{-3, 5, 2, 80}, 0x40};
    magics[7].flag = 0x41;
    magics[7].efct_type[0] = 10;
    magics[7].source_status = 4;
    magics[7].chant_turn = 2;
    magics[7].change_atr = 3;
    magics[7].change_atr_turn = 6;
    Load();
    EXPECT_EQ(gSlgMagicGetData(0), nullptr) << "record 0 is in the file but names no magic";
    EXPECT_EQ(gSlgMagicGetData(140), nullptr);
    // 139 is the last id answered and 140 the first refused.
    ASSERT_NE(gSlgMagicGetData(139), nullptr);
    EXPECT_EQ(gSlgMagicGetNameMsgID(7), 7);
    // For magic 7 the three message ids lie 200 apart: 7, 207 and 407.
    EXPECT_EQ(gSlgMagicGetExplainMsgID(7), 207);
    EXPECT_EQ(gSlgMagicGetLongExplainMsgID(7), 407);
    EXPECT_EQ(gSlgMagicGetMagicType(7), 1);
    EXPECT_EQ(gSlgMagicGetAttribure(7), 8);
    EXPECT_EQ(gSlgMagicGetChantTurn(7), 2);
    EXPECT_EQ(gSlgMagicGetAttributeChange(7), 3);
    EXPECT_EQ(gSlgMagicGetAttributeChangeTurn(7), 6);
    EXPECT_EQ(gSlgMagicGetStatusData(7, 2, 0), -3) << "signed";
    EXPECT_EQ(gSlgMagicGetStatusData(7, 2, 3), 80);
    EXPECT_EQ(gSlgMagicGetStatusData(7, 2, 4), 0x40);
    // Out of range answers -1, though a stored value may be negative too, as the -3 above shows. A
    // caller can't tell the two apart by sign.
    EXPECT_EQ(gSlgMagicGetStatusData(7, 2, 5), -1);
    EXPECT_EQ(gSlgMagicGetStatusData(7, 4, 0), -1);
    // The answer is the masked bit and not 1: 0x41 and 0x40 leave 0x40.
    EXPECT_EQ(gSlgMagicCheckFlag(7, 0x40), 0x40);
    EXPECT_EQ(gSlgMagicGetEfctType(7, 2), 1);
    EXPECT_EQ(gSlgMagicIsGridAttributeChange(7), 1);
    EXPECT_EQ(gSlgMagicGetSourceStatus(7), 4);
    EXPECT_EQ(gSlgMagicGetCursorFreeArea(7, 1), 2);
    EXPECT_EQ(gSlgMagicGetCursorFreeArea(7, 2), -1);
    // A missing magic answers each getter's own value.
    EXPECT_EQ(gSlgMagicGetEfctType(500, 0), 1);
    EXPECT_EQ(gSlgMagicIsGridAttributeChange(500), 0);
    EXPECT_EQ(gSlgMagicGetSourceStatus(500), 1);
    EXPECT_EQ(gSlgMagicGetSourceStatusTime(500), -1);
    EXPECT_EQ(gSlgMagicGetSourceDamage(500), 0);
    EXPECT_EQ(gSlgMagicCheckFlag(500, -1), 0);
    EXPECT_EQ(gSlgMagicGetArea(500, 0, 0), -1);

    // The same records under version 2, so the version alone makes the lookups fail.
    Load(2);
    EXPECT_EQ(gSlgMagicGetData(7), nullptr) << "a table of another version is absent";
    EXPECT_EQ(gSlgMagicGetMagicType(7), -1);
}

// How an area grows depends on where it starts. Area 2 gains one per level and reaches 5 at level
// 3, area 8 is already 131 at level 1, and 108 goes to 109, then 132, and stays there. 131 and 40
// do not move.
TEST_F(MagicTable, UseAreasClimbTheirLadder) {
    const int16_t use[] = {2, 8, 131, 108, 0, 40};
    for (size_t i = 0; i < 6; i++) {
        // Magic 1 + i starts from use[i], so magic 4 in the rows below is the one that starts at
        // 108.
        magics[1 + i].Area[0].area[0] = use[i];
        magics[1 + i].Area[0].area[1] = 9;
    }
    Load();
    struct Row {
        int magic, level, area;
    };
    const Row rows[] = {{1, 0, 2},   {1, 3, 5},   {2, 1, 131}, {2, 3, 131}, {3, 2, 131},
                        {4, 0, 108}, {4, 1, 109}, {4, 2, 132}, {4, 3, 132}, {5, 3, 3}, {6, 3, 40}};
    for (const Row& r : rows) EXPECT_EQ(gSlgMagicGetArea(r.magic, 0, r.level), r.area) << r.magic << " @" << r.level;
    EXPECT_EQ(gSlgMagicGetArea(4, 1, 3), 9) << "the effect area does not climb";
    EXPECT_EQ(gSlgMagicGetArea(4, 2, 0), -1);
}

// Load is not called here, so these answers have to come from the id alone, with no table present.
TEST_F(MagicTable, FixedLists) {
    struct Row {
        int id, sword, random, air, through, uma, target, atr0, atr1;
    };
    const Row rows[] = {{4, 0, 0, 0, 1, 0, 1, 1, 0},   {18, 0, 0, 0, 1, 0, 1, 2, 0}, {23, 0, 1, 1, 1, 0, 0, 0, 0},
                        {29, 0, 0, 0, 1, 0, 1, 4, 0},  {33, 0, 1, 0, 1, 0, 0, 0, 0}, {51, 0, 0, 0, 0, 0, 0, 0, 0},
                        {86, 0, 0, 0, 1, 0, 0, 0, 0},  {87, 1, 0, 0, 1, 0, 0, 0, 0}, {91, 1, 0, 0, 1, 0, 0, 0, 0},
                        {93, 0, 0, 0, 1, 1, 0, 0, 0},  {131, 0, 0, 0, 1, 0, 1, 5, 4}};
    for (const Row& r : rows) {
        EXPECT_EQ(gSlgMagicIsMagicSword(r.id), r.sword) << r.id;
        EXPECT_EQ(gSlgMagicIsRandomTarget(r.id), r.random) << r.id;
        EXPECT_EQ(gSlgMagicIsInvalidAirUnit(r.id), r.air) << r.id;
        EXPECT_EQ(gSlgMagicIsThrough(r.id), r.through) << r.id;
        EXPECT_EQ(gSlgMagicIsUma1(r.id), r.uma) << r.id;
        EXPECT_EQ(gSlgMagicIsMagicTargetAttribute(r.id), r.target) << r.id;
        EXPECT_EQ(gSlgMagicGetTargetAttribute(r.id, 0), r.atr0) << r.id;
        EXPECT_EQ(gSlgMagicGetTargetAttribute(r.id, 1), r.atr1) << r.id;
    }
    // Magic 131 has two target attributes, 5 and 4; an index past them gives 0.
    EXPECT_EQ(gSlgMagicGetTargetAttribute(131, 2), 0);
}

TEST_F(MagicTable, Spheres) {
    spheres[59].name_id = 900;
    spheres[12].status[2][1] = 7;
    spheres[12].wp_type = 4;
    spheres[12].info = 0x105;
    Load();
    EXPECT_EQ(gSlgSphereGetData(60), nullptr);
    EXPECT_EQ(gSlgSphereGetData(-1), nullptr);
    EXPECT_NE(gSlgSphereGetData(0), nullptr);
    // The record of sphere 59 was given name 900 above, yet the answer is 22, so the table's value
    // is not used for this sphere.
    EXPECT_EQ(gSlgSphereGetNameMsgID(59), 22);
    EXPECT_EQ(gSlgSphereGetExplainMsgID(59), 23);
    EXPECT_EQ(gSlgSphereGetNameMsgID(12), 12);
    EXPECT_EQ(gSlgSphereGetPotch(12), 1200);
    EXPECT_EQ(gSlgSphereGetInfo(12, 0x100), 0x100);
    EXPECT_EQ(gSlgSphereGetInfo(12, 0x2), 0);
    EXPECT_EQ(gSlgSphereGetStatus(12, 2, 1), 7);
    EXPECT_EQ(gSlgSphereGetStatus(12, 3, 0), -1);
    EXPECT_EQ(gSlgSphereGetMagicID(12, 3), 16);
    // Slots 0 to 3 can hold a magic. A slot past them answers 0, while a status row out of range
    // answers -1.
    EXPECT_EQ(gSlgSphereGetMagicID(12, 4), 0);
    EXPECT_EQ(gSlgSphereGetWeaponType(12), 4);
    EXPECT_EQ(gSlgSphereGetPotch(60), -1);
    // Runs one id past both ends of the debug range 55 to 58. The comparisons yield 0 or 1, so the
    // getters must answer exactly 1 and not just something non-zero.
    for (int id = 54; id <= 59; id++) {
        EXPECT_EQ(gSlgSphereIsDebugSphere(id), id >= 55 && id <= 58) << id;
        EXPECT_EQ(gSlgSphereIsMonsterSphere(id), id == 56);
        EXPECT_EQ(gSlgSphereIsSupportCommandSphere(id), id == 57);
        EXPECT_EQ(gSlgSphereIsItemSphere(id), id == 58);
    }
    // The sum says that two of the three ids are ride-on spheres without saying which; the lines
    // below tell horse and owl apart for 31 and 32.
    EXPECT_EQ(gSlgSphereIsRideonSphere(31) + gSlgSphereIsRideonSphere(32) + gSlgSphereIsRideonSphere(33), 2);
    EXPECT_EQ(gSlgSphereIsUmaRideonSphere(31), 1);
    EXPECT_EQ(gSlgSphereIsOwlRideonSphere(31), 0);
    EXPECT_EQ(gSlgSphereIsOwlRideonSphere(32), 1);

    sphere_bytes = mk::SphereTable(spheres);
    // Cuts the bytes to the length of 59 records, one short of what the sphere layer wants.
    sphere_bytes.resize(59 * sizeof(_SLG_SPHERE_DATA));
    Load();
    // Capturing starts after Load, so the message must come from the lookup itself.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gSlgSphereGetData(0), nullptr) << "a table short of its 60 records is refused";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("52598"), std::string::npos);
}

}  // namespace
