/*
 * Checks how units are written into the suspend block and rebuilt from it. The tests treat the
 * block behind SlgSavedataGetUnit as raw bytes and build their images from Record values, so a
 * shifted field shows up as well as a wrong value. SlgUnit_MakeSuspendData goes from units to
 * block and SlgUnit_ResumeData the other way. The second test runs both and expects the same block
 * again, apart from one changed type; the last one loads records with a single field out of range.
 */
#include <cstring>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "tests/src/game/slg/create/create_fixture.h"
#include "tests/support/unit_suspend_image.h"

namespace {

using unitsuspend::Image;
using unitsuspend::Record;

// The image must have exactly the size of the block. On a mismatch the assertion returns before
// the copy, and the block keeps its old content.
void Load(const std::vector<uint8_t>& image) {
    ASSERT_EQ(image.size(), sizeof(SlgUnitSaveData));
    std::memcpy(SlgSavedataGetUnit(), image.data(), image.size());
}

// Returns a copy, so an image taken earlier does not change when the block is written again.
std::vector<uint8_t> Saved() {
    const auto* p = reinterpret_cast<const uint8_t*>(SlgSavedataGetUnit());
    return {p, p + sizeof(SlgUnitSaveData)};
}

bool Shown(int unit) {
    const SubCharacter* scp = SlgUnit_GetSCP(unit, 0);
    return scp && (scp->status & SCB_DISPLAY);
}

}  // namespace

TEST_F(Create, SuspendKeepsTheFirst52RecordsByteForByte) {
    // Records outside the block's 52 and free records keep their old bytes
    // beyond the index.
    std::memset(SlgSavedataGetUnit(), 0x5A, sizeof(SlgUnitSaveData));
    ASSERT_EQ(SlgUnit_UnitCreate(SLGUNIT_TYPE_PLAYER, 5, 77), 0);
    // Takes record 3 directly, without scene character or monster slot, since saving needs only
    // the fields set below.
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(3, SLGUNIT_TYPE_ENEMY);
    w->unit_type = SLGUNIT_TYPE_ENEMY;
    w->chara[0].chara_id = 0x10010003;
    w->gpos = P(7, 9);
    w->dir = 2;
    w->chant_gpos = P(4, 1);
    w->chant_rune_id = 12;
    w->chant_magic_id = -3;
    // Record 60 lies beyond the 52 that are saved, so being in use it must still leave no trace in
    // the block.
    ASSERT_NE(_slgunit_get_blank_unitwork(60, SLGUNIT_TYPE_EXTRA), nullptr);
    const SLGGRID_POS at = P(2, 6);
    SlgUnit_SetPos(0, &at);
    SlgUnit_SetDir(0, 1);
    SlgUnit_MakeSuspendData();

    // The values are record index, unit type, character, row, column, facing and mount, matching
    // the position (2, 6) and facing 1 set above.
    Record player = unitsuspend::Unit(0, SLGUNIT_TYPE_PLAYER, 5, 2, 6, 1, 77);
    Record enemy = unitsuspend::Unit(3, SLGUNIT_TYPE_ENEMY, 0x10010003, 7, 9, 2);
    enemy.chant_v = 4;
    enemy.chant_h = 1;
    enemy.chant_rune_id = 12;
    enemy.chant_magic_id = -3;
    std::vector<uint8_t> want = Image({player, enemy});
    // A record takes 24 bytes, of which the first two hold the index. For the free record 1, bytes
    // 24 and 25 are written and bytes 26 to 47 keep the 0x5A pattern.
    for (int i = 0; i < 52; i++)
        if (i != 0 && i != 3) std::memset(want.data() + i * 24 + 2, 0x5A, 22);
    EXPECT_EQ(Saved(), want);
}

