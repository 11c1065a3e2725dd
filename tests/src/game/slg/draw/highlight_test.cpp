// The unit highlight: choosing the tinted units per player-turn step, the
// tints' timing per type, the colour table and the frame's conversion.
#include <cmath>

#include "src/game/g_edge_filter.h"
#include "src/game/g_rcfilter.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_unit_color.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_updater.h"
#include "tests/support/gs_writes.h"
#include "tests/src/game/slg/draw/draw_fixture.h"

namespace {

class Highlight : public GridDraw {
protected:
    void SetUp() override {
        GridDraw::SetUp();
        // A character owns four ids in a row, beginning at its alpha_id. The colour table tests
        // below count on this width.
        gEdgeFilterSetIDStep(4);
        me_ = AddUnit(SLGUNIT_TYPE_PLAYER, P(3, 2));
    }
    void TearDown() override {
        // The pointers are cleared before the characters are freed, so no unit refers to freed
        // memory. Both steps come before the base TearDown, which compares the heap's block count.
        for (SLGUNIT_WORK& w : unit_local_work->unit_work)
            for (SLGUNIT_CHARAWORK& c : w.chara) c.scp = nullptr;
        for (SubCharacter* s : scs_) zuFree(s);
        GridDraw::TearDown();
    }
    bool Tinted(int unit) { return SlgUnit_GetUnitWork(unit)->color_ctrl.enable != 0; }
    // A scene character in slot 0 of the unit carrying edge-filter id `id`.
    void GiveId(int unit, int id, int slot = 0) {
        // Zeroed memory, with the id as the one field set; no model stands behind it.
        auto* s = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
        s->alpha_id = static_cast<s16>(id);
        scs_.push_back(s);
        SlgUnit_GetUnitWork(unit)->chara[slot].scp = s;
    }
    int me_ = -1;
    std::vector<SubCharacter*> scs_;
};

// Walks one enemy through the steps in sequence, each call building on the state before it. A
// step's choice is made on the first call and then kept, so clearing the flag by hand shows
// whether a later call chose again.
TEST_F(Highlight, AStepsHighlightIsChosenOnce) {
    const int enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 2));
    df.attack_cells = {P(2, 2)};
    df.step = 4;
    *SlgCursor_GetPos() = P(3, 2);
    SlgUnit_MakeUnitColor(me_);
    EXPECT_TRUE(Tinted(enemy));
    // The top byte is the strength 0x60, followed by blue, green and red: a strong red with a
    // little of the others.
    EXPECT_EQ(SlgUnit_GetUnitWork(enemy)->color_ctrl.base_color, 0x601010C0u);
    EXPECT_EQ(SlgUnit_GetUnitWork(enemy)->color_ctrl.type, SLGUNIT_COLOR_TYPE_PULSE);
    EXPECT_EQ(df.attack_height_check, 1);
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) EXPECT_EQ(SlgGrid_GetWork()->be[i], 0) << "area given back";

    // Still step 4: the cursor moving changes nothing until the turn resets.
    SlgUnit_SetUnitColorFlagAll(0);
    // Changed while the choice is still held, so it takes effect only after the reset below.
    df.throw_weapon = 1;
    SlgUnit_MakeUnitColor(me_);
    EXPECT_FALSE(Tinted(enemy));
    SlgUnit_ResetSelectedStatus();
    SlgUnit_MakeUnitColor(me_);
    EXPECT_TRUE(Tinted(enemy));
    EXPECT_EQ(df.attack_height_check, 0) << "thrown weapons ignore heights";

    // No reset is needed here: a changed step alone makes the call choose afresh.
    df.step = 3;
    SlgUnit_MakeUnitColor(me_);
    EXPECT_FALSE(Tinted(enemy)) << "step 3 clears";
    df.step = 5;
    df.ai_turn = 1;
    SlgUnit_MakeUnitColor(me_);
    EXPECT_FALSE(Tinted(enemy)) << "not while the AI plays";
}

// In step 1 the units are found by laying the attack area on each cell of the move area. Every
// unit but the enemy at P(2, 2) is there to fail one condition: its side, the cell it is reached
// from, or the attack check.
TEST_F(Highlight, AlliesAreNeverTintedFromTheMoveArea) {
    const int enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 2));
    const int ally = AddUnit(SLGUNIT_TYPE_ALLY, P(2, 3));
    const int far_enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(0, 4));   // reached only from a taken cell
    const int blocker = AddUnit(SLGUNIT_TYPE_PLAYER, P(1, 4));
    const int guarded = AddUnit(SLGUNIT_TYPE_ENEMY, P(4, 1));     // the attack check refuses it
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me_);
    w->move_area = Area(SLGGRID_DRAW_TYPE_BRIGHTNESS, {P(3, 2), P(3, 3), P(1, 4), P(5, 1)});
    // An area that follows the cursor holds offsets, and this one is one row north. P(3, 2)
    // reaches the enemy, P(3, 3) the ally, P(5, 1) the guarded unit, and P(1, 4) the far enemy,
    // though the blocker stands there.
    w->attack_area = Area(SLGGRID_DRAW_TYPE_NORMAL, {P(-1, 0)});
    w->attack_area->bFollowCursor = 1;
    df.cannot_attack = {guarded};
    df.step = 1;
    SlgUnit_MakeUnitColor(me_);
    EXPECT_TRUE(Tinted(enemy));
    EXPECT_FALSE(Tinted(ally));
    EXPECT_FALSE(Tinted(far_enemy));
    EXPECT_FALSE(Tinted(blocker));
    EXPECT_FALSE(Tinted(guarded));
    // A cell outside the move area tints nothing in step 4.
    SlgUnit_ResetSelectedStatus();
    df.step = 4;
    // The enemy's cell is in the attack area again, so the cursor's place is the only thing that
    // keeps it untinted.
    df.attack_cells = {P(2, 2)};
    *SlgCursor_GetPos() = P(0, 0);
    SlgUnit_MakeUnitColor(me_);
    EXPECT_FALSE(Tinted(enemy));
    w->move_area = w->attack_area = nullptr;
}

