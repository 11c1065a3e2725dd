// The party menus over the menu system, the sample battle tables and the
// faked battle state: walkers over a window's parts and one-frame key
// presses.
#pragma once
#include <vector>

#include "tests/src/game/menu/menu_slg.h"
#include "tests/src/game/slg/menu/party_fakes.h"

class PartyMenuTest : public MenuSlgTest {
protected:
    void SetUp() override {
        fakes = {};
        MenuSlgTest::SetUp();
    }
    void TearDown() override {
        MenuSlgTest::TearDown();
        fakes = {};
    }
    static std::vector<int> Textures(MenuWindowData* w) {
        std::vector<int> out;
        for (MenuWindowDataTex* t = w->tex_window_top; t; t = t->next_window) out.push_back(t->tex_id);
        return out;
    }
    // The first text part of a message kind and id; null when none.
    static MenuWindowDataStr* Text(MenuWindowData* w, int msg_type, int msg_id) {
        for (MenuWindowDataStr* s : Texts(w))
            if (s->msg_type == msg_type && s->msg_id == msg_id) return s;
        return nullptr;
    }
    static bool Grey(const MenuWindowDataStr* s) { return s && s->r == 55 && s->g == 60 && s->b == 62 && s->a == 128; }
    static bool Raised(const MenuWindowDataStr* s) { return s && s->r == 15 && s->g == 20 && s->b == 105; }
    static bool Lowered(const MenuWindowDataStr* s) { return s && s->r == 100 && s->g == 15 && s->b == 15; }
    // One frame of a step with direction keys newly pressed.
    template <class F>
    static int Key(F step, uint16_t pad) {
        menu_input.on = true;
        menu_input.push = menu_input.repeat = pad;
        const int r = step();
        menu_input.push = menu_input.repeat = 0;
        return r;
    }
    template <class F>
    static int Help(F step) {
        menu_input.on = true;
        menu_input.help = true;
        const int r = step();
        menu_input.help = false;
        return r;
    }
    static int LastSound() { return menu_input.sounds.empty() ? 0 : menu_input.sounds.back(); }
    static constexpr uint16_t PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
};
