// Grid areas: the 16 slots with their delayed give-back, widening for big
// units, hit tests, follow mode, filters, and the area data entry with its
// transforms, line of fire and checks against the archive entry.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/area/area_fakes.h"
#include "zu/sys/zu_memory.h"

namespace {

using Area = Field;
using V = std::vector<SLGGRID_POS>;

// Takes all 16 slots, then gives back areas of two kinds. A plain area frees its slot at once; a
// brightness area is parked in delay_release_area and goes on counting as used until another
// brightness area takes that place.
TEST_F(Area, SixteenSlotsTheLowestFreeFirstAndBrightnessAreasFadeBeforeRelease) {
    Load();
    SLGGRID_AREAINFO* a[16];
    for (auto& s : a) ASSERT_NE(s = SlgGrid_GetBlankAreaInfo(), nullptr);
    EXPECT_EQ(SlgGrid_GetBlankAreaInfo(), nullptr);
    EXPECT_EQ(a[0]->dir, -1);

    SlgGrid_ResetAreaInfo(a[3]);
    EXPECT_EQ(SlgGrid_GetBlankAreaInfo(), a[3]);

    // Brightness areas stay in use until the next one is given back.
    a[5]->draw_type = SLGGRID_DRAW_TYPE_BRIGHTNESS;
    a[6]->draw_type = SLGGRID_DRAW_TYPE_BRIGHTNESS;
    // a[5] gets its maps here so that the null cost_map seen later shows that the delayed release
    // also drops them.
    SlgGrid_AddCalcMap(a[5]);
    SlgGrid_ResetAreaInfo(a[5]);
    EXPECT_EQ(UsedSlots(), 16);
    EXPECT_EQ(SlgGrid_GetWork()->delay_release_area, a[5]);
    // Parking a[6] pushes a[5] out for good, so the count goes from 16 to 15.
    SlgGrid_ResetAreaInfo(a[6]);
    EXPECT_EQ(UsedSlots(), 15);
    EXPECT_EQ(a[5]->cost_map, nullptr);
    EXPECT_EQ(SlgGrid_GetWork()->delay_release_area, a[6]);
    // The area fading out given back again, a free slot, a foreign record:
    // nothing changes.
    SlgGrid_ResetAreaInfo(a[6]);
    SlgGrid_ResetAreaInfo(a[5]);
    SLGGRID_AREAINFO stray{};
    SlgGrid_ResetAreaInfo(&stray);
    SlgGrid_ResetAreaInfo(nullptr);
    SlgGrid_AreaDispSetColor(nullptr, 3);
    EXPECT_EQ(UsedSlots(), 15);
    EXPECT_EQ(SlgGrid_GetWork()->delay_release_area, a[6]);
    EXPECT_EQ(SlgGrid_GetBlankAreaInfo(), a[5]);
}

// Size type 1 covers 2 by 2 cells, the listed cell being the one with the lowest v and h. From (3,
// 3) come (3, 3), (4, 3), (3, 4), (4, 4); from (3, 4) the first two are listed already and just
// (3, 5), (4, 5) are added, which gives 6 cells instead of 8.
TEST_F(Area, WideningForABigUnitAddsTheFootprintOfEachCellOnce) {
    Load();
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    a->pos[0] = P(3, 3);
    a->pos[1] = P(3, 4);
    a->pos_nums = 2;
    a->bDraw = 1;
    EXPECT_EQ(SlgGrid_ResizeAreaInfo(a), nullptr);   // a normal-size area
    a->size_type = 1;
    SLGGRID_AREAINFO* big = SlgGrid_ResizeAreaInfo(a);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Cells(big), (V{P(3, 3), P(4, 3), P(3, 4), P(4, 4), P(3, 5), P(4, 5)}));
    EXPECT_EQ(big->bDraw, 0);
    a->size_type = 2;
    SLGGRID_AREAINFO* gate = SlgGrid_ResizeAreaInfo(a);
    ASSERT_NE(gate, nullptr);
    // Size type 2 yields a valid but empty area, unlike the null of a normal size, so a caller
    // can't take non-null to mean that cells are listed.
    EXPECT_EQ(gate->pos_nums, 0);
}

