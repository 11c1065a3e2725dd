/*
 * Walks and checks doubly linked window lists, builds small layout data, and brackets each test
 * with the menu system's start and stop. MenuWindowList gathers a list into a vector that the
 * other two walkers work on. The fixture holds the heap block count and the added archives from
 * set-up until tear-down.
 */
#include "tests/support/menu_harness.h"

#include <cstring>

#include "src/sys/s_reset_func.h"
#include "tests/support/dar_fixture.h"
#include "zu/sys/zu_memory.h"

std::vector<MenuWindowData*> MenuWindowList(MenuWindowData* top) {
    std::vector<MenuWindowData*> v;
    // The cap of 1000 ends the walk even when the links form a loop.
    for (MenuWindowData* w = top; w && v.size() < 1000; w = w->next_window) v.push_back(w);
    return v;
}

std::vector<MenuWindowData*> MenuWindowGlobalList() { return MenuWindowList(MenuWindowGetWindowTop()); }

bool MenuWindowListLinked(MenuWindowData* top, MenuWindowData* tail) {
    std::vector<MenuWindowData*> v = MenuWindowList(top);
    if (v.empty()) return !top && !tail;
    if (v.front()->prev_window || v.back() != tail) return false;
    for (size_t i = 1; i < v.size(); i++)
        if (v[i]->prev_window != v[i - 1]) return false;
    return true;
}

std::vector<unsigned char> MenuLayoutData(int parts, short w, short h, short tex) {
    std::vector<mk::LayoutPart> p;
    std::vector<mk::LayoutFrame> f;
    for (int i = 0; i < parts; i++) {
        // Part 2, for example, is 12 x 8 at (20, 40); only part 0 takes tex.
        p.push_back(mk::LayoutQuad(i == 0 ? tex : 0, 8.0f + 2 * i, 4.0f + 2 * i, 0, 0, 7, 3));
        f.push_back(mk::LayoutAt(10.0f * i, 20.0f * i));
    }
    std::vector<unsigned char> b = mk::BuildLayout(p, {f});
    std::memcpy(&b[16], &w, 2);
    std::memcpy(&b[18], &h, 2);
    return b;
}

void MenuTest::SetUp() {
    TextTest::SetUp();
    ResetFuncInit();
    gSetIPF(1);
    // Counted between the text fixture's set-up and the menu system's start; TearDown compares at
    // the matching point.
    blocks_ = zuMemBlockCount();
    MenuWindowSystemInit();
}

void MenuTest::TearDown() {
    MenuWindowSystemQuit();
    for (void* a : archives_) DarFixtureRelease(a);
    EXPECT_EQ(zuMemBlockCount(), blocks_) << "windows, parts or layout objects left in the heap";
    TextTest::TearDown();
}

void MenuTest::Frames(int n) {
    for (int i = 0; i < n; i++) gTaskExec(TID_2D);
}

void MenuTest::AddLayout(int kind, const std::vector<unsigned char>& data) {
    CdDarEntry e;
    e.no = MenuWindowGetCtrl2DTbl()[kind];
    e.bytes = data;
    archives_.push_back(DarFixtureAdd({e}));
}