TEST_F(Create, ResumeRebuildsUnitsInTheirOldRecords) {
    // The characters' saved status blocks, as a battle left them (the
    // monster's work slot is marked in use to reach its block).
    SlgMonster_ResumeData(0x10010003);
    for (int id : {5, 7, 8, 77, 0x10010003}) SlgData_GetStatusWork(id)->suikomi_index = -1;
    // The unit records loaded below are not told that 7 and 8 are dead; the resume has to learn it
    // from the characters' status.
    SlgData_GetStatusWork(7)->status = SLG_STATUS_DEAD;
    SlgData_GetStatusWork(8)->status = SLG_STATUS_DEAD | SLG_STATUS_DEAD_CHANGED;
    Record chant = unitsuspend::Unit(3, SLGUNIT_TYPE_ENEMY, 0x10010003, 7, 9, 2);
    chant.chant_v = 4;
    chant.chant_h = 1;
    chant.chant_rune_id = 12;
    chant.chant_magic_id = 30;
    Load(Image({unitsuspend::Unit(0, SLGUNIT_TYPE_PLAYER, 5, 2, 6, 1, 77), chant,
                unitsuspend::Unit(10, SLGUNIT_TYPE_PLAYER, 7, 1, 1, 0),
                unitsuspend::Unit(11, SLGUNIT_TYPE_ENEMY, 8, 3, 3, 0)}));
    SlgUnit_ResumeData();

    for (int i = 0; i < SLGUNIT_MAX; i++)
        EXPECT_EQ(SlgUnit_GetUnitWork(i) != nullptr, i == 0 || i == 3 || i == 10 || i == 11) << i;
    EXPECT_EQ(SlgUnit_GetCharaID(0, 1), 77);
    EXPECT_TRUE(SlgUnit_GetUnitWork(0)->bRideOn);
    EXPECT_EQ(SlgUnit_GetDir(0), 1);
    SLGGRID_POS p = P(2, 6);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&p), 0);
    EXPECT_EQ(SlgUnit_GetCharaID(3, 0), 0x10010003) << "its saved work slot is kept";
    SLGGRID_POS chant_at;
    SlgUnit_GetChantPos(3, &chant_at);
    EXPECT_EQ(chant_at.v, 4);
    EXPECT_EQ(chant_at.h, 1);
    EXPECT_EQ(SlgUnit_GetUnitWork(3)->chant_magic_id, 30);
    // The dead stay hidden and finished; the one that became an object is a visible map object.
    EXPECT_TRUE(SlgUnit_GetUnitWork(10)->bDeadEnd);
    EXPECT_FALSE(Shown(10));
    p = P(1, 1);
    // A dead unit gets its record back but not its place on the map, so its cell counts as free.
    EXPECT_EQ(SlgUnit_GetUnitIndex(&p), -1);
    EXPECT_TRUE(SlgUnit_GetUnitWork(11)->bDeadEnd);
    EXPECT_TRUE(Shown(11));
    EXPECT_EQ(SlgUnit_GetUnitType(11), SLGUNIT_TYPE_SPOBJ);
    EXPECT_EQ(SlgUnit_GetSpecialObjType(11), SUNIT_SPOBJ_MAP);
    p = P(3, 3);
    EXPECT_EQ(SlgGrid_GetGridKind(&p), 10);

    // Written again, the block comes out as it went in (slot 2 and the free records aside).
    const std::vector<uint8_t> before = Saved();
    SlgUnit_MakeSuspendData();
    std::vector<uint8_t> after = Saved();
    // Record 11 is now of type 3.
    EXPECT_EQ(after[11 * 24 + 19], SLGUNIT_TYPE_SPOBJ);
    // Byte 11 * 24 + 19 = 283 holds the type of record 11. Putting the old type back leaves the
    // rest of the block to be compared in one go.
    after[11 * 24 + 19] = SLGUNIT_TYPE_ENEMY;
    EXPECT_EQ(after, before);
}

// A damaged card image: records the battle cannot hold are refused, the
// others still come back.
TEST_F(Create, ResumeRefusesRecordsOutOfRange) {
    struct Case {
        const char* what;
        Record r;
    };
    // Changes one field of an otherwise good record, so a refusal can only come from that field.
    auto with = [](auto change) {
        Record r = unitsuspend::Unit(1, SLGUNIT_TYPE_ENEMY, 0x10000003, 4, 4, 0);
        change(r);
        return r;
    };
    // In 0x101B0003 the 0x1B is the work slot, 27, and the 3 is the monster kind.
    const std::vector<Case> cases = {
        {"unit type 5", with([](Record& r) { r.unit_type = 5; })},
        {"unit type -2", with([](Record& r) { r.unit_type = -2; })},
        {"row 80", with([](Record& r) { r.v = 80; })},
        {"column -1", with([](Record& r) { r.h = -1; })},
        {"facing 4", with([](Record& r) { r.dir = 4; })},
        {"character 143", with([](Record& r) { r.chara_id[0] = 143; })},
        {"character 0", with([](Record& r) { r.chara_id[0] = 0; })},
        {"monster slot 27", with([](Record& r) { r.chara_id[0] = 0x101B0003; })},
        {"id with high bits", with([](Record& r) { r.chara_id[0] = 0x30000003; })},
        {"mount 200", with([](Record& r) { r.chara_id[1] = 200; })},
    };
    for (const Case& c : cases) {
        SlgUnit_Quit();
        SlgUnit_Init();
        // The good record 0 goes in with each bad one, to show that a refusal does not stop the
        // others from coming back.
        Load(Image({unitsuspend::Unit(0, SLGUNIT_TYPE_PLAYER, 5, 2, 2, 0), c.r}));
        // Capturing starts right before the resume, so the text compared below holds its output
        // alone.
        testing::internal::CaptureStderr();
        SlgUnit_ResumeData();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(SlgUnit_GetUnitWork(1), nullptr) << c.what;
        EXPECT_NE(SlgUnit_GetUnitWork(0), nullptr) << c.what;
        // The count is 1 although most records are free: a free record is skipped and not reported
        // as out of range.
        EXPECT_EQ(err, "SlgUnit: suspend data: 1 unit records out of range not restored\n") << c.what;
    }
}