// The big unit on (4, 4) covers (4, 4), (5, 4), (4, 5) and (5, 5). With the last one not listed
// the plain test hits, as one shared cell is enough, while the All test misses until (5, 5) is
// appended.
TEST_F(Area, HitTestsPlaceTheUnitFootprint) {
    Load();
    const int big = AddUnit(0, P(4, 4));
    af.size[big] = 1;
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    const SLGGRID_POS cells[] = {P(4, 4), P(5, 4), P(4, 5)};
    std::memcpy(a->pos, cells, sizeof cells);
    a->pos_nums = 3;
    const SLGGRID_POS at = P(4, 4);
    EXPECT_EQ(SlgGrid_CheckAreaHitWithUnit(a, &at, big), 1);
    EXPECT_EQ(SlgGrid_CheckAreaHitWithUnitAll(a, &at, big), 0);
    a->pos[a->pos_nums++] = P(5, 5);
    EXPECT_EQ(SlgGrid_CheckAreaHitWithUnitAll(a, &at, big), 1);
    const SLGGRID_POS out = P(6, 6);
    EXPECT_EQ(SlgGrid_CheckAreaHit(a, &out), 0);
    // A null area is a miss even with the last argument 1, the all-cells mode, in which an empty
    // footprint counts as a hit.
    EXPECT_EQ(SlgGrid_CheckAreaHitMain(nullptr, &at, 0, 1), 0);
    // A size without footprint: none of its cells is listed, all of them are.
    EXPECT_EQ(SlgGrid_CheckAreaHitMain(a, &out, 7, 0), 0);
    EXPECT_EQ(SlgGrid_CheckAreaHitMain(a, &out, 7, 1), 1);
}

// Turning the mode on subtracts base_pos from each cell, (5, 6) - (5, 5) = (0, 1), and zeroes the
// base; turning it off adds the new base, (0, 1) + (2, 2) = (2, 3).
TEST_F(Area, FollowModeTurnsCellsIntoOffsetsAndBack) {
    Load();
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    a->pos[0] = P(5, 6);
    a->pos[1] = P(4, 5);
    a->pos_nums = 2;
    a->base_pos = P(5, 5);
    SlgGrid_ChangeFollowCursorMode(a, 1, nullptr);
    EXPECT_EQ(Cells(a), (V{P(0, 1), P(-1, 0)}));
    EXPECT_EQ(a->base_pos, P(0, 0));
    SlgGrid_ChangeFollowCursorMode(a, 1, nullptr);   // already on
    SlgGrid_ChangeFollowCursorMode(a, 0, nullptr);   // off needs a base
    EXPECT_EQ(a->bFollowCursor, 1);
    const SLGGRID_POS base = P(2, 2);
    SlgGrid_ChangeFollowCursorMode(a, 0, &base);
    EXPECT_EQ(Cells(a), (V{P(2, 3), P(1, 2)}));
    EXPECT_EQ(a->base_pos, base);
}

