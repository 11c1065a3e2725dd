// Whether a rune sphere and a magic can be used, and the direction a
// directional magic is first offered in.
#include "tests/src/game/slg/calc/rune_fixture.h"

namespace {

constexpr int SPHERE = 10, DEBUG_SPHERE = 55, HORSE_SPHERE = 31;

class Usable : public RuneTest {
protected:
    void SetUp() override {
        RuneTest::SetUp();
        CalcAddUnit(0, 0, 0);
        rw.sphere_info[SPHERE] = 8;
        rw.sphere_info[HORSE_SPHERE] = 8;
    }
};

TEST_F(Usable, SphereByRideType) {
    struct Case {
        int sphere, info, ride, usable;
    } cases[] = {
        {SPHERE, 8, 0, 1},          {SPHERE, 8, 2, 0},  {SPHERE, 8 | 64, 2, 0}, {SPHERE, 8 | 128, 2, 1},
        {SPHERE, 8 | 64, 1, 1},     {SPHERE, 0, 0, 0},  {DEBUG_SPHERE, 0, 0, 1}, {HORSE_SPHERE, 8, 0, 0},
        {HORSE_SPHERE, 8 | 128, 2, 1},
    };
    for (const Case& c : cases) {
        rw.sphere_info[c.sphere] = c.info;
        rw.ride_type[0] = c.ride;
        EXPECT_EQ(SlgRune_CheckUsableRune(0, c.sphere), c.usable) << c.sphere << " info " << c.info << " ride " << c.ride;
    }
}

TEST_F(Usable, StatusAndUsesByMagicType) {
    struct Case {
        int type, uses;
        u64 status;
        int usable;
    } cases[] = {
        {4, 0, 0, 1},       {5, 0, 0, 1},          {1, 0, 0, 0},          {2, 1, 0, 1},
        {4, 0, 0x800000, 0}, {5, 0, 0x40000, 0},   {4, 0, 0x1000000, 1},  {1, 1, 0x1000000, 0},
        {3, 1, 0x1000000, 1}, {6, 1, 0x800000, 0},
    };
    for (const Case& c : cases) {
        cw.magic[7].type = c.type;
        rw.magic_count[0] = c.uses;
        cw.unit[0].status = c.status;
        EXPECT_EQ(SlgRune_CheckUsableMagicStatus(SPHERE, 7, 0), c.usable)
            << "type " << c.type << " uses " << c.uses << " status " << std::hex << c.status;
    }
}

TEST_F(Usable, MagicNeedsATargetInItsArea) {
    cw.magic[7].type = 2;
    rw.magic[7].select = 2;   // not the caster's partners
    rw.magic[7].cells = {{2, 2}, {2, 3}};
    const SLGGRID_POS aim = {2, 2};
    EXPECT_EQ(SlgRune_CheckUsableMagic(SPHERE, 7, 0, &aim, -1), 0);
    CalcAddUnit(10, 0, 0).pos = {2, 3};   // a partner does not count
    cw.works[10].gpos = {2, 3};
    EXPECT_EQ(SlgRune_CheckUsableMagic(SPHERE, 7, 0, &aim, -1), 0);
    CalcAddUnit(11, 1, 1);
    cw.works[11].gpos = {2, 2};
    EXPECT_EQ(SlgRune_CheckUsableMagic(SPHERE, 7, 0, &aim, -1), 1);
    EXPECT_EQ(SlgRune_CheckUsableMagic(SPHERE, 7, 0, nullptr, -1), 1);
    rw.magic[7].select = 24;   // random magics are never offered by aim
    EXPECT_EQ(SlgRune_CheckUsableMagic(SPHERE, 7, 0, &aim, -1), 0);

    // A magic with a target attribute is usable whatever the aimed cell holds.
    cw.magic[8].type = 2;
    cw.magic[8].target_attr[1] = 3;
    rw.magic[8].select = 2;
    const SLGGRID_POS empty = {7, 7};
    EXPECT_EQ(SlgRune_CheckUsableMagic(SPHERE, 8, 0, &empty, -1), 1);
}

TEST_F(Usable, InitialDirection) {
    auto area = [](int dir, int cells) {
        std::vector<SLGGRID_POS> v;
        for (int i = 0; i < cells; i++) v.push_back({static_cast<s8>(6 + dir), static_cast<s8>(i)});
        rw.magic[7 * 10 + dir].cells = v;
    };
    // No enemy anywhere: the most cells, equal counts to the later direction.
    area(0, 2), area(1, 4), area(2, 4), area(3, 1);
    EXPECT_EQ(SlgRune_GetMagicInitDir(0, 7), 2);
    // An enemy in direction 0 wins over cells.
    CalcAddUnit(20, 1, 1);
    cw.works[20].gpos = {6, 1};
    EXPECT_EQ(SlgRune_GetMagicInitDir(0, 7), 0);
    // No area at all.
    rw.magic.clear();
    EXPECT_EQ(SlgRune_GetMagicInitDir(0, 7), -1);
}

}  // namespace
