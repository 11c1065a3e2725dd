// Menu window records: the system's start and end, creators' defaults, the
// window list under ordering and freeing, and ownership of sub-windows,
// parts and layout objects.
#include <gtest/gtest.h>

#include <cstring>

#include "src/sys/s_reset_func.h"
#include "tests/support/menu_harness.h"

namespace {

using MenuWindowList_ = MenuTest;

// Each new window goes to the end of the global list, so creation order is list order. The
// differing x values only tell the records apart while debugging a failure.
MenuWindowData* Plain(int x = 0) { return MenuWindowCreate(WINDOW_TYPE_FRAME, 1, static_cast<s16>(x), 0, 10, 10); }

char text[] = "part";
MenuWindowDataStr* AddStr(MenuWindowData* wd) { return MenuWindowSetStr(wd, text, 0, 0); }
MenuWindowDataTex* AddTex(MenuWindowData* wd) { return MenuWindowSetTexture(wd, 1, 0, 0, 0, 0, 1, 1); }
MenuWindowDataCur* AddCur(MenuWindowData* wd) { return MenuWindowCreateCursor(wd, 0, 0, 0, 0, 1, 1); }

// The fixture has already started the window system when the body runs, so the first checks read
// the state after start: no main menu, the draw task registered and the quit function attached as
// a reset function. The rest walks that state down again, and the final init is needed so that
// TearDown finds a running system.
TEST_F(MenuWindowList_, SystemStartsEmptyAndQuitDetachesItself) {
    EXPECT_EQ(MenuWindowCheckMainMenu(), 0);
    EXPECT_EQ(gTaskCheck(TID_2D, TLV_2D_2, MenuWindowDispMain, nullptr), GTASK_CHK_FOUND);
    EXPECT_TRUE(ResetFuncIsAttached(MenuWindowSystemQuit));
    MenuWindowData* a = Plain();
    // The check answers 1 once a menu-back window is set. The clear must drop that again,
    // separately from the quit that follows.
    MenuWindowSetMenuBack(a);
    EXPECT_EQ(MenuWindowCheckMainMenu(), 1);
    MenuWindowSystemClear();
    EXPECT_EQ(MenuWindowCheckMainMenu(), 0);
    MenuWindowSystemQuit();
    EXPECT_EQ(MenuWindowGetWindowTop(), nullptr);
    EXPECT_EQ(gTaskCheck(TID_2D, TLV_2D_2, MenuWindowDispMain, nullptr), GTASK_CHK_NOT_FOUND);
    EXPECT_FALSE(ResetFuncIsAttached(MenuWindowSystemQuit));
    MenuWindowSystemInit();   // TearDown quits again
}

TEST_F(MenuWindowList_, UpMovesToTheFrontAndUpperCheckFollowsTheOrder) {
    MenuWindowData* a = Plain(1);
    MenuWindowData* b = Plain(2);
    MenuWindowData* c = Plain(3);
    // The check returns whichever window stands later in the list, whatever the order of the
    // arguments. A window compared with itself comes back as the answer.
    EXPECT_EQ(MenuWindowWindowUpperCheck(a, a), a);
    EXPECT_EQ(MenuWindowWindowUpperCheck(a, b), b);
    EXPECT_EQ(MenuWindowWindowUpperCheck(b, a), b);
    // The later a window stands in the list, the further in front it is. Moving a, the first of a,
    // b, c, gives b, c, a. Both list ends change, so the links are checked against the top and the
    // now pointer.
    MenuWindowWindowUp(a);
    EXPECT_EQ(MenuWindowGlobalList(), (std::vector<MenuWindowData*>{b, c, a}));
    EXPECT_TRUE(MenuWindowListLinked(MenuWindowGetWindowTop(), MenuWindowGetWindowNow()));
    MenuWindowWindowUp(a);
    EXPECT_EQ(MenuWindowGlobalList(), (std::vector<MenuWindowData*>{b, c, a})) << "up on the last changes nothing";
    EXPECT_EQ(MenuWindowWindowUpperCheck(b, a), a);
    // A child goes into its parent's own child list and not into the global one. No order exists
    // between the two windows, and the check has to say so with null instead of picking one.
    MenuWindowData* child = MenuWindowCreateChild(a, WINDOW_TYPE_NORMAL, 0, 0, 0, 1, 1);
    EXPECT_EQ(MenuWindowWindowUpperCheck(a, child), nullptr) << "different lists";
}

TEST_F(MenuWindowList_, FreeingKeepsTheListLinked) {
    MenuWindowData* a = Plain(1);
    MenuWindowData* b = Plain(2);
    MenuWindowData* c = Plain(3);
    // b is the middle record, so both of its neighbours have to be joined to each other. The two
    // frees after it take the first window and then the sole remaining one, which must leave top
    // and now null.
    MenuWindowFree(b);
    EXPECT_EQ(MenuWindowGlobalList(), (std::vector<MenuWindowData*>{a, c}));
    EXPECT_TRUE(MenuWindowListLinked(MenuWindowGetWindowTop(), MenuWindowGetWindowNow()));
    MenuWindowFree(a);
    MenuWindowFree(c);
    EXPECT_EQ(MenuWindowGetWindowTop(), nullptr);
    EXPECT_EQ(MenuWindowGetWindowNow(), nullptr);
    // A null window and an empty list are both accepted, so callers may free without checking
    // first.
    MenuWindowFree(nullptr);
    MenuWindowFreeAll();
}

TEST_F(MenuWindowList_, ChangeSwapsPlacesAdjacentOrNot) {
    MenuWindowData* a = Plain(1);
    MenuWindowData* b = Plain(2);
    MenuWindowData* c = Plain(3);
    // a and c have b between them and are the two ends of the list, so the swap also has to move
    // the top and now pointers.
    MenuWindowWindowChange(a, c);
    EXPECT_EQ(MenuWindowGlobalList(), (std::vector<MenuWindowData*>{c, b, a}));
    // In c, b, a the windows b and a are neighbours. This is the delicate case of a swap, because
    // each one's link points at the other; exchanging the links blindly would make a record point
    // at itself. The last place changes hands too, from a to b.
    MenuWindowWindowChange(b, a);
    EXPECT_EQ(MenuWindowGlobalList(), (std::vector<MenuWindowData*>{c, a, b}));
    EXPECT_TRUE(MenuWindowListLinked(MenuWindowGetWindowTop(), MenuWindowGetWindowNow()));
}

// A freed cursor window must leave its parent's cursor-window list whole, and
// a window tree must go back to the heap entirely (TearDown counts blocks).
TEST_F(MenuWindowList_, FreeingAWindowFreesEverythingItOwns) {
    // Layout kind 3 gets two objects and a size of 40 x 30, and must exist before the Ctrl2D
    // creators below use that kind.
    AddLayout(3, MenuLayoutData(2, 40, 30));
    MenuWindowData* root = Plain();
    // The three cursor windows take rows 0, 1 and 2 of column 0, at y 0, 10 and 20.
    MenuWindowData* cur0 = MenuWindowCreateCursorWindow(root, WINDOW_TYPE_FRAME, 1, 0, 0, 0, 0, 10, 10);
    MenuWindowData* cur1 = MenuWindowCreateCursorWindow(root, WINDOW_TYPE_FRAME, 1, 0, 1, 0, 10, 10, 10);
    MenuWindowData* cur2 = MenuWindowCreateCursorWindowCtrl2D(root, 3, 0, 2, 0, 20);
    // The tree goes deep on purpose: the child owns a layout object and a grandchild, and the
    // grandchild owns a cursor window and a string. A free that stops after one level would leave
    // blocks behind for TearDown to count.
    MenuWindowData* child = MenuWindowCreateChildCtrl2D(root, 3, 5, 5);
    MenuWindowData* grand = MenuWindowCreateChild(child, WINDOW_TYPE_NORMAL, 0, 0, 0, 4, 4);
    MenuWindowCreateCursorWindow(grand, WINDOW_TYPE_FRAME, 1, 0, 0, 0, 0, 4, 4);
    AddStr(root), AddTex(root), AddCur(root), AddStr(grand), AddTex(cur1);
    // Raising a cursor window does two things: it moves the record to the end, turning cur0, cur1,
    // cur2 into cur1, cur2, cur0, and it makes the record the parent's current cursor window.
    MenuWindowCursorWindowUp(cur0);
    EXPECT_EQ(MenuWindowList(root->cursor_window_top), (std::vector<MenuWindowData*>{cur1, cur2, cur0}));
    EXPECT_EQ(root->cursor_window_now, cur0);
    // cur2 now stands in the middle, so this covers joining its two neighbours.
    MenuWindowFree(cur2);
    EXPECT_EQ(MenuWindowList(root->cursor_window_top), (std::vector<MenuWindowData*>{cur1, cur0}));
    EXPECT_TRUE(MenuWindowListLinked(root->cursor_window_top, root->cursor_window));
    // cur0 is both the last record and the current one. The parent holds separate pointers for
    // these roles, and each has to let go of it, or the parent would keep the address of a freed
    // block.
    MenuWindowFree(cur0);
    EXPECT_TRUE(MenuWindowListLinked(root->cursor_window_top, root->cursor_window));
    EXPECT_EQ(root->cursor_window_now, nullptr) << "the freed cursor window is not kept as the current one";
    // This was the only child, so the parent's first and last child pointers must both become
    // null. The grandchild and its parts go with it.
    MenuWindowFree(child);
    EXPECT_EQ(root->child_window_top, nullptr);
    EXPECT_EQ(root->child_window, nullptr);
    // A second window in the global list shows that freeing the root takes away the root's own
    // tree and nothing beside it: one window is left.
    Plain();
    MenuWindowFree(root);
    EXPECT_EQ(MenuWindowGlobalList().size(), 1u);
    // The second tree nests differently, with a cursor record inside a cursor window, and is
    // released by the free of all windows together with the window left from above.
    MenuWindowData* again = Plain();
    MenuWindowCreateChildCtrl2D(again, 3, 0, 0);
    AddCur(MenuWindowCreateCursorWindow(again, WINDOW_TYPE_FRAME, 1, 0, 0, 0, 0, 1, 1));
    MenuWindowFreeAll();
    EXPECT_EQ(MenuWindowGetWindowTop(), nullptr);
}

// Single parts are removed from the end, the start and a list of one. After that the partial frees
// run from narrow to wide, each checked for what it takes and for what it must leave.
TEST_F(MenuWindowList_, PartialFreesAndSinglePartRemoval) {
    MenuWindowData* wd = Plain();
    MenuWindowCreateChild(wd, WINDOW_TYPE_NORMAL, 0, 0, 0, 1, 1);
    MenuWindowDataStr* s0 = AddStr(wd);
    MenuWindowDataTex* t0 = AddTex(wd);
    MenuWindowDataTex* t1 = AddTex(wd);
    MenuWindowDataTex* t2 = AddTex(wd);
    AddCur(wd);
    // t2 is the last of three, so the window's last pointer must step back to t1. Freeing t0 next
    // moves the first pointer forward to the same record.
    TexMenuWindowFree0(t2);
    EXPECT_EQ(wd->tex_window, t1);
    EXPECT_EQ(t1->next_window, nullptr);
    TexMenuWindowFree0(t0);
    EXPECT_EQ(wd->tex_window_top, t1);
    EXPECT_EQ(t1->prev_window, nullptr);
    StrMenuWindowFree0(s0);
    EXPECT_EQ(wd->str_window_top, nullptr);
    EXPECT_EQ(wd->str_window, nullptr);
    // This drops the strings and the cursor records but not the textures. The string list is
    // already empty here, which must do no harm.
    MenuWindowChildStrFree(wd);
    EXPECT_EQ(wd->cursor_data_top, nullptr);
    EXPECT_EQ(wd->tex_window_top, t1) << "texture parts stay";
    // A null previous link proves that the last pointer was reset along with the first. With a
    // stale one, the new part would be linked behind a freed record.
    EXPECT_EQ(AddStr(wd)->prev_window, nullptr) << "a fresh list after the free";
    EXPECT_EQ(AddCur(wd)->prev_data, nullptr);
    // Only the sub-windows go; the string added just before has to survive.
    MenuWindowChildWindowFree(wd);
    EXPECT_EQ(wd->child_window_top, nullptr);
    EXPECT_NE(wd->str_window_top, nullptr);
    // The window itself stays valid after this call and merely loses its parts, which is why its
    // fields can still be read.
    MenuWindowChildFree(wd);
    EXPECT_EQ(wd->tex_window_top, nullptr);
    EXPECT_EQ(wd->str_window_top, nullptr);
}

TEST_F(MenuWindowList_, CreatorsDefaults) {
    AddLayout(3, MenuLayoutData(2, 120, 48));
    MenuWindowData* a = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 10, 20, 200, 100);
    EXPECT_EQ(a->flag, 1);
    EXPECT_EQ(a->disp_on, 0);
    // The plain creator makes the size equal to the open size and the start position equal to the
    // end position. There is nothing left to grow, so the first open call already answers 1.
    EXPECT_EQ(a->w, a->w_end);
    EXPECT_EQ(a->x_start, a->x_end);
    EXPECT_EQ(a->x_speed, 32.0f);
    // The expected value is cast to s16 in the same way as the field, since the depth limit may
    // not fit in 16 bits.
    EXPECT_EQ(a->z, static_cast<s16>(zuGraphicBufferZmax() - 64));
    EXPECT_EQ(a->a_bk, 128);
    EXPECT_EQ(a->se_cursor, 2);
    EXPECT_EQ(a->se_error, 15);
    EXPECT_EQ(MenuWindowOpen(a), 1) << "already at its open size";

