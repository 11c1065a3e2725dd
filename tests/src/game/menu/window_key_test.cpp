// Cursor input: grids with locked cells and wrap, repeats on the first and
// last rows, scrolling lists, and the sounds of cursor moves.
#include <gtest/gtest.h>

#include "tests/src/game/menu/menu_input.h"
#include "tests/support/menu_harness.h"

namespace {

constexpr uint16_t UP = 0x1000, DOWN = 0x4000, LEFT = 0x8000, RIGHT = 0x2000, R1 = 0x0008, L1 = 0x0004;

class MenuWindowKey : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The input state is shared by the whole program, so it is reset before and after each
        // test, and on is set only in between.
        menu_input = {};
        menu_input.on = true;
    }
    void TearDown() override {
        menu_input = {};
        MenuTest::TearDown();
    }
    // An open window of cols x rows cursor records, cursor at (0, 0).
    MenuWindowData* Grid(int cols, int rows, int y_max = 0) {
        // y_max is the number of items of a scrolling list, which may be more than the rows. 0
        // leaves a plain grid without a list.
        MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 100, 100);
        wd->cursor_on = WINCUR_CURSOR;
        wd->cursor_x_num = static_cast<s8>(cols);
        wd->cursor_y_num = static_cast<s8>(rows);
        wd->cursor_y_max = static_cast<s16>(y_max);
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < cols; x++) MenuWindowCreateCursor(wd, static_cast<s8>(x), static_cast<s8>(y), 0, 0, 10, 10);
        return wd;
    }
    // One frame with these pad bits: a fresh press also repeats.
    static int Step(int (*step)(MenuWindowData*), MenuWindowData* wd, uint16_t push, uint16_t repeat, bool choose = false,
                    bool cancel = false) {
        menu_input.push = push;
        // A key passed as push therefore counts as both, while one passed only as repeat acts as a
        // held key. The wrap tests depend on this difference.
        menu_input.repeat = static_cast<uint16_t>(push | repeat);
        menu_input.choose = choose;
        menu_input.cancel = cancel;
        return step(wd);
    }
};

TEST_F(MenuWindowKey, ChooseAndCancel) {
    MenuWindowData* opening = MenuWindowCreateFull(WINDOW_TYPE_NORMAL, 0, 0, 0, 100, 100, 0, 0, 0, 0, 32, 32, 32, 32);
    opening->cursor_on = WINCUR_CURSOR;
    EXPECT_EQ(Step(MenuWindowSub, opening, 0, 0, true), 0) << "not open yet: no input";
    // A missing window gives the same -1 as a cancel.
    EXPECT_EQ(MenuWindowSub(nullptr), -1);

    MenuWindowData* plain = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 100, 100);
    struct Case {
        bool choose, cancel;
        int want;
    };
    // Choose is looked at before cancel, so both together give 1. A window without a cursor still
    // answers to the two buttons.
    for (Case c : {Case{true, false, 1}, Case{false, true, -1}, Case{true, true, 1}, Case{false, false, 0}})
        EXPECT_EQ(Step(MenuWindowSub, plain, 0, 0, c.choose, c.cancel), c.want);
    EXPECT_EQ(plain->active_flag, 0) << "no cursor: not polled";

    MenuWindowData* grid = Grid(2, 3);
    grid->cursor_x = 1;
    grid->cursor_y = 2;
    MenuWindowDataCur* rec = MenuWindowGetCursor(grid, 1, 2);
    // The two alphas differ, so the 77 found in the record can only have come from the window.
    rec->a_bk = 128;
    grid->a_bk = 77;
    // The result counts cells row by row from 1, here 2 x 2 + 1 + 1 = 6, which leaves 0 free for
    // nothing chosen.
    EXPECT_EQ(Step(MenuWindowSub, grid, 0, 0, true), 6) << "row 2 of two columns, column 1";
    EXPECT_EQ(grid->key_trg, 0x20);
    EXPECT_EQ(rec->a, 77) << "the window's reference alpha given back";
    EXPECT_EQ(rec->current_cursor, 1);
    EXPECT_EQ(grid->active_flag, 1);
    EXPECT_EQ(Step(MenuWindowSub, grid, 0, 0, false, true), -1);
    EXPECT_EQ(grid->key_trg, 0x40);
}

