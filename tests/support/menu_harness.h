// The menu window system for tests: display, textures, archives, 2D pools and
// messages (TextTest) with the menu system started, the menu's 2D pass run for
// N frames, layout entries registered as archives, and walkers over the
// window lists. TearDown stops the menu system and checks that every window,
// part and layout object went back to the engine heap.
#pragma once
#include <vector>

#include "src/game/menu/menu_window.h"
#include "tests/src/game/text/text_fixture.h"
#include "tools/lib/layout_builder.h"

// The windows of one list from its head, in list order.
std::vector<MenuWindowData*> MenuWindowList(MenuWindowData* top);
// The global list.
std::vector<MenuWindowData*> MenuWindowGlobalList();
// Whether the list's links agree both ways and its ends are top and tail.
bool MenuWindowListLinked(MenuWindowData* top, MenuWindowData* tail);
// Layout data with `parts` plain parts of one frame, the window size w x h at
// bytes 16 and 18 (the first part's head); part i is (8 + 2i) x (4 + 2i) at
// (10 i, 20 i).
std::vector<unsigned char> MenuLayoutData(int parts, short w, short h, short tex = 0);

class MenuTest : public TextTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The 2D pass of n frames (the menu draw task and any other 2D task).
    void Frames(int n);
    // Registers layout data as the archive entry of layout kind `kind`.
    void AddLayout(int kind, const std::vector<unsigned char>& data);

private:
    int blocks_ = 0;
    std::vector<void*> archives_;
};
