// The grid cursor: moving out of the move area, the stick's repeat, offset
// mode around large units, unit jumps and their table, the move-direction
// record, the lingering pad arrow and the frame drawn on the cell.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_unit_area.h"
#include "tests/src/game/slg/cursor/cursor_fakes.h"
#include "tools/lib/window_tex_builder.h"

namespace {

using Cursor = CursorField;
using Se = std::vector<int>;
constexpr u16 UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;

SLGGRID_AREAINFO* Row(int v, int h0, int h1) {
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    for (int h = h0; h <= h1; h++) a->pos[a->pos_nums++] = P(v, h);
    return a;
}

TEST_F(Cursor, PushingOutOfTheMoveAreaIsHeldTwiceAndTheThirdPushLeaves) {
    const int u = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    cf.active = u;
    SlgUnit_GetUnitWork(u)->move_area = Row(5, 3, 7);
    const SLGGRID_POS edge = P(5, 7);
    SlgCursor_SetPos(&edge);

    Frame(RIGHT);
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 7));
    EXPECT_EQ(SlgCursor_GetWork()->arrow_flag, 2);   // the arrow shows even when held
    Frame(RIGHT);
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 7));
    EXPECT_EQ(cf.se, Se{});
    Frame(RIGHT);
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 8));
    EXPECT_EQ(cf.se, Se{147});
    Frame(RIGHT);   // further out: no more holding
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 9));
    Frame(LEFT);
    Frame(LEFT);   // back inside
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 7));
    EXPECT_EQ(cf.se, (Se{147, 147, 147, 146}));
    EXPECT_EQ(SlgCursor_GetWork()->move_area_out, 0);

    // In player-turn step 1 the cursor leaves at once.
    cf.step = 1;
    cf.se.clear();
    Frame(RIGHT);
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 8));
    EXPECT_EQ(cf.se, Se{147});

    // Without a move area, onto the attack area sounds 134, elsewhere 146.
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
    SlgGrid_ResetAreaInfo(w->move_area);
    w->move_area = nullptr;
    w->attack_area = Row(4, 8, 8);
    cf.se.clear();
    Frame(UP);
    Frame(DOWN);
    EXPECT_EQ(cf.se, (Se{134, 146}));
    SlgGrid_ResetAreaInfo(w->attack_area);
    w->attack_area = nullptr;
}

TEST_F(Cursor, TheStickMovesAtOnceThenAfterEightFramesThenEveryFour) {
    const SLGGRID_POS start = P(2, 0);
    SlgCursor_SetPos(&start);
    cf.stick = 1.0f;
    cf.stick_dirs = RIGHT;
    std::vector<int> moved;
    for (int f = 0; f < 21; f++) {
        const int h = SlgCursor_GetPos()->h;
        Frame();
        if (SlgCursor_GetPos()->h != h) moved.push_back(f);
        EXPECT_EQ(SlgCursor_IsPosChange(), SlgCursor_GetPos()->h != h);
    }
    EXPECT_EQ(moved, (std::vector<int>{0, 8, 12, 16, 20}));

    // Released, the next push moves at once; two frames elapsed in one
    // update count as two.
    cf.stick = 0.0f;
    Frame();
    cf.stick = 1.0f;
    cf.stick_dirs = LEFT;
    Frame();
    EXPECT_EQ(SlgCursor_GetPos()->h, 4);
    cf.df = 8;   // frames 1..8 elapse: the one at 8 fires
    Frame();
    EXPECT_EQ(SlgCursor_GetPos()->h, 3);
    // Locked, the cursor ignores input.
    SlgCursor_LockSwitch(1);
    cf.df = 4;
    Frame();
    EXPECT_EQ(SlgCursor_GetPos()->h, 3);
}

