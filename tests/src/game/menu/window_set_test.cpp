// Window contents: parts appended and placed, cursor records and their
// look-ups, locks and hits, and sizes taken from textures.
#include <gtest/gtest.h>

#include "tests/support/menu_harness.h"

namespace {

using MenuWindowSet = MenuTest;

TEST_F(MenuWindowSet, PartsAppendAndKeepTheirDefaults) {
    MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 100, 100);
    char text[] = "abc";
    MenuWindowDataStr* a = MenuWindowSetStr(wd, text, 1, 2);
    MenuWindowDataStr* b = MenuWindowSetStr(wd, text, 3, 4);
    EXPECT_EQ(wd->str_window_top, a);
    EXPECT_EQ(wd->str_window, b);
    EXPECT_EQ(a->next_window, b);
    EXPECT_EQ(b->prev_window, a);
    EXPECT_EQ(a->prev_window, nullptr);
    EXPECT_EQ(a->r, 37);
    EXPECT_EQ(a->kaigyou, 1);
    // Both number forms use the string record and the same list as texts. Only the plain number
    // sets the right-align flag.
    MenuWindowDataStr* n = MenuWindowSetNumber(wd, 42, 3, 50, 0);
    MenuWindowDataStr* sp = MenuWindowSetSpecialNumber(wd, 2, 1, 4, 50, 10);
    EXPECT_EQ(n->right, 1) << "numbers right-align";
    EXPECT_EQ(n->font_type, 3);
    EXPECT_EQ(sp->right, 0) << "special numbers do not";
    EXPECT_EQ(sp->number, 0);
    EXPECT_EQ(sp->special_type, 2);

    // The scroll bar is kept in a texture record whose fields get other uses: dw holds the length
    // and v the item count.
    MenuWindowDataTex* bar = MenuWindowSetScrollBar(wd, 5, 6, 100, 4, 10, 4);
    EXPECT_EQ(bar->disp_type, WINTEX_SCROLL_BAR);
    EXPECT_EQ(bar->dw, 100.0f);
    EXPECT_EQ(bar->v, 10);
    MenuWindowDataTex* fade = MenuWindowSetTexture3(wd, WINTEX_FADE_UP, 77, 0, 0, 1, 2, 3, 4);
    EXPECT_EQ(fade->fade_type, WINTEX_FADE_UP);
    // Scroll bars, fades and faces share one texture list in the order they were added.
    EXPECT_EQ(fade->prev_window, bar);
    MenuWindowDataTex* face = MenuWindowSetFaceSlgFade(wd, 5, 2, 3, WINTEX_FADE_LEFT, 0, 0);
    EXPECT_EQ(face->disp_type, WINTEX_FACE_SLG_FADE);
    EXPECT_EQ(face->face_size_type, 3);
    Make({16300, 24, 12, 0});
    // The rectangle is filled from the loaded texture's size. Without a texture the part is still
    // created, with a width of 0, so the result can be used without a null check.
    MenuWindowDataTex* aut = MenuWindowSetTextureAuto(wd, 16300, 0, 0);
    EXPECT_EQ(aut->w, 24);
    EXPECT_EQ(MenuWindowSetTextureAuto(wd, 16999, 0, 0)->w, 0) << "not loaded: an empty rectangle";
}