TEST_F(Area, FiltersAndCountsOverTheUnitsOnAnArea) {
    Load();
    const int me = AddUnit(0, P(1, 1));
    const int ally = AddUnit(2, P(1, 3));
    const int enemy = AddUnit(1, P(1, 5));
    const int enemy2 = AddUnit(1, P(1, 7));
    // The Remake calls cut down the list they are given, so each one starts from a new row of the
    // cells (1, 0) to (1, 7).
    auto row = [] {
        SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
        for (int h = 0; h < 8; h++) a->pos[h] = P(1, h);
        a->pos_nums = 8;
        return a;
    };
    SLGGRID_AREAINFO* a = row();
    EXPECT_EQ(SlgGrid_RemakeIsUnitArea(a), 1);
    EXPECT_EQ(Cells(a), (V{P(1, 1), P(1, 3), P(1, 5), P(1, 7)}));
    a = row();
    SlgGrid_RemakeIsUnitAreaByPartner(a, me, 0);
    // With 0 the units on the other side from me stay, with 1 my own side, me included; force 2
    // counts as a partner of force 0.
    EXPECT_EQ(Cells(a), (V{P(1, 5), P(1, 7)}));
    a = row();
    SlgGrid_RemakeIsUnitAreaByPartner(a, me, 1);
    EXPECT_EQ(Cells(a), (V{P(1, 1), P(1, 3)}));
    a = row();
    SlgGrid_RemakeIsOneUnitArea(a, enemy2);
    EXPECT_EQ(Cells(a), (V{P(1, 7)}));
    EXPECT_EQ(SlgGrid_RemakeIsUnitArea(nullptr), 0);

    a = row();
    int all = -1, target = -1;
    EXPECT_EQ(SlgGrid_GetAreaUnitNums(a, me, &all, &target), 1);
    EXPECT_EQ(all, 4);
    EXPECT_EQ(target, 2);
    // Following the cursor (resting on (0, 0)) the cells are offsets.
    SlgGrid_ChangeFollowCursorMode(a, 1, nullptr);
    a->pos_nums = 4;   // (1, 0) .. (1, 3): me and the ally
    EXPECT_EQ(SlgGrid_GetAreaUnitNums(a, enemy, &all, &target), 1);
    EXPECT_EQ(all, 2);
    EXPECT_EQ(target, 2);
    EXPECT_EQ(SlgGrid_GetAreaUnitNums(a, ally, nullptr, &target), 0);
}

// Shape 2 is stored facing north and starts with (-1, 1), one ahead and one to the right. For
// south, facing 1, rotation negates both parts to (1, -1), while reflection flips only v to (1,
// 1). A facing outside the four, such as 7, leaves the offsets as stored.
TEST_F(Area, ShapesAreRotatedOrReflectedForTheFacing) {
    Load();
    int n = -1;
    const SLGGRID_POS* top = SlgGrid_GetAreaDataTopAddress(2, &n);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(top[0], P(-1, 1));
    EXPECT_EQ(SlgGrid_GetAreaDataMaxDist(2), 2);
    EXPECT_EQ(SlgGrid_GetAreaDataMaxDist(3), 5);   // odd count: padded
    struct Case {
        int dir;
        SLGGRID_POS rotated, reflected;
    } cases[] = {
        {0, P(-1, 1), P(-1, 1)},
        {1, P(1, -1), P(1, 1)},   // reflected south keeps the right-hand side
        {2, P(-1, -1), P(1, -1)},
        {3, P(1, 1), P(1, 1)},
        {7, P(-1, 1), P(-1, 1)},
    };
    for (const Case& c : cases) {
        SLGGRID_POS* r = SlgGrid_GetRotateAreaData(2, &n, c.dir);
        SLGGRID_POS* f = SlgGrid_GetReverseAreaData(2, &n, c.dir);
        EXPECT_EQ(r[0], c.rotated) << c.dir;
        EXPECT_EQ(f[0], c.reflected) << c.dir;
        // Both kinds of copy are handed to the caller, who releases them with this one call.
        SlgGrid_DestroyRotateAreaData(r);
        SlgGrid_DestroyRotateAreaData(f);
    }
    // Missing types: nothing, and the count stays as it was.
    for (int type : {-1, 140, 100000}) {
        n = 77;
        EXPECT_EQ(SlgGrid_GetAreaDataTopAddress(type, &n), nullptr);
        EXPECT_EQ(SlgGrid_GetRotateAreaData(type, &n, 0), nullptr);
        EXPECT_EQ(SlgGrid_GetAreaDataMaxDist(type), 0);
        EXPECT_EQ(n, 77);
    }
    // The hit test uses the reflected shape: facing south from (5, 5) it lists (6, 6), where a
    // rotated one would give (6, 4).
    const SLGGRID_POS base = P(5, 5), hit = P(6, 6), miss = P(4, 6);
    EXPECT_EQ(SlgGrid_CheckAreaHitByAreaType(&hit, &base, 2, 1), 1);
    EXPECT_EQ(SlgGrid_CheckAreaHitByAreaType(&miss, &base, 2, 1), 0);
    EXPECT_EQ(SlgGrid_CheckAreaHitByAreaType(&miss, &base, 2, -1), 1);   // stored offsets
}