TEST_F(Cursor, OffsetModeAroundALargeUnitStepsOverItsOwnCells) {
    AddUnit(SLGUNIT_TYPE_ENEMY, P(3, 3), SLG_UNIT_SIZE_BIG);   // (3..4, 3..4)
    const SLGGRID_POS base = P(3, 3);
    SlgCursor_SetOffsetCursorMode(&base);

    cf.press = DOWN;   // the first frame takes the held direction
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 3));
    EXPECT_EQ(SlgCursor_GetOffsetCursorModeDir(), 1);
    cf.press = 0;
    struct Case {
        u16 push;
        SLGGRID_POS at;
        int dir;
    };
    for (const Case& c : {Case{RIGHT, P(3, 5), 3}, Case{UP, P(2, 3), 0}, Case{LEFT, P(3, 2), 2}}) {
        cf.push = c.push;
        Frame();
        EXPECT_EQ(*SlgCursor_GetPos(), c.at);
        EXPECT_EQ(SlgCursor_GetOffsetCursorModeDir(), c.dir);
    }
    EXPECT_EQ(cf.se, (Se{134, 134, 134, 134}));

    // Held buttons do nothing after the first frame; a direction set from
    // outside is taken without a sound.
    cf.push = 0;
    cf.press = DOWN;
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(3, 2));
    SlgCursor_SetOffsetCursorModeDir(1);
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 3));
    EXPECT_EQ(cf.se.size(), 4u);

    // A limit refusing the cell keeps the old direction and cell.
    SLGGRID_AREAINFO* limit = Row(5, 3, 3);
    SlgCursor_SetAreaLimit(limit, -1);
    SlgGrid_ResetAreaInfo(limit);
    cf.press = 0;
    cf.push = UP;
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 3));
    EXPECT_EQ(SlgCursor_GetOffsetCursorModeDir(), 1);

    SlgCursor_ResetAreaLimit();
    SlgCursor_ResetOffsetCursorMode();
    EXPECT_EQ(*SlgCursor_GetPos(), P(3, 3));
    EXPECT_EQ(SlgCursor_GetOffsetCursorModeDir(), -1);
}

TEST_F(Cursor, UnitJumpsStopAtBothEndsAndFollowTheUnitUnderTheCursor) {
    const int a = AddUnit(SLGUNIT_TYPE_PLAYER, P(1, 1));
    const int b = AddUnit(SLGUNIT_TYPE_ENEMY, P(1, 3));
    const int c = AddUnit(SLGUNIT_TYPE_ENEMY, P(1, 5));
    cf.turn = {a, b, c};
    const SLGGRID_POS empty = P(8, 8);
    SlgCursor_SetPos(&empty);
    SlgCursor_SetUnitCursorMode(1);
    EXPECT_EQ(SlgCursor_GetWork()->unit_cursor, -1);

    auto jump = [&](int func) {
        cf.repeat_f = {func};
        Frame();
        cf.repeat_f.clear();
    };
    jump(14);   // previous from none: the first unit
    EXPECT_EQ(*SlgCursor_GetPos(), P(1, 1));
    jump(13);
    jump(13);
    EXPECT_EQ(*SlgCursor_GetPos(), P(1, 5));
    jump(13);   // no wrap-around
    EXPECT_EQ(*SlgCursor_GetPos(), P(1, 5));
    EXPECT_EQ(cf.se, (Se{148, 148, 148}));

    // Moved onto the first unit by hand, "next" goes on from there.
    const SLGGRID_POS on_a = P(1, 1);
    SlgCursor_SetPos(&on_a);
    jump(13);
    EXPECT_EQ(*SlgCursor_GetPos(), P(1, 3));
    // No jump while a direction is held or both jump buttons are.
    cf.press = UP;
    jump(13);
    cf.press = 0;
    cf.press_f = {13, 14};
    jump(13);
    cf.press_f.clear();
    EXPECT_EQ(*SlgCursor_GetPos(), P(1, 3));

    // An area limit takes only the units inside it.
    SLGGRID_AREAINFO* limit = Row(1, 3, 5);
    SlgCursor_SetAreaLimit(limit, -1);
    SlgGrid_ResetAreaInfo(limit);
    SlgCursor_SetUnitCursorMode(1);
    EXPECT_EQ(SlgCursor_GetWork()->unit_nums, 2);
    EXPECT_EQ(SlgCursor_GetWork()->unit_cursor, 0);   // b is under the cursor
    SlgCursor_ResetAreaLimit();
    EXPECT_EQ(SlgCursor_GetWork()->status & SLGCURSOR_STATUS_UNIT_CURSOR, 0);
}

