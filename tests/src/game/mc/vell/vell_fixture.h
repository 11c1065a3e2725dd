// The earlier product's card layer on host cards: card slots (a formatted
// card in slot 1, slot 2 empty), the menu system for the card screens, and a
// scripted frame loop. Pad, sounds, fades, data loads and the movie
// background are answered through the linker (wrap.txt).
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "tests/support/mc_fixture.h"
#include "tests/support/menu_harness.h"
#include "tools/lib/save_builder.h"
#include "zu/scene/zu_scene.h"

// One frame of input.
struct VellPad {
    unsigned short push = 0, repeat = 0, press = 0;
    bool decide = false, cancel = false;
};

struct VellScript {
    std::deque<VellPad> pads;          // one entry per frame; none: nothing pressed
    VellPad now;
    std::vector<int> sounds;
    std::vector<std::string> fades;    // "in 0.3", "out 0.3"
    int fade_frames = 0;               // frames until the running fade ends
    std::vector<unsigned> loads, frees;
    std::vector<unsigned> textures;    // every TexAddress asked
    std::vector<int> widths;           // message type × 1000 + id of every width asked
    int frame = 0;
};
extern VellScript vell;

class VellTest : public mctest::McTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes an earlier save into slot 1's card.
    void Put(const mk::VellSaveOptions& save, int slot = 0);
    // Runs one frame of `step` (the card library's server, the step, the
    // blank); returns the step's answer.
    template <class F>
    int Frame(F step) {
        vell.now = vell.pads.empty() ? VellPad{} : vell.pads.front();
        if (!vell.pads.empty()) vell.pads.pop_front();
        zuMcServer();
        int r = step();
        if (vell.fade_frames > 0) vell.fade_frames--;
        next_blank();
        vell.frame++;
        return r;
    }
    // Runs `step` until it answers nonzero (or `limit` frames pass); its answer.
    template <class F>
    int RunUntilDone(F step, int limit = 3000) {
        for (int i = 0; i < limit; i++)
            if (int r = Frame(step)) return r;
        ADD_FAILURE() << "the step did not end";
        return 0;
    }
    // Runs frames until `pred` (true) or `limit` frames pass (false).
    template <class F, class P>
    bool RunUntil(F step, P pred, int limit = 3000) {
        for (int i = 0; i < limit; i++) {
            Frame(step);
            if (pred()) return true;
        }
        return false;
    }
    static void Press(int frames_before, VellPad pad) {
        for (int i = 0; i < frames_before; i++) vell.pads.push_back({});
        vell.pads.push_back(pad);
    }

private:
    struct Menus : MenuTest {
        using MenuTest::SetUp;
        using MenuTest::TearDown;
        void TestBody() override {}
    } menus_;
    zuScene* scene_ = nullptr;
};

constexpr VellPad DECIDE{0, 0, 0, true, false};
constexpr VellPad CANCEL{0, 0, 0, false, true};
