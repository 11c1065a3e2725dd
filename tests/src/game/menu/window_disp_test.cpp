// Window drawing: what a pass of the draw task sends for hidden, opening and
// cursor windows, the slide of selected cursor windows, frames and plates,
// and the cursor blink.
#include <gtest/gtest.h>

#include "tests/support/menu_harness.h"

namespace {

class MenuWindowDisp : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Make({PART_TEX, 16, 16, 0});
        GsRecordClear();
    }
    // A texture part of the window at (rx, 0) and priority prio.
    MenuWindowDataTex* Part(MenuWindowData* wd, int prio, short rx = 0) {
        MenuWindowDataTex* t = MenuWindowSetTexture(wd, PART_TEX, rx, 0, 0, 0, 16, 16);
        t->pos_type = 1;
        t->prio = static_cast<s8>(prio);
        return t;
    }
    MenuWindowDataCur* Cursor(MenuWindowData* wd, int x_no, int y_no) {
        MenuWindowDataCur* c = MenuWindowCreateCursor(wd, static_cast<s8>(x_no), static_cast<s8>(y_no), 0, 0, 40, 10);
        c->r = c->g = c->b = c->a = 128;
        return c;
    }
    // Textured sprites sent since the record was cleared (each writes CLAMP 5).
    static int Textured() {
        int n = 0;
        for (uint64_t v : Writes(GS_CLAMP_1)) n += v == 5;
        return n;
    }
    // Corners (pixels) of the sprites sent, in order.
    struct Box {
        // The second corner is where the next box would begin, so a width is x1 - x0.
        int x0, y0, x1, y1;
        bool operator==(const Box&) const = default;
    };
    static std::vector<Box> Boxes() {
        std::vector<uint64_t> xyz = Writes(GS_XYZ2);
        std::vector<Box> out;
        // Undoes the packing of a vertex: adds the half pixel back, divides by 16 and takes off
        // the drawing origin.
        auto px = [&](size_t k) { return static_cast<int>((xyz[k] & 0xFFFF) + 8) / 16 - gGraphicDrawX0(); };
        auto py = [&](size_t k) { return static_cast<int>((xyz[k] >> 16 & 0xFFFF) + 8) / 16 - gGraphicDrawY0(); };
        // Four vertices make one sprite, and its first and fourth are opposite corners. Writing
        // the test as i + 3 < size keeps an empty record from wrapping below zero.
        for (size_t i = 0; i + 3 < xyz.size(); i += 4) out.push_back({px(i), py(i), px(i + 3), py(i + 3)});
        return out;
    }
    static constexpr u_int PART_TEX = 16300;
};

TEST_F(MenuWindowDisp, HiddenAndOpeningWindows) {
    MenuWindowData* wd = MenuWindowCreateFull(WINDOW_TYPE_TEXTURE, PART_TEX, 0, 0, 64, 32, 0, 0, 0, 0, 32, 32, 32, 32);
    Part(wd, 0);
    MenuWindowData* child = MenuWindowCreateChild(wd, WINDOW_TYPE_TEXTURE, PART_TEX, 0, 0, 16, 16);
    // The child is opened on its own, so what is drawn of it below depends only on the state of
    // its parent.
    MenuWindowOpenQuickly(child);
    Frames(1);
    EXPECT_EQ(Textured(), 1) << "not shown yet: no frame or parts, but its open child";
    // The first call only starts the opening. The second one below returns 1, which is when parts
    // and sub-windows begin to show.
    MenuWindowOpen(wd);
    GsRecordClear();
    Frames(1);
    EXPECT_EQ(Textured(), 1) << "opening: the frame alone, no parts or sub-windows";
    EXPECT_EQ(MenuWindowOpen(wd), 1);
    GsRecordClear();
    Frames(1);
    EXPECT_EQ(Textured(), 3) << "open: frame, part and the child";
    wd->flag = 0;
    GsRecordClear();
    Frames(1);
    EXPECT_EQ(Textured(), 0) << "hidden with its child";
}