TEST_F(Cursor, TheUnitTableListsEachUnitOnceAndHoldsAtMost79) {
    std::vector<int> units;
    for (int type : {SLGUNIT_TYPE_PLAYER, SLGUNIT_TYPE_EXTRA})
        for (SLGUNIT_WORK* u; (u = _slgunit_get_blank_unitwork(-1, type)) != nullptr;) {
            u->unit_type = static_cast<s8>(type);
            const SLGGRID_POS p = P(static_cast<int>(units.size()) / 12, static_cast<int>(units.size()) % 12);
            SlgUnit_SetPos(u->unit_index, &p);
            units.push_back(u->unit_index);
        }
    ASSERT_EQ(units.size(), 79u);
    // Every unit has two places in the turn order; the current unit is not
    // the first of it and so is listed in front.
    cf.turn = units;
    cf.turn.insert(cf.turn.end(), units.begin(), units.end());
    cf.current = units[5];
    SlgCursor_SetUnitCursorMode(1);
    const SLGCURSOR_WORK* w = SlgCursor_GetWork();
    ASSERT_EQ(w->unit_nums, 79);
    EXPECT_EQ(w->unit_table[0], units[5]);
    std::set<int> seen(w->unit_table, w->unit_table + w->unit_nums);
    EXPECT_EQ(seen.size(), 79u);
}

TEST_F(Cursor, TheMoveDirectionRecordKeepsTheFirstStepAndResetsOnReturn) {
    const int u = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const SLGGRID_POS at = P(5, 5);
    SlgCursor_SetPos(&at);
    SlgCursor_SetMoveDirRecord(u, 1);
    EXPECT_EQ(SlgCursor_GetMoveDirRecord(), -1);
    struct Step {
        u16 pad;
        int record;
    };
    for (const Step& s : {Step{RIGHT, 3}, Step{UP, 3}, Step{DOWN, 3}, Step{LEFT, -1}, Step{DOWN, 1}}) {
        Frame(s.pad);
        EXPECT_EQ(SlgCursor_GetMoveDirRecord(), s.record) << *SlgCursor_GetPos();
    }
    SlgCursor_SetMoveDirRecord(u, 0);
    EXPECT_EQ(SlgCursor_GetMoveDirRecord(), -1);
    Frame(UP);
    EXPECT_EQ(SlgCursor_GetMoveDirRecord(), -1);
}

int ArrowDraws() {
    int n = 0;
    for (const auto& s : cf.strips) n += s.texture == 16750;
    return n;
}

TEST_F(Cursor, ThePadArrowOfOneStepLingersForTenDraws) {
    const zuFVec centre = {950, 0, 550, 1};
    SlgCursor_DrawIndicatorForPad(&centre, 2);
    for (int i = 0; i < 12; i++) SlgCursor_DrawIndicatorForPad(&centre, 0);
    EXPECT_EQ(ArrowDraws(), 10);
    // Scaled 1.5 about the centre, 5 above the cell.
    ASSERT_FALSE(cf.strips.empty());
    const zuFVec v0 = cf.strips[0].vertices[0];
    EXPECT_FLOAT_EQ(v0.x, 950 + (0 - 950) * 1.5f);
    EXPECT_FLOAT_EQ(v0.y, -5.0f);
    // A new step restarts the count.
    cf.strips.clear();
    SlgCursor_DrawIndicatorForPad(&centre, 4);
    SlgCursor_DrawIndicatorForPad(&centre, 0);
    EXPECT_EQ(ArrowDraws(), 2);
}

// Where the demo disc's picture `no` points from the centre of its square,
// in texture coordinates: away from the triangle's mass, which lies nearer
// its wide side.
std::array<float, 2> PicturePoint(unsigned no) {
    for (const mk::WindowTexRow& r : mk::WindowTexRows()) {
        if (r.no != no) continue;
        const std::vector<uint8_t> t = mk::WindowTexTexels(r);
        float su = 0, sv = 0, n = 0;
        for (int y = 0; y < r.h; y++)
            for (int x = 0; x < r.w; x++)
                if (t[static_cast<size_t>(y) * r.w + x] == r.line) su += (x + 0.5f) / r.w, sv += (y + 0.5f) / r.h, n++;
        return {0.5f - su / n, 0.5f - sv / n};
    }
    ADD_FAILURE() << "no picture " << no;
    return {0, 0};
}

