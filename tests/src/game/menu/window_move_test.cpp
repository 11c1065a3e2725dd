// Opening, closing and sliding of window trees at any IPF, and the layout
// look-ups.
#include <gtest/gtest.h>

#include "tests/support/menu_harness.h"

namespace {

using MenuWindowMove = MenuTest;

// Closed at 0 x 0 at the centre of its open size 200 x 100.
MenuWindowData* Closed() {
    // Every direction has a speed of 32, so at IPF 1 the width needs seven calls and the height
    // four.
    return MenuWindowCreateFull(WINDOW_TYPE_FRAME, 1, 0, 0, 200, 100, 0, 0, 0, 0, 32, 32, 32, 32);
}

TEST_F(MenuWindowMove, OpenAndCloseArriveOnTheRightCall) {
    struct Case {
        int ipf;
        int calls;   // the call of MenuWindowOpen that arrives
    };
    // A step is the speed times the IPF. At IPF 1 six calls reach 192 and the seventh arrives at
    // 200; at IPF 2 three calls reach 192 and the fourth arrives. The height is done earlier, but
    // the answer stays 0 until the width is there too.
    for (Case c : {Case{1, 7}, Case{2, 4}}) {
        SCOPED_TRACE(c.ipf);
        gSetIPF(c.ipf);
        MenuWindowData* wd = Closed();
        for (int i = 1; i < c.calls; i++) {
            ASSERT_EQ(MenuWindowOpen(wd), 0) << "call " << i;
            EXPECT_EQ(wd->disp_on, 1);
            EXPECT_EQ(wd->w, 32.0f * c.ipf * i);
        }
        EXPECT_EQ(MenuWindowOpen(wd), 1);
        EXPECT_EQ(wd->w, 200.0f);
        EXPECT_EQ(wd->h, 100.0f);
        EXPECT_EQ(wd->ax, 0.0f);
        // The count starts at 1 because the loop body is skipped for the call that finishes. The
        // limit of 20 ends the test if closing never does.
        int closes = 1;
        while (!MenuWindowClose(wd)) {
            EXPECT_EQ(wd->disp_on, 1);
            ASSERT_LT(++closes, 20);
        }
        EXPECT_EQ(closes, c.calls);
        EXPECT_EQ(wd->disp_on, 0);
        EXPECT_EQ(wd->ax, 100.0f);
        EXPECT_EQ(wd->ay, 50.0f);
        MenuWindowFree(wd);
    }
    MenuWindowData* wd = Closed();
    // The loop above leaves the IPF at 2. With that, the first step would be 64 and ax would be
    // 68.
    gSetIPF(1);
    MenuWindowOpen(wd);
    EXPECT_EQ(wd->ax, 84.0f) << "half of 200 - 32";
    EXPECT_EQ(wd->ay, 34.0f);
}

TEST_F(MenuWindowMove, PlainFormsStepTheWholeTree) {
    MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 0, 0, 200, 100);
    // The parent is already at its open size, so only the cursor window holds up the answer: 64
    // wide at 32 a call takes two calls.
    MenuWindowData* cur = MenuWindowCreateCursorWindowFull(wd, WINDOW_TYPE_FRAME, 1, 0, 0, 0, 0, 64, 32, 0, 0, 0, 0, 32, 32,
                                                           32, 32);
    EXPECT_EQ(MenuWindowOpen(wd), 0) << "its cursor window is still growing";
    EXPECT_EQ(cur->w, 32.0f);
    EXPECT_EQ(MenuWindowOpen(wd), 1);
    // The quick forms take the whole tree to its end state in a single call.
    EXPECT_EQ(MenuWindowCloseQuickly(wd), 1);
    EXPECT_EQ(cur->w, 0.0f);
    EXPECT_EQ(MenuWindowOpenQuickly(wd), 1);
    EXPECT_EQ(cur->disp_on, 1);
    // The drawn alpha changes throughout the tree, while the backup alpha keeps the 128 it had.
    MenuWindowSetAlphaAll(wd, 40);
    EXPECT_EQ(cur->a, 40);
    EXPECT_EQ(cur->a_bk, 128);
    // Null counts as finished, so a caller waiting for the answer 1 does not hang on a missing
    // window.
    EXPECT_EQ(MenuWindowOpen(nullptr), 1);
    EXPECT_EQ(MenuWindowMoveCloseQuickly(nullptr), 1);
}