TEST_F(MenuWindowDisp, CursorWindowsSelectionAndSlide) {
    MenuWindowData* base = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    base->cursor_on = 1;
    // A cursor of -1, -1 counts every cursor window as selected.
    base->cursor_x = base->cursor_y = -1;
    MenuWindowData* narrow = MenuWindowCreateWindowCursor(base, 0, 0, 10, 10, 64, 20);
    MenuWindowData* wide = MenuWindowCreateWindowCursor(base, 0, 1, 10, 40, 320, 20);
    // A selected window slides 2.4 a frame up to a limit of its own: the narrow one stops at 7.2
    // after three frames, the wide one at 16.8 after seven, which are these four and the three
    // below.
    for (float want : {2.4f, 4.8f, 7.2f, 7.2f}) {
        Frames(1);
        EXPECT_FLOAT_EQ(narrow->cx, want);
    }
    // Each selected window stores itself as it is drawn, so with several selected the last one
    // stays.
    EXPECT_EQ(base->cursor_window_now, wide) << "all selected: the last drawn";
    EXPECT_EQ(narrow->tex_type, 2) << "selected: the base's win_type";
    Frames(3);
    EXPECT_NEAR(wide->cx, 16.8f, 1e-4);
    Frames(1);
    EXPECT_NEAR(wide->cx, 16.8f, 1e-4);
    // Selects the narrow window alone. The wide one goes back in the same steps and does not jump:
    // 16.8 - 2.4 = 14.4.
    base->cursor_x = base->cursor_y = 0;
    Frames(1);
    EXPECT_NEAR(wide->cx, 14.4f, 1e-4) << "deselected: back by 2.4";
    EXPECT_EQ(wide->tex_type, 3);
    EXPECT_EQ(base->cursor_window_now, narrow);

    MenuWindowData* root = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 100, 0, 10, 10);
    root->cursor_on = 1;
    root->cursor_x = root->cursor_y = -1;
    MenuWindowData* a = MenuWindowCreateCursorWindow(root, WINDOW_TYPE_NORMAL, 0, 0, 0, 0, 0, 10, 10);
    MenuWindowData* b = MenuWindowCreateCursorWindow(root, WINDOW_TYPE_NORMAL, 0, 0, 1, 0, 10, 10, 10);
    Frames(1);
    // The root stands at 100 and the windows at offset 0, so 94 is the shift alone.
    EXPECT_EQ(a->x, 94.0f) << "selected cursor windows stand 6 pixels left";
    EXPECT_EQ(b->x, 94.0f);
    EXPECT_EQ(root->cursor_window_now, b);
}

TEST_F(MenuWindowDisp, OneOfManyAndCursorParts) {
    MenuWindowData* root = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 10, 10);
    // In this mode the parts of a cursor window that is not selected are skipped unless their
    // priority is 2. Of the three parts on the second window, those with 0 and 3 stay away.
    root->cursor_on = 4;
    MenuWindowData* on = MenuWindowCreateCursorWindow(root, WINDOW_TYPE_NORMAL, 0, 0, 0, 0, 0, 10, 10);
    MenuWindowData* off = MenuWindowCreateCursorWindow(root, WINDOW_TYPE_NORMAL, 0, 0, 1, 0, 10, 10, 10);
    MenuWindowOpenQuickly(root);
    Part(on, 0);
    Part(off, 0);
    Part(off, 2);
    Part(off, 3);
    Frames(1);
    EXPECT_EQ(Textured(), 2) << "the selected window's part and its sibling's priority-2 part";

    Make({16437, 8, 8, 0});
    MenuWindowData* grid = MenuWindowCreate(0, 0, 0, 0, 100, 100);   // no frame
    MenuWindowOpenQuickly(grid);
    // In this mode only the record at the cursor position is drawn, so the one at (0, 0) adds no
    // box.
    grid->cursor_on = 2;
    Cursor(grid, 0, 0);
    MenuWindowDataCur* hit = Cursor(grid, 2, 1);
    hit->rx = 30;
    // Set by hand to show that drawing the record clears the mark.
    hit->current_cursor = 1;
    grid->cursor_x = 2;
    grid->cursor_y = 1;
    // Freed before the record is cleared, so that its sprites do not mix with those of the grid.
    MenuWindowFree(root);
    GsRecordClear();
    Frames(1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], (Box{30, 0, 70, 10}));
    EXPECT_EQ(hit->current_cursor, 0);
    grid->cursor_x = grid->cursor_y = -1;
    GsRecordClear();
    Frames(1);
    EXPECT_EQ(Boxes().size(), 2u) << "no cursor position: every record";
}