// The world direction (x, z) a strip's picture points, through the affine
// map its first three corners give from texture coordinates to the world.
std::array<float, 2> DrawnPoint(const CursorFake::Strip& s) {
    const auto& t = s.uv;
    const auto& v = s.vertices;
    const float du1 = t[1][0] - t[0][0], dv1 = t[1][1] - t[0][1], du2 = t[2][0] - t[0][0], dv2 = t[2][1] - t[0][1];
    const float det = du1 * dv2 - du2 * dv1;
    const std::array<float, 2> p = PicturePoint(s.texture);
    // The texture step p as a sum of the two edges, then in the world.
    const float a = (p[0] * dv2 - p[1] * du2) / det, b = (du1 * p[1] - dv1 * p[0]) / det;
    return {a * (v[1].x - v[0].x) + b * (v[2].x - v[0].x), a * (v[1].z - v[0].z) + b * (v[2].z - v[0].z)};
}

// North is +z (row - 1), east +x.
const char* Compass(std::array<float, 2> d) {
    if (std::fabs(d[0]) > std::fabs(d[1])) return d[0] > 0 ? "east" : "west";
    return d[1] > 0 ? "north" : "south";
}

TEST_F(Cursor, ArrowsAndFacingMarkersPointTheWayTheyShow) {
    const zuFVec centre = {950, 0, 550, 1};
    struct Case {
        int flag_or_dir;
        const char* way;
    };
    // The pad arrow: up, right, down and left after the camera's turn.
    for (const Case& c : {Case{1, "north"}, Case{2, "east"}, Case{4, "south"}, Case{8, "west"}}) {
        cf.strips.clear();
        SlgCursor_DrawIndicatorForPad(&centre, c.flag_or_dir);
        ASSERT_EQ(cf.strips.size(), 1u);
        EXPECT_STREQ(Compass(DrawnPoint(cf.strips[0])), c.way) << "pad arrow " << c.flag_or_dir;
    }
    // A unit's facing (marker) and a magic's aim (arrow).
    for (int type : {0, 1})
        for (const Case& c : {Case{SLG_DIR_NORTH, "north"}, Case{SLG_DIR_EAST, "east"}, Case{SLG_DIR_SOUTH, "south"},
                              Case{SLG_DIR_WEST, "west"}}) {
            cf.strips.clear();
            SlgCursor_DrawIndicator(&centre, 0.0f, c.flag_or_dir, type);
            ASSERT_EQ(cf.strips.size(), 1u);
            EXPECT_EQ(cf.strips[0].texture, type ? 16750u : 16749u);
            EXPECT_STREQ(Compass(DrawnPoint(cf.strips[0])), c.way) << "type " << type << " dir " << c.flag_or_dir;
        }
}

TEST_F(Cursor, TheFrameBlinksATileOutsideTheMoveAreaAndMarksBigPlacements) {
    ASSERT_TRUE(cf.tasks.count(0) && cf.tasks.count(100));
    const int u = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    cf.active = u;
    SlgUnit_GetUnitWork(u)->move_area = Row(5, 3, 7);
    const SLGGRID_POS out = P(2, 2);
    SlgCursor_SetPos(&out);
    auto draw = [&] {
        cf.strips.clear();
        cf.queued_draw = nullptr;
        cf.tasks[100](nullptr);
        if (cf.queued_draw) cf.queued_draw(nullptr);
    };
    draw();
    EXPECT_TRUE(cf.strips.empty());   // hidden
    SlgCursor_LockSwitch(0);          // unlocking shows it
    draw();
    ASSERT_EQ(cf.strips.size(), 2u);
    EXPECT_EQ(cf.strips[0].texture, 18012u);
    EXPECT_EQ(cf.strips[1].texture, 16583u);
    ASSERT_EQ(cf.strips[1].vertices.size(), 10u);   // a ring of five corners
    EXPECT_FLOAT_EQ(cf.strips[1].vertices[0].y, -60.0f);
    EXPECT_FLOAT_EQ(cf.strips[1].vertices[0].x, 5.0f);

    const SLGGRID_POS in = P(5, 4);
    SlgCursor_SetPos(&in);
    SlgCursor_BigSizeModeSwitch(1);
    draw();
    ASSERT_EQ(cf.strips.size(), 4u);   // glow and the three other cells
    EXPECT_EQ(cf.strips[0].texture, 16583u);
    SlgGrid_ResetAreaInfo(SlgUnit_GetUnitWork(u)->move_area);
    SlgUnit_GetUnitWork(u)->move_area = nullptr;
}

