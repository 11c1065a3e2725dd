// The town and shop tests' world: the menu system over the sample battle
// tables, with the pad, menu sounds, music streams, event checks and Rand
// answered by the test. Streams: a play starts a channel, a fade or pause
// stops it after `fade_frames` status reads.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "tests/support/menu_harness.h"
#include "tests/support/slg_tables.h"

// The pad's direction bits and the shops' sounds that the tests press and hear.
constexpr u16 UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;
constexpr int SE_REGI = 28, SE_ERROR = 15;

struct TownWorld {
    // Pad of the current frame (cleared by Frame after each step).
    u16 push = 0, repeat = 0;
    bool choose = false, cancel = false;
    bool submenu = false;   // key function 12 (cleared by Frame after each step)
    float real_dt = 1.0f / 60;   // gGetRealDT
    std::vector<int> se;
    // Stream channel state and a log of calls ("play 2 1372", "fade 2 0.5",
    // "pause 1 0.5", "resume 1 0.5"; a screen fade-out "screen 0 1").
    int playing[3] = {0, 0, 0};
    int fade_left[3] = {-1, -1, -1};
    int fade_frames = 3;
    std::vector<std::string> streams;
    // gEventCheck answers in order, then `event_idle`; load type and music
    // of the loaded event.
    std::deque<int> event;
    int event_idle = 0;
    int load_type = 0;
    int event_bgm = -1;
    int map_change = 0;
    std::vector<int> events_started;
    std::vector<int> maps_read;   // map ids the world-map scene was read from
    // Rand: scripted draws, then the real one; every bound asked.
    std::deque<int> rand_next;
    std::vector<int> rand_bounds;

    bool Logged(const std::string& s) const;
};

TownWorld& Town();

// The step of the screen running one level below the test's.
int SubStep();

class TownTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs one frame of `step` with the given keys, then the menu's 2D pass.
    template <class F>
    int Frame(F step, bool choose = false, bool cancel = false, u16 repeat = 0) {
        TownWorld& t = Town();
        t.choose = choose;
        t.cancel = cancel;
        t.repeat = t.push = repeat;
        const int r = step();
        t.choose = t.cancel = t.submenu = false;
        t.repeat = t.push = 0;
        Frames(1);
        return r;
    }
    // Frames with no key until the step answers nonzero (at most cap).
    template <class F>
    int Until(F step, int cap = 300) {
        for (int i = 0; i < cap; i++)
            if (int r = Frame(step)) return r;
        return 0;
    }
    // Frames with no key while `busy` holds (at most cap); whether it ended.
    template <class F, class B>
    bool While(F step, B busy, int cap = 300) {
        for (int i = 0; i < cap && busy(); i++) Frame(step);
        return !busy();
    }
    SlgTableSet tables;
};
