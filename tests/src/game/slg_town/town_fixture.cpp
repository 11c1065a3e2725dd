/*
 * Replaces the game's pad, sound, event, random and drawing calls with functions that answer from
 * one shared TownWorld and record what was asked of them. With the linker's --wrap naming, a call
 * to a wrapped symbol lands in its __wrap_ function, while __real_ names the game's own. A test
 * fills the world, Frame runs one step of a screen, and the wrapped calls made by that step read
 * the keys, take scripted answers or add to the logs. SetUp gives each test a fresh world and
 * zeroed shop and map records, and TearDown closes what a visit left open before the menu system
 * goes down.
 */
#include "tests/src/game/slg_town/town_fixture.h"

#include <cstdio>
#include <cstring>

#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/support/wrap_real.h"

// The wrapped functions are free functions with no fixture to reach, so they share this single
// instance. Resets assign into it, which keeps references to it valid.
TownWorld& Town() {
    static TownWorld world;
    return world;
}

int SubStep() {
    // StepValue reads the current level, so the value is taken between the two moves. The level
    // must be restored, or the next frame would run the screen at the wrong depth.
    StepLowerLevel();
    const int v = StepValue();
    StepUpperLevel();
    return v;
}

// Compares whole lines, so the text must be exactly what Fmt writes. It tells neither how often
// nor in which order calls came.
bool TownWorld::Logged(const std::string& s) const {
    for (const std::string& l : streams)
        if (l == s) return true;
    return false;
}

void TownTest::SetUp() {
    MenuTest::SetUp();
    Town() = TownWorld{};
    tables.Start(false);
    // The saved records outlive a test. Without clearing, facility flags, masks and shop stock of
    // one test would show in the next.
    std::memset(SlgSavedataGetShop(), 0, sizeof(SlgShopSaveData));
    std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
    StepInit();
}

void TownTest::TearDown() {
    // What a soft reset frees of a visit a test left open.
    SlgShop_WorkFree();
    // The work has just been freed by hand, so its reset hook is taken off and a later reset does
    // not free it again.
    ResetFuncDetach(SlgShop_WorkFree);
    ResetFuncDetach(SlgShisetsu_FreeTex);
    SlgWmapQuitDateMessage();
    tables.Stop();
    Town() = TownWorld{};
    MenuTest::TearDown();
}

namespace {

std::string Fmt(const char* what, int ch, double a) {
    char b[64];
    // %g drops trailing zeros: 0.5 seconds becomes "0.5", 1.0 becomes "1" and stream 1376 stays
    // "1376". Expected log lines must be written that way.
    std::snprintf(b, sizeof b, "%s %d %g", what, ch, a);
    return b;
}

bool Channel(int ch) { return ch >= 0 && ch < 3; }

void Stop(int ch) {
    TownWorld& t = Town();
    // Starts the countdown only on a channel that plays and is not stopping yet (-1), so a second
    // fade or pause does not prolong the first.
    if (Channel(ch) && t.playing[ch] && t.fade_left[ch] < 0) t.fade_left[ch] = t.fade_frames;
}

}  // namespace