TEST_F(MenuWindowMove, SlidesCountAndWaitForTheParent) {
    // The slide covers 100 at 32 a call: 32, 64, 96, then the fourth call arrives. The size is
    // equal at start and end, so only the position moves.
    MenuWindowData* wd = MenuWindowCreateFull(WINDOW_TYPE_FRAME, 1, 100, 0, 10, 10, 0, 0, 10, 10, 32, 32, 32, 32);
    MenuWindowData* child = MenuWindowCreateChild(wd, WINDOW_TYPE_NORMAL, 0, 5, 5, 4, 4);
    EXPECT_EQ(MenuWindowMoveOpen(wd), 0);
    EXPECT_EQ(wd->timer, 1);
    EXPECT_EQ(MenuWindowMoveOpen(wd), 0);
    EXPECT_EQ(MenuWindowMoveOpen(wd), 0);
    EXPECT_EQ(MenuWindowMoveOpen(wd), 1);
    EXPECT_EQ(wd->rx, 100.0f);
    EXPECT_EQ(wd->timer, 3) << "the arriving call does not count";
    EXPECT_EQ(MenuWindowMoveCloseSub(child, 1), 0) << "the parent is still shown";
    EXPECT_EQ(child->disp_on, 1);
    // The way back also takes four calls: 68, 36, 4 and 0. The child, which had to wait for its
    // parent, is hidden by the same last call.
    int calls = 1;
    while (!MenuWindowMoveClose(wd)) ASSERT_LT(++calls, 10);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(child->disp_on, 0) << "finished in the parent's frame";
    EXPECT_EQ(MenuWindowMoveCloseSub(child, 1), 1);

    // 40 is 32 plus a rest of 8, hence two calls. The negative y checks stepping in the other
    // direction.
    wd->x_target = 40;
    wd->y_target = -40;
    EXPECT_EQ(MenuWindowMoveTarget(wd), 0);
    EXPECT_EQ(MenuWindowMoveTarget(wd), 1);
    EXPECT_EQ(wd->ry, -40.0f);
    EXPECT_EQ(wd->timer, 0);

    // The creator leaves start and end equal, so x_end is moved to create a distance. Since this
    // window cannot cover it at speed 0, it alone keeps the answer for all windows at 0.
    MenuWindowData* still = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 10, 10);
    still->x_end = 50;
    still->x_speed = 0;
    EXPECT_EQ(MenuWindowMoveOpen(still), 0) << "a speed of 0 never arrives";
    EXPECT_EQ(MenuWindowMoveOpenAll(), 0);
    // The full forms set the end state directly and do not depend on the speeds.
    MenuWindowFullOpen();
    EXPECT_EQ(still->rx, 50.0f);
    EXPECT_EQ(MenuWindowMoveOpenAll(), 1);
    MenuWindowFullClose();
    EXPECT_EQ(wd->disp_on, 0);
    EXPECT_EQ(still->rx, 0.0f);
    // With no windows left there is nothing to wait for, so both answers are 1.
    MenuWindowFreeAll();
    EXPECT_EQ(MenuWindowMoveOpenAll(), 1);
    EXPECT_EQ(MenuWindowMoveCloseAll(), 1);
}

TEST_F(MenuWindowMove, LayoutLookUps) {
    AddLayout(5, MenuLayoutData(3, 64, 32));
    // The values start at -1 so that a look-up that writes nothing is noticed.
    float x = -1, y = -1, w = -1, h = -1;
    MenuWindowGetPosCtrl2D(5, 2, &x, &y);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(y, 40.0f);
    MenuWindowGetSizeCtrl2D(5, 1, &w, &h);
    EXPECT_EQ(w, 10.0f);
    EXPECT_EQ(h, 6.0f);
    // After an init the look-ups take just an object number. The two init and quit pairs are held
    // open together here.
    MenuWindowGetPosInit(5);
    MenuWindowGetPosInit2(5);
    // The layout has objects 0 to 2, so 3 is out of range. The outputs must then keep the caller's
    // values, and -7 is a value no object has.
    x = y = -7;
    MenuWindowGetPos(3, &x, &y);
    EXPECT_EQ(x, -7.0f) << "beyond the layout's objects";
    MenuWindowGetPos2(1, &x, &y);
    EXPECT_EQ(x, 10.0f);
    MenuWindowGetSize(2, &w, &h);
    EXPECT_EQ(w, 12.0f);
    MenuWindowGetPosQuit();
    MenuWindowGetPosQuit2();
    x = -7;
    MenuWindowGetPosCtrl2D(6, 0, &x, &y);
    EXPECT_EQ(x, -7.0f) << "no layout for the kind";
}

}  // namespace
