// The menu system over the battle tables of the sample set (characters,
// items, the sack): for the menus that list characters and items.
#pragma once
#include "tests/src/game/menu/menu_input.h"
#include "tests/support/menu_harness.h"
#include "tests/support/slg_tables.h"

class MenuSlgTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        menu_input = {};
        menu_drawn = {};
        AddEntries();
        tables.Start(false);
    }
    void TearDown() override {
        menu_input = {};
        tables.Stop();
        MenuTest::TearDown();
    }
    // Archive entries to add to the tables before they are loaded.
    virtual void AddEntries() {}
    // A window's text parts in list order.
    static std::vector<MenuWindowDataStr*> Texts(MenuWindowData* w) {
        std::vector<MenuWindowDataStr*> out;
        for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window) out.push_back(s);
        return out;
    }
    // The sack's item ids in sack order.
    static std::vector<int> Ids(SlgItemObject* (*nth)(int, int), int type, int n) {
        std::vector<int> out;
        for (int i = 0; i < n + 1; i++)
            if (SlgItemObject* p = nth(type, i)) out.push_back(p->id);
        return out;
    }
    // One frame of a step with the confirm or cancel key down.
    template <class F>
    static int Press(F step, bool choose, bool cancel = false) {
        menu_input.on = true;
        menu_input.choose = choose;
        menu_input.cancel = cancel;
        const int r = step();
        menu_input.choose = menu_input.cancel = false;
        return r;
    }
    // Runs a step until it gives a nonzero result (at most `cap` frames).
    template <class F>
    static int Until(F step, int cap = 200) {
        for (int i = 0; i < cap; i++)
            if (int r = step()) return r;
        return 0;
    }
    SlgTableSet tables;
};