TEST_F(MenuWindowSet, CompositeFaces) {
    MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 100, 100);
    // Unlike the other part setters used here, this one can return null, so its result has to be
    // checked.
    EXPECT_EQ(MenuWindowSetFaceOld(wd, 0, 1, 0, 0, 0, 0, 0, 64, 64), nullptr);
    EXPECT_EQ(MenuWindowSetFaceOld(wd, 5, 1, 0, 0, 0, 0, 0, 64, 64), nullptr);
    EXPECT_EQ(wd->tex_window_top, nullptr) << "another side adds nothing";
    // The 64-pixel face is split into 48 solid and a fading strip of 16. The strip starts 48
    // further right both on screen, 10 + 48 = 58, and in the texture, 4 + 48 = 52. It is added
    // first, but the call returns the solid part.
    MenuWindowDataTex* rest = MenuWindowSetFaceRGBA(wd, WINTEX_FADE_RIGHT, 1, 0, 10, 20, 4, 8, 64, 32, 1, 2, 3, 4);
    MenuWindowDataTex* strip = wd->tex_window_top;
    ASSERT_EQ(strip->next_window, rest);
    EXPECT_EQ(strip->rx, 58.0f);
    EXPECT_EQ(strip->u, 52);
    EXPECT_EQ(strip->w, 16);
    EXPECT_EQ(strip->fade_type, WINTEX_FADE_RIGHT);
    EXPECT_EQ(rest->w, 48);
    EXPECT_EQ(rest->tex_id, -1) << "the card layer's face texture";
    EXPECT_EQ(strip->r, 96);
    EXPECT_EQ(rest->a_bk, 64);
}

TEST_F(MenuWindowSet, CursorRecordsAndWindows) {
    MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 100, 100);
    // The cell is set before the records are made because a new record compares itself with it to
    // decide whether it is the current one.
    wd->cursor_x = 1;
    wd->cursor_y = 2;
    MenuWindowDataCur* other = MenuWindowCreateCursor(wd, 0, 0, 0, 0, 10, 10);
    MenuWindowDataCur* cur = MenuWindowCreateCursor(wd, 1, 2, 0, 20, 10, 10);
    MenuWindowDataCur* twin = MenuWindowCreateCursor(wd, 1, 2, 0, 40, 10, 10);
    EXPECT_EQ(other->current_cursor, 0);
    EXPECT_EQ(cur->current_cursor, 1);
    EXPECT_EQ(twin->current_cursor, 0) << "the first record of the cell is the cell's";
    // The look-up also finds the first record of a cell, in line with the current mark, so the
    // twin is never reached this way.
    EXPECT_EQ(MenuWindowGetCursor(wd, 1, 2), cur);
    EXPECT_EQ(MenuWindowGetCursor(wd, 5, 5), nullptr);
    MenuWindowCursorLockOn(wd, 1, 2);
    EXPECT_EQ(cur->cursor_lock, 1);
    MenuWindowCursorLockOff(wd, 1, 2);
    EXPECT_EQ(cur->cursor_lock, 0);
    // A cell without a record and a null window are both ignored.
    MenuWindowCursorLockOn(wd, 9, 9);
    MenuWindowCursorLockOn(nullptr, 0, 0);

    Make({16437, 24, 12, 0});
    // Setting a type takes the size from that type's texture and falls to 0 when it is not loaded.
    // The size call further down differs: on failure it answers 0 and leaves the old size in
    // place.
    MenuWindowSetCursorType(other, 1, 0, 0);
    EXPECT_EQ(other->w, 24.0f) << "the kind's cursor texture";
    MenuWindowSetCursorType(other, 2, 0, 0);
    EXPECT_EQ(other->w, 0.0f) << "not loaded";
    other->tex_type = 16437;
    EXPECT_EQ(MenuWindowSetCursorWH(other), 1);
    EXPECT_EQ(other->h, 12.0f);
    other->tex_type = 5;
    EXPECT_EQ(MenuWindowSetCursorWH(other), 0);
    EXPECT_EQ(other->h, 12.0f);

    MenuWindowData* base = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    MenuWindowSetCursorOn(base, WINCUR_WINDOW);
    // The cursor window is in cell 0, 0, where the base's cursor stands, and the window cursor is
    // in cell 1, 0. Moving the base to x 1 takes the hit from the first without giving it to the
    // second.
    MenuWindowData* cw = MenuWindowCreateCursorWindow(base, WINDOW_TYPE_NORMAL, 0, 0, 0, 0, 0, 10, 10);
    MenuWindowData* wc = MenuWindowCreateWindowCursor(base, 1, 0, 0, 0, 10, 10);
    EXPECT_EQ(MenuWindowCheckCursorHit(cw), 1);
    base->cursor_x = 1;
    EXPECT_EQ(MenuWindowCheckCursorHit(wc), 0) << "a window cursor never hits";
    EXPECT_EQ(MenuWindowCheckCursorHit(cw), 0);
    EXPECT_EQ(MenuWindowCheckCursorHit(base), 0);
    MenuWindowCursorWindowLockOn(base, 1, 0);
    EXPECT_EQ(wc->cursor_lock, 1);
}