    // The end position and size come first, then the start position and size, then the four
    // speeds. While closed the window is centred in its open area: ax = (200 - 0) / 2 = 100 and ay
    // = (100 - 0) / 2 = 50.
    MenuWindowData* f = MenuWindowCreateFull(WINDOW_TYPE_NORMAL, 0, 50, 60, 200, 100, 0, 0, 0, 0, 1, 2, 3, 4);
    EXPECT_EQ(f->rx, 0.0f);
    EXPECT_EQ(f->x_end, 50.0f);
    EXPECT_EQ(f->ax, 100.0f);
    EXPECT_EQ(f->ay, 50.0f);
    EXPECT_EQ(f->h_speed, 4.0f);

    // Kind 0 means no layout. The window creator still returns an empty normal window, while the
    // cursor window creator returns null for the same kind.
    MenuWindowData* plain = MenuWindowCreateCtrl2D(0);
    EXPECT_EQ(plain->win_type, WINDOW_TYPE_NORMAL);
    EXPECT_EQ(plain->w, 0.0f);
    EXPECT_EQ(plain->ctrl2d_window, nullptr);
    EXPECT_EQ(MenuWindowCreateCursorWindowCtrl2D(a, 0, 0, 0, 0, 0), nullptr);

    MenuWindowData* lay = MenuWindowCreateCtrl2D(3);
    EXPECT_EQ(lay->win_type, WINDOW_TYPE_CTRL2D);
    EXPECT_EQ(lay->pos_type, 1);
    EXPECT_EQ(lay->w_end, 120.0f) << "width from byte 16 of the layout";
    EXPECT_EQ(lay->h, 48.0f) << "height from byte 18";
    EXPECT_EQ(lay->frame_num, 1);
    EXPECT_EQ(GCtrl2DGetObjectNum(lay->ctrl2d_window), 2);
    MenuWindowData* none = MenuWindowCreateCtrl2D(4);
    EXPECT_EQ(none->w, 0.0f) << "a kind whose layout is absent";
    MenuWindowData* beyond = MenuWindowCreateChildCtrl2D(a, WINDOW_TEX_MAX + 5, 0, 0);
    EXPECT_EQ(beyond->h, 0.0f) << "a kind outside the table reads nothing";