TEST_F(Cursor, SuspendDataKeepsTheCell) {
    const SLGGRID_POS p = P(3, 7);
    SlgCursor_SetPos(&p);
    SlgCursor_MakeSuspendData();
    const SLGGRID_POS q = P(1, 1);
    SlgCursor_SetPos(&q);
    SlgCursor_ResumeData();
    EXPECT_EQ(*SlgCursor_GetPos(), P(3, 7));
    // A cell the cursor may not stand on is never taken.
    const SLGGRID_POS off = P(20, 20);
    SlgCursor_SetPos(&off);
    EXPECT_EQ(*SlgCursor_GetPos(), P(3, 7));
}

TEST_F(Cursor, TheLimitTakesTheUnitsExtraReachAroundItsCell) {
    const int u = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    SLGGRID_AREAINFO* limit = Row(1, 1, 1);
    SlgCursor_SetAreaLimitWithAreaType(limit, u, 1);   // the four neighbours
    SlgGrid_ResetAreaInfo(limit);
    struct Case {
        SLGGRID_POS at;
        int inside;
    };
    for (const Case& c : {Case{P(1, 1), 1}, Case{P(4, 5), 1}, Case{P(5, 6), 1}, Case{P(5, 5), 0}, Case{P(3, 3), 0}}) {
        SlgCursor_SetPos(&c.at);
        EXPECT_EQ(SlgCursor_IsInLimitArea(), c.inside) << c.at;
    }
    // Free moves stay inside: from (5, 6) up to (4, 6) is refused.
    const SLGGRID_POS east = P(5, 6);
    SlgCursor_SetPos(&east);
    Frame(UP);
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 6));
    SlgCursor_ResetAreaLimit();
    EXPECT_EQ(SlgCursor_IsInLimitArea(), 1);
}

TEST_F(Cursor, AnAttributeRunesTableIsBuiltOnceAndLeavesNoLimit) {
    const int a = AddUnit(SLGUNIT_TYPE_PLAYER, P(2, 2));
    const int b = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 4));
    const int c = AddUnit(SLGUNIT_TYPE_ENEMY, P(6, 6));
    for (SLGGRID_POS p : {P(2, 2), P(2, 4), P(2, 6)}) SlgGrid_GetGridAttributeInfo(&p)->type = 1;
    cf.turn = {a, b, c};
    cf.magic_attribute = {{50, 1}, {51, 1}};
    cf.magic_type = {{50, 1}, {51, 2}};
    const SLGCURSOR_WORK* w = SlgCursor_GetWork();

    // Type 1: every unit on a fire cell, once per use.
    SlgCursor_SetUnitCursorModeAtrMagic(1, 50);
    EXPECT_EQ(std::vector<int>(w->unit_table, w->unit_table + w->unit_nums), (std::vector<int>{a, b}));
    EXPECT_EQ(w->status & (SLGCURSOR_STATUS_AREA_LIMIT | SLGCURSOR_STATUS_ATR_TABLE), SLGCURSOR_STATUS_ATR_TABLE);
    EXPECT_EQ(w->unit_attribute, 1);
    cf.turn.clear();
    SlgCursor_SetUnitCursorModeAtrMagic(1, 50);
    EXPECT_EQ(w->unit_nums, 2);

    // Other types: partners of the active unit on fire cells, and the units
    // in its rune effect area.
    SlgCursor_SetUnitCursorModeAtrMagic(0, 50);
    EXPECT_EQ(w->status & SLGCURSOR_STATUS_ATR_TABLE, 0);
    cf.turn = {a, b, c};
    cf.active = a;
    SLGUNIT_WORK* aw = SlgUnit_GetUnitWork(a);
    aw->magic_effect_area = Row(6, 5, 7);
    SlgCursor_SetUnitCursorModeAtrMagic(1, 51);
    EXPECT_EQ(std::vector<int>(w->unit_table, w->unit_table + w->unit_nums), (std::vector<int>{a, c}));
    SlgGrid_ResetAreaInfo(aw->magic_effect_area);
    aw->magic_effect_area = nullptr;
    int used = 0;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) used += SlgGrid_GetWork()->be[i];
    EXPECT_EQ(used, 0);
}

}  // namespace