TEST_F(MenuWindowKey, GridSteppingLocksRepeatsAndWrap) {
    MenuWindowData* wd = Grid(1, 4);
    MenuWindowCursorLockOn(wd, 0, 2);
    wd->cursor_y = 1;
    Step(MenuWindowSub, wd, DOWN, 0);
    EXPECT_EQ(wd->cursor_y, 3) << "the locked row is skipped";
    Step(MenuWindowSub, wd, DOWN, 0);
    EXPECT_EQ(wd->cursor_y, 0) << "wraps to the top";
    // Only a repeat is given here, so the cursor has to wait on the edge. The fresh press that
    // follows may go round.
    Step(MenuWindowSub, wd, 0, UP);
    EXPECT_EQ(wd->cursor_y, 0) << "a held key does not wrap from the first row";
    Step(MenuWindowSub, wd, UP, 0);
    EXPECT_EQ(wd->cursor_y, 3) << "a fresh press does";

    struct Case {
        int y_max, want;
    };
    // A held key stops on the last row only when cursor_y_max is set: with 4 it stays on row 3,
    // with 0 it wraps to row 0.
    for (Case c : {Case{4, 3}, Case{0, 0}}) {
        MenuWindowData* g = Grid(1, 4, c.y_max);
        g->cursor_y = 3;
        Step(MenuWindowSub, g, 0, DOWN);
        EXPECT_EQ(g->cursor_y, c.want) << "repeat on the last row, cursor_y_max " << c.y_max;
    }

    // Columns have no such stop: a held key goes round in both directions, from 0 to 2 and back to
    // 0.
    MenuWindowData* cols = Grid(3, 1);
    Step(MenuWindowSub, cols, 0, LEFT);
    EXPECT_EQ(cols->cursor_x, 2);
    Step(MenuWindowSub, cols, 0, RIGHT);
    EXPECT_EQ(cols->cursor_x, 0);
    MenuWindowData* locked = Grid(1, 3);
    // With no free row the search must still end. It gives up after as many steps as there are
    // rows, and so lands on row 0 again although that is locked.
    for (int y = 0; y < 3; y++) MenuWindowCursorLockOn(locked, 0, y);
    Step(MenuWindowSub, locked, DOWN, 0);
    EXPECT_EQ(locked->cursor_y, 0) << "every row locked: three steps bring it round";
}

TEST_F(MenuWindowKey, ScrollingLists) {
    // The item under the cursor is base plus row. With four rows and ten items the largest base is
    // 10 - 4 = 6, so base 6 and row 3 are the last item. R1 and L1 move the base by a page and
    // keep the row: 5 + 4 is held to 6, and 2 - 4 to 0.
    struct Case {
        int (*step)(MenuWindowData*);
        int items, base, row;
        uint16_t push;
        int want_base, want_row;
        const char* what;
    };
    const Case cases[] = {
        {MenuWindowSubScroll, 10, 0, 3, DOWN, 1, 3, "down past the page scrolls"},
        {MenuWindowSubScroll, 10, 6, 3, DOWN, 0, 0, "down on the last item wraps"},
        {MenuWindowSubScroll, 10, 0, 0, UP, 6, 3, "up on the first item wraps"},
        {MenuWindowSubScroll, 10, 2, 0, UP, 1, 0, "up above the page scrolls"},
        {MenuWindowSubScroll, 10, 5, 1, R1, 6, 1, "R1 stops at the last page"},
        {MenuWindowSubScroll, 10, 2, 1, L1, 0, 1, "L1 stops at the top"},
        {MenuWindowSubScroll, 3, 0, 0, UP, 0, 2, "a short list wraps to its last item"},
        {MenuWindowSubScroll2, 10, 0, 0, UP, 0, 0, "no wrap at the top"},
        {MenuWindowSubScroll2, 10, 6, 3, DOWN, 6, 3, "no wrap at the end"},
        {MenuWindowSubScroll2, 10, 0, 3, DOWN, 1, 3, "scrolls down"},
        {MenuWindowSubScroll2, 3, 0, 2, DOWN, 0, 2, "never below the last item"},
    };
    for (const Case& c : cases) {
        MenuWindowData* wd = Grid(1, 4, c.items);
        wd->menu_y_base = static_cast<s16>(c.base);
        wd->cursor_y = static_cast<s8>(c.row);
        Step(c.step, wd, c.push, 0);
        EXPECT_EQ(wd->menu_y_base, c.want_base) << c.what;
        EXPECT_EQ(wd->cursor_y, c.want_row) << c.what;
        // The flag is also 1 in the cases where nothing moves, so it reports a direction key and
        // not a changed position.
        EXPECT_EQ(MenuWindowSubGetChangeFlag(), 1) << c.what;
        MenuWindowFree(wd);
    }
}