TEST_F(Area, AreaDataPastItsEntryIsRefused) {
    const std::vector<uint8_t> good = mk::AreaData(TestShapes());
    auto put = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // The entry holds the version at byte 0, the type count at 4 and 140 four-byte offsets from 8
    // on. Cell data thus starts at 8 + 560 = 568, and the offsets count from there.
    const size_t table = 8 + 4 * 140;
    int32_t off3;
    std::memcpy(&off3, good.data() + 8 + 12, 4);
    // The cases spoil one field or cut the entry short, then ask for a type that depends on the
    // damage. An offset of -4, for one, would point to byte 564, back inside the offset table.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int type;
    } cases[] = {
        {"version 1", put(good, 0, 1), 1},
        {"types past the entry", put(good, 4, 100000), 1},
        {"negative type count", put(good, 4, -1), 1},
        {"negative offset", put(good, 8 + 4 * 3, -4), 3},
        {"offset past the entry", put(good, 8 + 4 * 3, static_cast<int32_t>(good.size())), 3},
        {"cells past the entry", put(good, table + off3, 5000), 3},
        {"negative cell count", put(good, table + off3, -2), 3},
        {"no header", std::vector<uint8_t>(good.begin(), good.begin() + 6), 0},
    };
    for (const Case& c : cases) {
        LoadAreaData(c.bytes);
        int n = 9;
        EXPECT_EQ(SlgGrid_GetAreaDataTopAddress(c.type, &n), nullptr) << c.what;
        EXPECT_EQ(n, 9) << c.what;
    }
    LoadAreaData(put(good, table + off3, 5000));
    int n = 0;
    EXPECT_NE(SlgGrid_GetAreaDataTopAddress(4, &n), nullptr);   // the other entries stay
}

TEST_F(Area, LineOfFireStopsAtTheFirstUnitAndHeightsLimitRunes) {
    Set(2, 5, 3);
    Load();
    const int user = AddUnit(0, P(6, 5));
    AddUnit(1, P(3, 5));
    int n = 0;
    const SLGGRID_POS base = P(6, 5);
    // Magic 51 stops at units: the third cell of the line ends it.
    SLGGRID_POS* c = SlgGrid_GetReverseAreaDataInfoCheck(3, &n, -1, 51, 0, &base);
    // The cell of the unit that stops the line is kept as its last one; (2, 5) and (1, 5) behind
    // it are cut off.
    EXPECT_EQ(V(c, c + n), (V{P(5, 5), P(4, 5), P(3, 5)}));
    SlgGrid_DestroyRotateAreaData(c);
    // Others pass through; with the height rule (flag 256) a cell 3 above
    // the base is dropped.
    af.magic_flag[7] = 256;
    c = SlgGrid_GetReverseAreaDataInfoCheck(3, &n, -1, 7, 0, &base);
    EXPECT_EQ(V(c, c + n), (V{P(5, 5), P(4, 5), P(3, 5), P(1, 5)}));
    SlgGrid_DestroyRotateAreaData(c);
    // Without a facing the rule is off; the user's base offset applies.
    c = SlgGrid_GetReverseAreaDataInfoCheck(3, &n, user, 7, -1, &base);
    EXPECT_EQ(n, 5);
    SlgGrid_DestroyRotateAreaData(c);
    n = 4;
    EXPECT_EQ(SlgGrid_GetReverseAreaDataInfoCheck(200, &n, user, 7, 0, &base), nullptr);
    EXPECT_EQ(n, 4);
}

}  // namespace