extern "C" {

int __real__Z4Randi(int);
int __wrap__Z4Randi(int max) {
    TownWorld& t = Town();
    // The bound is recorded for scripted and real draws alike.
    t.rand_bounds.push_back(max);
    if (t.rand_next.empty()) return __real__Z4Randi(max);
    const int v = t.rand_next.front();
    t.rand_next.pop_front();
    // Keeps a scripted draw below the bound: 12 with a bound of 10 gives 9. With a bound of zero
    // or less the value passes unchanged.
    return max > 0 && v >= max ? max - 1 : v;
}
TEST_WRAP_REAL(__real__Z4Randi);

u16 __real__Z10gPadRepeati(int);
u16 __wrap__Z10gPadRepeati(int) { return Town().repeat; }
TEST_WRAP_REAL(__real__Z10gPadRepeati);
u16 __real__Z8gPadPushi(int);
u16 __wrap__Z8gPadPushi(int) { return Town().push; }
TEST_WRAP_REAL(__real__Z8gPadPushi);
int __real__Z9gPadPushFii(int, int);
int __wrap__Z9gPadPushFii(int, int func) {
    return func == 0 ? Town().choose : func == 1 ? Town().cancel : func == 12 ? Town().submenu : 0;
}
TEST_WRAP_REAL(__real__Z9gPadPushFii);

float __real__Z10gGetRealDTv();
// A fixed frame time keeps timed waits independent of the speed of the machine running the tests.
float __wrap__Z10gGetRealDTv() { return Town().real_dt; }
TEST_WRAP_REAL(__real__Z10gGetRealDTv);

void __real__Z12gSoundSECalli(int);
void __wrap__Z12gSoundSECalli(int no) { Town().se.push_back(no); }
TEST_WRAP_REAL(__real__Z12gSoundSECalli);

void __real__Z16gSoundStreamPlayii(int, int);
void __wrap__Z16gSoundStreamPlayii(int ch, int str_no) {
    TownWorld& t = Town();
    t.streams.push_back(Fmt("play", ch, str_no));
    if (!Channel(ch)) return;
    t.playing[ch] = str_no;
    // A new play cancels a pending stop, otherwise the old countdown would end the new stream.
    t.fade_left[ch] = -1;
}
TEST_WRAP_REAL(__real__Z16gSoundStreamPlayii);
void __real__Z23gSoundStreamFadeoutTimeif(int, float);
void __wrap__Z23gSoundStreamFadeoutTimeif(int ch, float sec) {
    Town().streams.push_back(Fmt("fade", ch, sec));
    Stop(ch);
}
TEST_WRAP_REAL(__real__Z23gSoundStreamFadeoutTimeif);
void __real__Z21gSoundStreamPauseTimeiif(int, int, float);
void __wrap__Z21gSoundStreamPauseTimeiif(int ch, int sw, float sec) {
    Town().streams.push_back(Fmt(sw ? "pause" : "resume", ch, sec));
    // A pause runs the same countdown as a fade. A resume is only logged and leaves the channel as
    // it is, so tests look for it in the log.
    if (sw) Stop(ch);
}
TEST_WRAP_REAL(__real__Z21gSoundStreamPauseTimeiif);
int __real__Z21gSoundStreamIsPlayingi(int);
int __wrap__Z21gSoundStreamIsPlayingi(int ch) {
    TownWorld& t = Town();
    if (!Channel(ch) || !t.playing[ch]) return 0;
    // With fade_frames at 3, the three reads after a stop answer 1 while the counter goes 3, 2, 1,
    // 0. The fourth finds 0, clears the channel and answers 0. The count moves by reads, not by
    // frames.
    if (t.fade_left[ch] == 0) {
        t.playing[ch] = 0;
        t.fade_left[ch] = -1;
        return 0;
    }
    if (t.fade_left[ch] > 0) t.fade_left[ch]--;
    return 1;
}
TEST_WRAP_REAL(__real__Z21gSoundStreamIsPlayingi);
int __real__Z24gSoundStreamGetPlayStrNoi(int);
int __wrap__Z24gSoundStreamGetPlayStrNoi(int ch) { return Channel(ch) ? Town().playing[ch] : 0; }
TEST_WRAP_REAL(__real__Z24gSoundStreamGetPlayStrNoi);

int __real__Z11gEventChecki(int);
int __wrap__Z11gEventChecki(int) {
    TownWorld& t = Town();
    if (t.event.empty()) return t.event_idle;
    const int v = t.event.front();
    t.event.pop_front();
    return v;
}
TEST_WRAP_REAL(__real__Z11gEventChecki);
int __real__Z22gEventGetLoadEventTypev();
int __wrap__Z22gEventGetLoadEventTypev() { return Town().load_type; }
TEST_WRAP_REAL(__real__Z22gEventGetLoadEventTypev);
int __real__Z17gEventGetEventBGMi(int);
int __wrap__Z17gEventGetEventBGMi(int) { return Town().event_bgm; }
TEST_WRAP_REAL(__real__Z17gEventGetEventBGMi);
int __real__Z22gEventIsWorldMapChangev();
int __wrap__Z22gEventIsWorldMapChangev() { return Town().map_change; }
TEST_WRAP_REAL(__real__Z22gEventIsWorldMapChangev);
void __real__Z17gEventLoadEventIDi(int);
void __wrap__Z17gEventLoadEventIDi(int id) { Town().events_started.push_back(id); }
TEST_WRAP_REAL(__real__Z17gEventLoadEventIDi);
int __real__Z22gMapSceneReadFromMapIDi(int);
int __wrap__Z22gMapSceneReadFromMapIDi(int map_id) {
    Town().maps_read.push_back(map_id);
    // A fixed handle, whatever the map id, so a test can tell a reloaded map from the handle it
    // set itself.
    return 7;
}
TEST_WRAP_REAL(__real__Z22gMapSceneReadFromMapIDi);
void __real__Z22gMapSceneSetUpdateFlagii(int, int);
void __wrap__Z22gMapSceneSetUpdateFlagii(int, int) {}
TEST_WRAP_REAL(__real__Z22gMapSceneSetUpdateFlagii);
void __real__Z12gDraw3DStartv();
void __wrap__Z12gDraw3DStartv() {}
TEST_WRAP_REAL(__real__Z12gDraw3DStartv);
short __real__Z21SlgCamera_SetViewModes(short);
short __wrap__Z21SlgCamera_SetViewModes(short mode) { return mode; }
TEST_WRAP_REAL(__real__Z21SlgCamera_SetViewModes);
void __real__Z20zuGraphicFadeoutTimefiiii(float, int, int, int, int);
void __wrap__Z20zuGraphicFadeoutTimefiiii(float sec, int, int, int, int) { Town().streams.push_back(Fmt("screen", 0, sec)); }
TEST_WRAP_REAL(__real__Z20zuGraphicFadeoutTimefiiii);
int __real__Z21zuGraphicIsFadeoutEndv();
// The fade is over at the first check, so the log entry is the only trace of it.
int __wrap__Z21zuGraphicIsFadeoutEndv() { return 1; }
TEST_WRAP_REAL(__real__Z21zuGraphicIsFadeoutEndv);
int __real__Z14gDataIsLoadingv();
int __wrap__Z14gDataIsLoadingv() { return 0; }
TEST_WRAP_REAL(__real__Z14gDataIsLoadingv);
}
