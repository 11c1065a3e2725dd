// The unit information windows: which windows a turn step and the cursor
// open, the figures of a unit window, the terrain labels and the attack
// forecast with its limits.
#include "src/game/slg/slg_menu_info.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

// Texture ids as Obj::tex records them. A window counts as shown when at least one object with its
// id was drawn in the latest frame.
constexpr int PLATE0 = 16420, PLATE1 = 17224, TERRAIN = 16688, ATTACKER = 18208, CENTRE_HIT = 18205,
              CENTRE_MAGIC = 18206;

// Each test fills the fields of wf, runs one Frame and reads back what was drawn. The windows are
// set up after the base class has renewed wf, and are quit before the base class takes its own
// state down.
class UnitInfoTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        SlgMenu_UnitInfoInit();
    }
    void TearDown() override {
        SlgMenu_UnitInfoQuit();
        WinTest::TearDown();
    }
    // Draw empties the recorded lists first, so checks after a Frame see that frame alone. The
    // result is that of the step, not of the drawing.
    int Frame() {
        const int r = SlgMenu_UnitInfoMain();
        Draw();
        return r;
    }
    bool Shown(int tex) const { return !Drawn(tex).empty(); }
    // Gives "-" where no text starts at exactly this position, so an expected "-" means that
    // nothing was printed there.
    std::string TextOr(int x, int y) const {
        const Str* t = TextAt(x, y);
        return t ? t->s : "-";
    }
    // An attack aimed by unit 0 (character 1) at unit 5 (character 6).
    void Aim(int step) {
        // HP is stored by character and the cursor by unit. The fake numbering makes unit 0
        // character 1 and unit 5 character 6, hence hp[1] and hp[6] below.
        wf.current = 0;
        // The turn start opens the acting unit twice.
        SlgMenu_UnitInfoOpen(0, 0, 5);
        SlgMenu_UnitInfoOpen(0, 2, 0);
        wf.step = step;
        wf.cursor_unit = 5;
        wf.hp[1] = 300;
        wf.hp[6] = 250;
    }
};

TEST_F(UnitInfoTest, WhatEachStepOpens) {
    struct Case {
        int step, mode, cursor;
        bool unit, terrain, attack;
    } cases[] = {
        {1, 1, -1, false, true, false},   // choosing a unit over an empty cell: terrain only
        {0, 0, -1, false, true, false},
        {0, 1, -1, false, false, false},  // no turn step outside placement: nothing
        {1, 1, 4, true, true, false},     // a unit: its window, and the terrain under the cursor
        {2, 1, 4, false, false, false},
        {12, 1, 4, false, false, false},
    };
    // The cases share one set of windows without a new init, so a row expecting false after a row
    // expecting true also checks that the window goes within one frame.
    for (const Case& c : cases) {
        wf.step = c.step;
        wf.mode = c.mode;
        wf.cursor_unit = c.cursor;
        Frame();
        EXPECT_EQ(Shown(PLATE0), c.unit) << c.step << "/" << c.mode;
        EXPECT_EQ(Shown(TERRAIN), c.terrain) << c.step << "/" << c.mode;
        EXPECT_EQ(Shown(ATTACKER), c.attack) << c.step << "/" << c.mode;
    }
    // Mode 1 and cursor unit 4 are left over from the last case. With step 1 they opened two
    // windows above, so an empty frame here is the work of the display switch.
    SlgMenu_SetUnitInfoDisp(0);
    wf.step = 1;
    EXPECT_EQ(Frame(), 0);
    EXPECT_TRUE(wf.objects.empty());
}

TEST_F(UnitInfoTest, OwnUnitWhileAimingShowsItsWindowAndTheTerrain) {
    Aim(5);
    // Aim left the cursor on unit 5; this moves it to the acting unit itself.
    wf.cursor_unit = 0;
    wf.cell_height = 3;
    Frame();
    EXPECT_TRUE(Shown(PLATE0));
    EXPECT_TRUE(Shown(TERRAIN));
    EXPECT_FALSE(Shown(ATTACKER));
    EXPECT_EQ(TextOr(156, 416), "3");
}

TEST_F(UnitInfoTest, UnitWindowFigures) {
    wf.step = 1;
    wf.cursor_unit = 2;   // character 3
    wf.hp[3] = 7;
    wf.max_hp[3] = 120;
    wf.lv[3] = 12;
    wf.exp[3] = 2345;
    Frame();
    // HP is padded to three characters, so 7 is printed with two leading spaces.
    EXPECT_EQ(TextOr(432 + 128, 384), "  7");
    EXPECT_EQ(TextOr(432 + 192, 384), "120");
    EXPECT_EQ(TextOr(432 + 112, 416), "12");
    EXPECT_EQ(TextOr(432 + 80 + 96, 400), "3");
    // Only the part below 1000 is shown: 2345 gives 345.
    EXPECT_EQ(TextOr(432 + 192, 416), "345");
    ASSERT_FALSE(wf.msgs.empty());
    EXPECT_EQ(wf.msgs[0].type, 4);
    EXPECT_EQ(wf.msgs[0].x, 620);
    EXPECT_EQ(wf.msgs[0].align, 4);
    // A negative value is printed as 0, not with a minus sign.
    wf.exp[3] = -5;
    Frame();
    EXPECT_EQ(TextOr(432 + 192, 416), "0");
}