    // The base is a holder of size 0. Texture cursors and window cursors made under it take over
    // its 2 as their tex_type, while an ordinary cursor window keeps the 7 it is given.
    MenuWindowData* base = MenuWindowCreateTextureCursorBase(2, 3, 30, 40);
    EXPECT_EQ(base->win_func, WINDOW_FUNC_DUMMY);
    EXPECT_EQ(base->w_end, 0.0f);
    MenuWindowData* tc = MenuWindowCreateTextureCursor(base, 1, 2, 5, 6);
    MenuWindowData* wc = MenuWindowCreateWindowCursor(base, 0, 1, 0, 0, 50, 20);
    MenuWindowData* cw = MenuWindowCreateCursorWindow(base, WINDOW_TYPE_FRAME, 7, 2, 3, 0, 0, 5, 5);
    EXPECT_EQ(tc->win_func, WINDOW_FUNC_TEXTURE_CURSOR);
    EXPECT_EQ(tc->win_type, WINDOW_TYPE_TEXTURE);
    EXPECT_EQ(tc->tex_type, 2) << "the base's win_type";
    EXPECT_EQ(tc->cursor_x_no, 1);
    EXPECT_EQ(tc->cursor_y_no, 2);
    EXPECT_EQ(wc->win_func, WINDOW_FUNC_WINDOW_CURSOR);
    EXPECT_EQ(wc->win_type, WINDOW_TYPE_FRAME);
    EXPECT_EQ(wc->tex_type, 2);
    EXPECT_EQ(cw->tex_type, 7) << "a cursor window takes its kind from its arguments";
    EXPECT_EQ(cw->root_window, base);
    MenuWindowData* tcf = MenuWindowCreateTextureCursorFull(base, 0, 0, 1, 1, 1, 1, 8, 8, 8, 8);
    EXPECT_EQ(tcf->w, 0.0f) << "its texture is not loaded";
    // The texture must be loaded before the creator runs, because the size is read from it at
    // creation: 32 x 16 here, against 0 for the one above.
    Make({16413u, 32, 16, 0});
    MenuWindowData* base2 = MenuWindowCreateTextureCursorBase(16413, 3, 0, 0);
    MenuWindowData* tcf2 = MenuWindowCreateTextureCursorFull(base2, 0, 0, 1, 1, 1, 1, 8, 8, 8, 8);
    EXPECT_EQ(tcf2->w_end, 32.0f);
    EXPECT_EQ(tcf2->h, 16.0f);
}

// New records are cleared: fields no creator names do not keep what the heap
// block held before.
TEST_F(MenuWindowList_, NewRecordsAreCleared) {
    // Each round fills a block of the record's size with 0xA5 and frees it, so that the creator's
    // allocation is likely to get the same memory back. A creator that did not clear would then
    // show 0xA5 bytes in the fields below. The window is freed at the end of the round so the next
    // one starts alike.
    for (int i = 0; i < 4; i++) {
        void* dirty = zuMalloc(sizeof(MenuWindowData));
        std::memset(dirty, 0xA5, sizeof(MenuWindowData));
        zuFree(dirty);
        MenuWindowData* wd = MenuWindowCreateFull(WINDOW_TYPE_NORMAL, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1);
        EXPECT_EQ(wd->active_flag, 0);
        EXPECT_EQ(wd->z, 0);
        EXPECT_EQ(wd->cursor_window_now, nullptr);
        EXPECT_EQ(wd->key_trg, 0);
        MenuWindowFree(wd);
    }
}

}  // namespace