// Each type turns elapsed time multiplied by its speed into a share of the base strength 0x60.
// Only the top byte of the applied colour moves; the colour below it must stay the same.
TEST_F(Highlight, TintsFollowTheirTypesOverTime) {
    const int enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 2));
    struct Step {
        float dt;
        int strength;   // high byte of apply_color
        bool enabled;
    };
    struct Case {
        int type;
        float speed;
        std::vector<Step> steps;
    };
    // A pulse is a sine about the half: 0x30 at 0, 0x60 at a quarter, 0x00 at three quarters. At
    // speed 2 a fade is half done after 0.25 s, and the fade-out switches itself off once past its
    // end. The blink still shows 0x00 in the update that reaches 1.25 s and lights up in the next,
    // even with no time passed.
    const Case cases[] = {
        {SLGUNIT_COLOR_TYPE_PULSE, 1.0f, {{0.0f, 0x30, true}, {0.25f, 0x60, true}, {0.25f, 0x30, true},
                                          {0.25f, 0x00, true}, {0.5f, 0x60, true}}},
        {SLGUNIT_COLOR_TYPE_FADE_IN, 2.0f, {{0.25f, 0x30, true}, {0.5f, 0x60, true}, {1.0f, 0x60, true}}},
        {SLGUNIT_COLOR_TYPE_FADE_OUT, 2.0f, {{0.25f, 0x30, true}, {0.3f, 0x00, false}}},
        {SLGUNIT_COLOR_TYPE_BLINK, 1.0f,
         {{0.25f, 0x60, true}, {0.5f, 0x00, true}, {0.5f, 0x00, true}, {0.0f, 0x60, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SlgUnit_SetUnitColorFlag(enemy, 1);
        SlgUnit_SetUnitColorParam(enemy, c.type, 0x601010C0, c.speed);
        float t = 0;
        for (const Step& s : c.steps) {
            t += s.dt;
            SCOPED_TRACE(t);
            gSetDT(s.dt);
            SlgUnit_UpdateUnitColor();
            const auto& cc = SlgUnit_GetUnitWork(enemy)->color_ctrl;
            EXPECT_EQ(static_cast<int>(cc.apply_color >> 24), s.strength);
            EXPECT_EQ(cc.apply_color & 0xFFFFFF, 0x1010C0u);
            EXPECT_EQ(cc.enable != 0, s.enabled);
        }
        // Each update of a tinted unit registers a conversion; it is dropped here without being
        // run.
        UpdaterReset();
    }
}

TEST_F(Highlight, TheTableStaysInsideItsEntries) {
    const int a = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 2));
    const int b = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 4));
    const int off = AddUnit(SLGUNIT_TYPE_ENEMY, P(4, 4));
    // Ids at both ends of the table: 254 would run to 257 and fills only 254 and 255, while -2
    // fills only 0 and 1. The unit's second character, in slot 2, adds 100 to 103. The third unit
    // is not tinted, so its 50 to 53 stay zero.
    GiveId(a, 254);
    GiveId(a, 100, 2);
    GiveId(b, -2);
    GiveId(off, 50);
    for (int u : {a, b}) {
        SlgUnit_SetUnitColorFlag(u, 1);
        SlgUnit_SetUnitColorParam(u, SLGUNIT_COLOR_TYPE_FADE_IN, 0x80123456, 1.0f);
        // Set by hand because no update runs here to work it out.
        SlgUnit_GetUnitWork(u)->color_ctrl.apply_color = 0x80123456;
    }
    // One guard word on either side of the table shows a write outside it.
    std::vector<u_int> buf(RC_CLUT_NUM + 2, 0xDEADBEEF);
    make_clut(buf.data() + 1, nullptr);
    EXPECT_EQ(buf.front(), 0xDEADBEEFu);
    EXPECT_EQ(buf.back(), 0xDEADBEEFu);
    for (int i = 0; i < RC_CLUT_NUM; i++) {
        const bool tinted = i == 0 || i == 1 || i == 254 || i == 255 || (i >= 100 && i < 104);
        EXPECT_EQ(buf[i + 1], tinted ? 0x80123456u : 0u) << i;
    }
}

