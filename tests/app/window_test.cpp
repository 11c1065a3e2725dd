// game --window: live input as pad-script events, the recording that replays
// them, the default key map, and the window itself where a display exists.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/app_window.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"
#include "platform/pad/libpad.h"

namespace {

bool held_in(const char* key, void* data) { return static_cast<std::set<std::string>*>(data)->count(key) != 0; }

AppPadState keys(std::set<std::string> down) { return AppPadFromKeys(held_in, &down); }

TEST(AppWindowInput, DefaultKeysGiveButtonsAndFullStickPushes) {
    EXPECT_EQ(keys({}), AppPadState{});
    AppPadState s = keys({"Z", "Return", "Up", "1"});
    EXPECT_EQ(s.buttons, PAD_CROSS | PAD_START | PAD_UP | PAD_L2);
    s = keys({"J", "K", "T"});
    EXPECT_EQ(s.lx, 0);
    EXPECT_EQ(s.ly, 255);
    EXPECT_EQ(s.rx, 128);
    EXPECT_EQ(s.ry, 0);
    s = keys({"J", "L"});   // opposite keys cancel
    EXPECT_EQ(s.lx, 128);
    // Every binding names a button or stick direction the script knows.
    for (const AppKeyBinding& k : AppDefaultKeyMap()) {
        AppPadState one = keys({k.key});
        EXPECT_FALSE(one == AppPadState{}) << k.key << " -> " << k.action;
    }
}

// A sequence of states becomes events, their text, and the same events again.
TEST(AppWindowInput, RecordedEventsSurviveTheScriptText) {
    std::vector<AppPadState> states(4);
    states[1].buttons = PAD_CROSS | PAD_L1;
    states[2].buttons = PAD_L1 | PAD_R3 | PAD_LEFT;
    states[2].lx = 0;
    states[2].ry = 255;
    PadScript rec = AppLivePadScript();
    for (size_t i = 1; i < states.size(); i++) AppPadDiff(states[i - 1], states[i], static_cast<uint32_t>(10 * i), rec.events);
    ASSERT_EQ(rec.events.size(), 1u + 1 + 4 + 3);   // plug; hold; release, hold, sticks; release, sticks

    PadScript back;
    std::string error;
    ASSERT_TRUE(PadScriptParse(AppPadScriptText(rec), back, error)) << error << "\n" << AppPadScriptText(rec);
    ASSERT_EQ(back.events.size(), rec.events.size());
    for (size_t i = 0; i < rec.events.size(); i++) {
        const PadScriptEvent &a = rec.events[i], &b = back.events[i];
        EXPECT_EQ(a.vblank, b.vblank) << i;
        EXPECT_EQ(a.op, b.op) << i;
        EXPECT_EQ(a.buttons, b.buttons) << i;
        if (a.op == PAD_OP_PLUG) {
            EXPECT_EQ(a.kind, b.kind);
        }
        if (a.op == PAD_OP_LSTICK || a.op == PAD_OP_RSTICK) {
            EXPECT_EQ(a.x, b.x) << i;
            EXPECT_EQ(a.y, b.y) << i;
        }
    }
}

// What the controller reports at each blank, with `live` events appended as
// the window appends them (at a blank, stamped for the next one) or with the
// recording installed before the run.
std::vector<std::string> play(const std::vector<std::pair<int, AppPadState>>& live, const PadScript* replay,
                              PadScript* recording) {
    PadHostReset();
    scePadInit(0);
    uint32_t origin = EeVblankCount();
    PadHostSetScript(replay ? *replay : AppLivePadScript(), origin);
    static unsigned char dma[256];
    scePadPortOpen(0, 0, dma);
    if (recording) *recording = AppLivePadScript();
    std::vector<std::string> reads;
    AppPadState applied;
    size_t next = 0;
    for (int blank = 0; blank < 40; blank++) {
        sceGsSyncV(0);
        int at = static_cast<int>(EeVblankCount() - origin);
        if (!replay && next < live.size() && live[next].first == at) {
            std::vector<PadScriptEvent> evs;
            AppPadDiff(applied, live[next].second, static_cast<uint32_t>(at + 1), evs);
            for (const PadScriptEvent& ev : evs) {
                EXPECT_TRUE(PadHostAppendEvent(ev));
                recording->events.push_back(ev);
            }
            applied = live[next++].second;
        }
        unsigned char data[32] = {};
        int n = scePadRead(0, 0, data);
        reads.push_back(std::to_string(at) + ":" + std::to_string(n) + ":" + std::to_string(data[2]) + "," +
                        std::to_string(data[3]));
    }
    PadHostReset();
    return reads;
}

TEST(AppWindowInput, LivePlayAndItsRecordingReadTheSame) {
    AppPadState cross, left;
    cross.buttons = PAD_CROSS;
    left.buttons = PAD_LEFT | PAD_CROSS;
    std::vector<std::pair<int, AppPadState>> live = {{5, cross}, {9, left}, {12, AppPadState{}}};
    PadScript recording;
    std::vector<std::string> played = play(live, nullptr, &recording);
    PadScript replay;
    std::string error;
    ASSERT_TRUE(PadScriptParse(AppPadScriptText(recording), replay, error)) << error;
    EXPECT_EQ(play({}, &replay, nullptr), played);
    // The input did reach the controller.
    EXPECT_NE(played[7], played[3]);

    // Events that would go back in time are refused.
    PadHostReset();
    PadHostSetScript(AppLivePadScript(), 0);
    PadScriptEvent ev{};
    ev.vblank = 5;
    ev.op = PAD_OP_UNPLUG;
    EXPECT_TRUE(PadHostAppendEvent(ev));
    ev.vblank = 4;
    EXPECT_FALSE(PadHostAppendEvent(ev));
    ev.vblank = 6;
    ev.port = 2;
    EXPECT_FALSE(PadHostAppendEvent(ev));
    PadHostReset();
}

// Without a display the window is refused with a reason, whatever the build.
TEST(AppWindowDisplay, NoDisplayIsAClearFailure) {
    std::string saved_x = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string saved_w = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    if (getenv("SDL_VIDEODRIVER") && *getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "SDL_VIDEODRIVER names a driver";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // An empty driver name asks for none: still no display.
    setenv("SDL_VIDEODRIVER", "", 1);
    std::string error;
    AppWindow* w = AppWindowOpen("test", true, error);
    unsetenv("SDL_VIDEODRIVER");
    if (!saved_x.empty()) setenv("DISPLAY", saved_x.c_str(), 1);
    if (!saved_w.empty()) setenv("WAYLAND_DISPLAY", saved_w.c_str(), 1);
    EXPECT_EQ(w, nullptr);
    AppWindowClose(w);
#if ENGINE_HAVE_SDL2
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
#else
    EXPECT_NE(error.find("no window support"), std::string::npos) << error;
#endif
}

TEST(AppWindowDisplay, ADisplayThatDoesNotAnswerIsNamed) {
#if !ENGINE_HAVE_SDL2
    GTEST_SKIP() << "SKIPPED: this build has no window support (SDL2 not found)";
#else
    if (!getenv("ENGINE_WINDOW_TEST")) GTEST_SKIP() << "runs as test_app_window, under xvfb-run";
    std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", ":987", 1);
    setenv("SDL_VIDEODRIVER", "", 1);
    std::string error;
    AppWindow* w = AppWindowOpen("test", true, error);
    setenv("DISPLAY", saved.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(w, nullptr);
    AppWindowClose(w);
    EXPECT_NE(error.find("DISPLAY=:987"), std::string::npos) << error;
#endif
}

TEST(AppWindowDisplay, ShowsThePictureScaledWithItsShapeKept) {
#if !ENGINE_HAVE_SDL2
    GTEST_SKIP() << "SKIPPED: this build has no window support (SDL2 not found)";
#else
    // Opened only in the run ctest makes under Xvfb (ENGINE_WINDOW_TEST=1),
    // whose leak checking allows for the window system's libraries.
    if (!getenv("ENGINE_WINDOW_TEST") || (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))) {
        std::printf("SKIPPED: the window test runs as test_app_window, under xvfb-run\n");
        GTEST_SKIP() << "no display for this run";
    }
    std::string error;
    AppWindow* w = AppWindowOpen("test", true, error);
    ASSERT_NE(w, nullptr) << error;
    // Left half red, right half blue, in a 640 x 448 picture.
    GsPicture p;
    p.width = 640;
    p.height = 448;
    p.rgba.resize(640 * 448 * 4);
    for (uint32_t i = 0; i < 640 * 448; i++) {
        bool left = i % 640 < 320;
        p.rgba[i * 4 + 0] = left ? 255 : 0;
        p.rgba[i * 4 + 2] = left ? 0 : 255;
        p.rgba[i * 4 + 3] = 0;   // alpha is not a mask
    }
    EXPECT_TRUE(AppWindowPump(w));
    AppWindowShow(w, p);
    // 960 x 720 is 4:3 itself: the picture fills it.
    EXPECT_EQ(AppWindowReadPixel(w, 10, 360), 0xff0000);
    EXPECT_EQ(AppWindowReadPixel(w, 950, 10), 0x0000ff);
    EXPECT_EQ(AppWindowInput(w), AppPadState{});
    AppWindowClose(w);
#endif
}

}  // namespace