TEST_F(UnitInfoTest, IconsFollowElementAndStatus) {
    wf.step = 1;
    wf.cursor_unit = 2;
    // The element is looked up by character and the status by unit. Unit 2 is character 3, so both
    // lines describe the unit under the cursor.
    wf.attr[3] = 2;
    wf.status[2] = 0x40000;
    Frame();
    EXPECT_TRUE(Shown(16468));
    EXPECT_TRUE(Shown(16459));
    wf.attr[3] = 0;
    // The status stays non-zero here, so the missing icon shows that particular bits are tested
    // and not just any status.
    wf.status[2] = 0x1;
    Frame();
    EXPECT_FALSE(Shown(16468));
    EXPECT_FALSE(Shown(16459));
}

TEST_F(UnitInfoTest, AttackForecastLimitsDamageButNotTheCounter) {
    Aim(5);
    wf.areas = {2};
    wf.hit = 80;
    wf.damage = 1200;
    wf.status_per = 15;
    wf.counter_per = 40;
    wf.counter_hit = 55;
    wf.counter_damage = 1200;
    Frame();
    EXPECT_TRUE(Shown(ATTACKER));
    EXPECT_TRUE(Shown(CENTRE_HIT));
    // The column at x 426 is the attacker's and the one at 242 the target's. Both damages are
    // 1200, but the first is cut to 999 while the counter's is printed whole.
    EXPECT_EQ(TextOr(426, 362), "300");
    EXPECT_EQ(TextOr(426, 382), "999");
    EXPECT_EQ(TextOr(426, 402), "80");
    EXPECT_EQ(TextOr(426, 422), "15");
    EXPECT_EQ(TextOr(242, 362), "250");
    EXPECT_EQ(TextOr(242, 382), "1200");
    EXPECT_EQ(TextOr(242, 402), "55");
    EXPECT_EQ(TextOr(242, 422), "40");
    // Out of reach: no forecast.
    wf.areas = {};
    Frame();
    EXPECT_FALSE(Shown(ATTACKER));
}

TEST_F(UnitInfoTest, MagicForecastLabelsAndRefusals) {
    Aim(6);
    wf.areas = {0};
    wf.hit = 70;
    wf.damage = 90;
    struct Case {
        int efct, label;
    } cases[] = {{4, CENTRE_MAGIC}, {1, CENTRE_HIT}, {10, 0}};
    // Label 0 stands for an effect type that opens no forecast at all.
    for (const Case& c : cases) {
        wf.magic_efct = c.efct;
        Frame();
        EXPECT_EQ(Shown(ATTACKER), c.label != 0) << c.efct;
        if (c.label) {
            EXPECT_TRUE(Shown(c.label)) << c.efct;
        }
    }
    // Magic has no counter: the target column below the HP reads 0.
    wf.magic_efct = 1;
    Frame();
    EXPECT_EQ(TextOr(242, 382), "0");
    EXPECT_EQ(TextOr(242, 422), "0");
    // Step 7 refuses a spell that cannot hit.
    wf.step = 7;
    wf.hit = 0;
    wf.target_attr = 1;
    Frame();
    EXPECT_FALSE(Shown(ATTACKER));
}

TEST_F(UnitInfoTest, SecondWindowLeavesOutTheSameFace) {
    Aim(5);
    wf.areas = {2};
    // Unit 5 would be character 6 by default. Now it equals unit 0's character, so the second
    // window's plate is drawn but just one face is.
    wf.chara[5] = 1;   // the target shows the attacker's character
    Frame();
    EXPECT_TRUE(Shown(PLATE1));
    ASSERT_EQ(wf.faces.size(), 1u);
    EXPECT_EQ(wf.faces[0].x, 504);
}

TEST_F(UnitInfoTest, SwallowedUnitShowsTheSwallowerOnlyWhileChoosing) {
    wf.swallowed_by[2] = 7;
    wf.cursor_unit = 2;
    wf.step = 1;
    Frame();
    ASSERT_EQ(wf.faces.size(), 2u);
    // Unit 7 swallowed unit 2, and unit 7 is character 8 by the fake numbering.
    EXPECT_EQ(wf.faces[1].chara, 8);
    EXPECT_EQ(wf.faces[1].x, 8);
    wf.current = 2;
    wf.step = 4;
    Frame();
    EXPECT_EQ(wf.faces.size(), 1u);
    EXPECT_FALSE(Shown(PLATE1));
}

TEST_F(UnitInfoTest, TerrainLabels) {
    wf.step = 1;
    struct Case {
        int cursor_only, kind, label;
        std::string figure;
    } cases[] = {{1, 8, 17210, "-"}, {0, 5, 18192, "\x81\x5B"}, {0, 1, 18193, "4"}};
    wf.cell_height = 4;
    // The first case expects no text at the height's position, the second a fixed mark in its
    // place, and the third the cell height of 4.
    for (const Case& c : cases) {
        wf.cursor_only = c.cursor_only;
        wf.cell_kind = c.kind;
        Frame();
        EXPECT_TRUE(Shown(c.label)) << c.kind;
        EXPECT_EQ(TextOr(156, 416), c.figure) << c.kind;
    }
}

}  // namespace