TEST_F(MenuWindowSet, LayoutPlacementAndTextureSizes) {
    AddLayout(3, MenuLayoutData(3, 64, 32));
    MenuWindowData* lay = MenuWindowCreateCtrl2D(3);
    // Object 2 of the layout is at 20, 40, and the string takes that as its offset from the
    // window.
    MenuWindowDataStr* s = MenuWindowSetMessageIDCtrl2D(lay, 9, 5, 2);
    EXPECT_EQ(s->pos_type, 1);
    EXPECT_EQ(s->rx, 20);
    EXPECT_EQ(s->ry, 40);
    // Numbers placed by the layout are not right-aligned, unlike those of the plain number setter.
    EXPECT_EQ(MenuWindowSetNumberCtrl2D(lay, 1, 2, 1)->right, 0);
    MenuWindowDataCur* c = MenuWindowCreateCursorPosCtrl2D(lay, 0, 1, 1);
    EXPECT_EQ(c->rx, 10.0f);
    // An object number past the end still creates the part, at offset 0.
    EXPECT_EQ(MenuWindowSetFaceCtrl2D(lay, 1, 1, 0, 7)->rx, 0.0f) << "past the layout's objects";
    MenuWindowData* plain = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 10, 10);
    // A window without a layout gives the part pos_type 0 and no offset, but the part is still
    // added. A null window gives no record at all.
    MenuWindowDataTex* t = MenuWindowSetTextureCtrl2D(plain, 5, 1, 0, 0, 4, 4);
    EXPECT_EQ(t->pos_type, 0);
    EXPECT_EQ(t->rx, 0.0f);
    EXPECT_EQ(MenuWindowCreateCursorPosCtrl2D(nullptr, 0, 0, 0), nullptr);

    // A window that is not of the texture type keeps its size and gets the answer 0.
    EXPECT_EQ(MenuWindowSetTextureWH(plain), 0);
    EXPECT_EQ(plain->w, 10.0f);
    Make({16300, 40, 20, 0});
    MenuWindowData* tw = MenuWindowCreate(WINDOW_TYPE_TEXTURE, 16300, 0, 0, 1, 1);
    EXPECT_EQ(MenuWindowSetTextureWH(tw), 1);
    // Start and end size are both taken from the texture, so the window has nothing to grow when
    // it opens.
    EXPECT_EQ(tw->w_start, 40.0f);
    EXPECT_EQ(tw->h_end, 20.0f);

    AddLayout(5, MenuLayoutData(2, 8, 8, 16300));
    EXPECT_EQ(MenuWindowGetTextureCtrl2D(5, 0), 16300);
    EXPECT_EQ(MenuWindowGetTextureCtrl2D(5, 1), 0) << "a plain object";
    EXPECT_EQ(MenuWindowGetTextureCtrl2D(5, 9), 0);
    // The texture is written into the layout data of the kind and not into one window, so every
    // later look-up of this kind reads the new number.
    EXPECT_EQ(MenuWindowSetTextureCtrl2DData(5, 0, 16437), 16437);
    EXPECT_EQ(MenuWindowGetTextureCtrl2D(5, 0), 16437) << "the layout data itself changed";
}

}  // namespace