// The frame's stored id -> colour table as the GS got it (CSM1 order:
// entries 8-15 and 16-23 of each 32 trade places).
std::vector<uint32_t> UploadedTable() {
    for (uint64_t t : GsRegWrites(GS_TEX0_1)) {
        // Bits 20 to 25 of TEX0 are the pixel format; 0x1B is the one that reads an 8-bit index
        // from the top byte of a 32-bit pixel, here the frame's alpha.
        if (((t >> 20) & 0x3F) != 0x1B) continue;
        std::vector<uint32_t> stored(RC_CLUT_NUM), logical(RC_CLUT_NUM);
        // Bits 37 to 50 of the same register give the table's address in GS memory.
        GsMemReadRect(TEX_PSMCT32, static_cast<uint32_t>((t >> 37) & 0x3FFF), 1, 0, 0, 16, 16, stored.data());
        for (int i = 0; i < RC_CLUT_NUM; i++) {
            const int k = i & 31;
            // Entry 10 is found at 18 and entry 20 at 12, while entry 5 stays where it is.
            const int at = (i & ~31) | (k >= 8 && k < 16 ? k + 8 : k >= 16 && k < 24 ? k - 8 : k);
            logical[i] = stored[at];
        }
        return logical;
    }
    return {};
}

TEST_F(Highlight, OnlyTintedUnitsRegisterTheFramesConversion) {
    const int enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 2));
    GiveId(enemy, 200);
    // One frame's order: the update sets the strengths and registers the conversion, the updater
    // runs it, and the reset empties the list for the next frame.
    auto frame = [&] {
        PrimsNow();
        GsRecordClear();
        gSetDT(0.25f);
        SlgUnit_UpdateUnitColor();
        UpdaterExec(0, 1);
        UpdaterReset();
        return PrimsNow().size();
    };
    // The enemy already has an id, so it is the missing tint alone that prevents the conversion.
    EXPECT_EQ(frame(), 0u) << "no tint: no conversion";
    EXPECT_TRUE(UploadedTable().empty());

    SlgUnit_SetUnitColorFlag(enemy, 1);
    SlgUnit_SetUnitColorParam(enemy, SLGUNIT_COLOR_TYPE_PULSE, SLGUNIT_COLOR_ATTACKED, 1.0f);
    EXPECT_GT(frame(), 0u);
    const std::vector<uint32_t> table = UploadedTable();
    ASSERT_EQ(table.size(), static_cast<size_t>(RC_CLUT_NUM));
    for (int i = 0; i < RC_CLUT_NUM; i++)
        EXPECT_EQ(table[i], i >= 200 && i < 204 ? 0x601010C0u : 0u) << i;
    // The colour goes over the frame by the table's alpha; the ids stay.
    const std::vector<uint64_t> frames = GsRegWrites(GS_FRAME_1);
    ASSERT_FALSE(frames.empty());
    // The write mask covers the alpha byte, which keeps the ids in place for whatever reads them
    // next.
    EXPECT_EQ(frames.front() >> 32, 0xFF000000u);
    // 68 is 0x44: source minus frame, times source alpha, plus frame.
    EXPECT_EQ(GsRegWrites(GS_ALPHA_1).front(), 68u);
}

}  // namespace

namespace {

// In pixels: each pixel reads its own alpha as the table index, so only the
// tinted unit's ids take the colour, and the ids themselves stay.
TEST_F(Highlight, TheConversionTintsOnlyTheTintedIdsPixels) {
    const int enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 2));
    GiveId(enemy, 200);
    GsDrawSetEnabled(true);
    Wall(1000, 0x10, 0x20, 0x30, 150);
    // 201 is the second of the unit's four ids, 200 to 203.
    Fill(0, 0, 64, 64, 1000, 0x10, 0x20, 0x30, 201);
    SlgUnit_SetUnitColorFlag(enemy, 1);
    SlgUnit_SetUnitColorParam(enemy, SLGUNIT_COLOR_TYPE_PULSE, SLGUNIT_COLOR_ATTACKED, 1.0f);
    gSetDT(0.25f);   // full strength 0x60
    SlgUnit_UpdateUnitColor();
    UpdaterExec(0, 1);
    UpdaterReset();
    PrimsNow();
    // (0xC0, 0x10, 0x10) over (0x10, 0x20, 0x30) at 0x60 / 0x80.
    EXPECT_EQ(Pixel(5, 5), 0xC9181494u) << "id 201: tinted";
    EXPECT_EQ(Pixel(60, 60), 0xC9181494u);
    EXPECT_EQ(Pixel(100, 100), 0x96302010u) << "id 150: unchanged";
    EXPECT_EQ(Pixel(300, 5), 0x96302010u);

    // The alpha clear the grid's glow uses, on the same principle.
    gRcClearAlphaMinMaxBetween(150, 150, 5);
    PrimsNow();
    EXPECT_EQ(Pixel(5, 5) >> 24, 201u);
    EXPECT_EQ(Pixel(100, 100) >> 24, 5u);
}

}  // namespace