TEST_F(MenuWindowKey, SoundsOnlyOnAChange) {
    MenuWindowData* wd = Grid(1, 3);
    MenuWindowSetSE(wd, 7);
    EXPECT_EQ(wd->se_cursor, 2);
    EXPECT_EQ(wd->se_ok, 8);
    EXPECT_EQ(wd->se_cancel, 14);
    EXPECT_EQ(wd->se_error, 15);
    // Set 3 replaces all the numbers of set 7, so the step below plays 5 as its cursor sound.
    MenuWindowSetSE(wd, 3);
    Step(MenuWindowSub, wd, DOWN, 0);
    EXPECT_EQ(menu_input.sounds, std::vector<int>{5});
    menu_input.sounds.clear();
    Step(MenuWindowSub, wd, 0, LEFT);
    EXPECT_EQ(MenuWindowSubGetChangeFlag(), 1);
    EXPECT_TRUE(menu_input.sounds.empty()) << "one column: nothing moved, no sound";
    // The choose sound is left to the caller, who plays it through the window's own number, as the
    // call to MenuWindowSECallOK does.
    Step(MenuWindowSub, wd, 0, 0, true);
    EXPECT_TRUE(menu_input.sounds.empty()) << "the step plays no choose sound";
    MenuWindowSECallOK(wd);
    MenuWindowSetSEError();
    MenuWindowSECallCancel_Direct(2);
    MenuWindowSECallRegi();
    // Two ways to stay silent: a sound number of 0 and no window at all. Four calls play, so four
    // sounds are expected.
    wd->se_error = 0;
    MenuWindowSECallError(wd);
    MenuWindowSECallError(nullptr);
    EXPECT_EQ(menu_input.sounds, (std::vector<int>{11, 14, 14, 28})) << "a silent number plays nothing";
}

TEST_F(MenuWindowKey, ArrowsFacesAndFlash) {
    menu_input.repeat = LEFT;
    // Each arrow answers only to its own direction, so with left held the other one stays at 0.
    EXPECT_EQ(MenuWindowBlinkArrow(16455), 1);
    EXPECT_EQ(MenuWindowBlinkArrow(16456), 0);
    menu_input.repeat = 0;
    EXPECT_EQ(MenuWindowBlinkArrow(16455), 0);

    const OBJECT2D_TEXINFO whole = MenuGetFaceSizeSlg(1, 0);
    EXPECT_EQ(whole.u, 0);
    EXPECT_EQ(whole.w, 128);
    EXPECT_EQ(whole.h, 128);
    const OBJECT2D_TEXINFO low = MenuGetFaceSizeSlg(1, 3);
    EXPECT_EQ(low.v, 45) << "kind 3 takes the second origin";
    EXPECT_EQ(low.h, 32);
    EXPECT_EQ(MenuGetFaceSizeSlg(9999, 1).v, 0) << "outside the tables: the blank row";
    // Every face but the blank one crops below the top of the head, however
    // far into the tables its id lies.
    for (int id : {2, 75, 140, 0x10000000 | 3, 0x10000000 | 214}) {
        for (int kind : {1, 3}) {
            const OBJECT2D_TEXINFO crop = MenuGetFaceSizeSlg(id, kind);
            EXPECT_EQ(crop.u, 0) << "id " << id << ", kind " << kind;
            EXPECT_GE(crop.v, 10) << "id " << id << ", kind " << kind;
            EXPECT_LE(crop.v, 65) << "id " << id << ", kind " << kind;
        }
    }
    EXPECT_EQ(MenuGetFaceSize(1, 2).w, 104);

    MenuWindowData* wd = Grid(1, 2);
    MenuWindowDataCur* c = MenuWindowGetCursor(wd, 0, 0);
    c->a_bk = 100;
    // The flash follows the cursor timer, which these frames move on so that the alpha has left
    // its full value.
    for (int i = 0; i < 8; i++) Frames(1);
    // The alpha is worked out from the reference a_bk of 100, not from its last value, so it stays
    // between 70 and 99 here.
    MenuWindowCursorFlash(wd);
    EXPECT_LT(c->a, 100);
    EXPECT_GE(c->a, 70);
}

}  // namespace