TEST_F(MenuWindowDisp, FramesAndPlates) {
    Make({16413, 32, 32, 0});
    Make({16414, 8, 16, 0});
    const zuCVec c = {128, 128, 128, 128};
    // The frame is 100 wide in all: the edge takes the 8 of its texture, and the centre the 92
    // that are left, from 10 to 102.
    MenuWindowDispFrame(2, 1, 10, 20, 0, 100, 40, &c);
    EXPECT_EQ(Boxes(), (std::vector<Box>{{10, 20, 102, 60}, {102, 20, 110, 60}})) << "centre, then the right edge";
    EXPECT_EQ(Writes(GS_CLAMP_1), (std::vector<uint64_t>{5, 0, 5, 1})) << "centre repeats, edge repeats in v";

    Make({16201, 32, 32, 0});
    AddLayout(3, MenuLayoutData(1, 32, 32, 16201));
    GsRecordClear();
    // Pieces of 32 cover 100 x 40 in four columns and two rows, sent row by row. The last column
    // keeps 100 - 96 = 4 and the last row 40 - 32 = 8.
    MenuWindowDispPlate(3, 1, 0, 0, 0, 100, 40, &c);
    std::vector<Box> tiles = Boxes();
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tiles[3], (Box{96, 0, 100, 32})) << "last column 4 wide";
    EXPECT_EQ(tiles[7], (Box{96, 32, 100, 40})) << "last row 8 high";
    GsRecordClear();
    // With the second argument 0 a single piece is stretched over the whole area.
    MenuWindowDispPlate(3, 0, 0, 0, 0, 100, 40, &c);
    EXPECT_EQ(Boxes(), (std::vector<Box>{{0, 0, 100, 40}})) << "stretched";

    // Texture 16999 is never made in this test, so the layout exists but has nothing to draw with.
    AddLayout(4, MenuLayoutData(1, 32, 32, 16999));
    GsRecordClear();
    MenuWindowDispPlate(4, 1, 0, 0, 0, 100, 40, &c);
    MenuWindowDispPlate(0, 0, 0, 0, 0, 50, 50, &c);
    EXPECT_EQ(Boxes().size(), 1u) << "an unloaded texture draws nothing; type 0 is a plain rectangle";
}

TEST_F(MenuWindowDisp, BlinkAndTimers) {
    // A fixed step of a sixtieth of a second moves the timer by exactly 1 a frame, which the count
    // of 50 below relies on.
    gSetDT(1.0f / 60.0f);
    const int timer = MenuWindowGetTimer();
    for (int i = 0; i < 50; i++) {
        Frames(1);
        // Colour and alpha swing against each other with a constant sum, so at the colour's peak
        // of 98 the alpha is 128.
        EXPECT_EQ(MenuWindowSystemGetCursorRGB() + MenuWindowSystemGetCursorA(), 226);
    }
    EXPECT_EQ(MenuWindowGetTimer(), timer + 50);
    MenuWindowSetCursorTimer(30.0f);
    Frames(1);
    EXPECT_EQ(MenuWindowSystemGetCursorRGB(), 98) << "the peak of the swing";
}

}  // namespace
