#include "tests/src/game/mc/vell/vell_fixture.h"

#include <cstdio>

#include "src/game/mc/g_mc_data.h"
#include "src/game/slg/mc/g_mc_menu.h"
#include "src/sys/s_step.h"
#include "src/sys/s_tex.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

VellScript vell;

extern "C" {
// The names carry the C++ mangling, parameter types included, so a changed signature of the
// wrapped function needs a new name here; extern "C" keeps them from being mangled again.
u16 __real__Z8gPadPushi(int);
u16 __wrap__Z8gPadPushi(int) { return vell.now.push; }
int __real__Z9gPadPushFii(int, int);
int __wrap__Z9gPadPushFii(int, int f) { return f == 0 ? vell.now.decide : f == 1 ? vell.now.cancel : 0; }
u16 __real__Z10gPadRepeati(int);
u16 __wrap__Z10gPadRepeati(int) { return vell.now.repeat; }
u16 __real__Z9gPadPressi(int);
u16 __wrap__Z9gPadPressi(int) { return vell.now.press; }
void __real__Z12gSoundSECalli(int);
void __wrap__Z12gSoundSECalli(int no) { vell.sounds.push_back(no); }
float __real__Z6gGetDTv();
// A fixed step makes times exact in frames: 0.8 s is 48 frames.
float __wrap__Z6gGetDTv() { return 1.0f / 60.0f; }
int __real__Z9gDataLoadiij(int, int, u_int);
int __wrap__Z9gDataLoadiij(int, int, u_int file) {
    vell.loads.push_back(file);
    return 1;
}
int __real__Z14gDataIsLoadingv();
// Loads are finished at once, so waiting code goes on at its first poll.
int __wrap__Z14gDataIsLoadingv() { return 0; }
int __real__Z9gDataFreej(u_int);
int __wrap__Z9gDataFreej(u_int file) {
    vell.frees.push_back(file);
    return 1;
}
void __real__Z19zuGraphicFadeinTimef(float);
void __wrap__Z19zuGraphicFadeinTimef(float t) {
    char s[32];
    std::snprintf(s, sizeof(s), "in %.1f", t);
    vell.fades.push_back(s);
    // Rounded to the nearest frame: 0.3 s gives 18. The fade counts as ended only when this count
    // is exactly 0.
    vell.fade_frames = static_cast<int>(t * 60.0f + 0.5f);
}
void __real__Z20zuGraphicFadeoutTimefiiii(float, int, int, int, int);
void __wrap__Z20zuGraphicFadeoutTimefiiii(float t, int, int, int, int) {
    char s[32];
    std::snprintf(s, sizeof(s), "out %.1f", t);
    vell.fades.push_back(s);
    vell.fade_frames = static_cast<int>(t * 60.0f + 0.5f);
}
int __real__Z21zuGraphicIsFadeoutEndv();
int __wrap__Z21zuGraphicIsFadeoutEndv() { return vell.fade_frames == 0; }
int __real__Z18zuGraphicIsFadeEndv();
int __wrap__Z18zuGraphicIsFadeEndv() { return vell.fade_frames == 0; }
TexHeader* __real__Z10TexAddressj(u_int);
TexHeader* __wrap__Z10TexAddressj(u_int no) {
    vell.textures.push_back(no);
    return __real__Z10TexAddressj(no);
}
int __real__Z16gMessageGetWidthiiii(int, int, int, int);
int __wrap__Z16gMessageGetWidthiiii(int type, int font, int id, int line) {
    // Type and id share one number, so type 9 with id 4 is logged as 9004; ids must stay below
    // 1000 to be told apart.
    vell.widths.push_back(type * 1000 + id);
    return __real__Z16gMessageGetWidthiiii(type, font, id, line);
}
void __real__ZN3GMc4Menu7MovieBGC1Eb(GMc::Menu::MovieBG*, bool);
// Only these fields are set, with no movie opened, which is why the destructor below has nothing
// to release.
void __wrap__ZN3GMc4Menu7MovieBGC1Eb(GMc::Menu::MovieBG* self, bool) {
    self->p_movie = nullptr;
    self->file_id = 0;
}
void __real__ZN3GMc4Menu7MovieBGD1Ev(GMc::Menu::MovieBG*);
void __wrap__ZN3GMc4Menu7MovieBGD1Ev(GMc::Menu::MovieBG*) {}
}
TEST_WRAP_REAL(__real__Z8gPadPushi);
TEST_WRAP_REAL(__real__Z9gPadPushFii);
TEST_WRAP_REAL(__real__Z10gPadRepeati);
TEST_WRAP_REAL(__real__Z9gPadPressi);
TEST_WRAP_REAL(__real__Z12gSoundSECalli);
TEST_WRAP_REAL(__real__Z6gGetDTv);
TEST_WRAP_REAL(__real__Z9gDataLoadiij);
TEST_WRAP_REAL(__real__Z14gDataIsLoadingv);
TEST_WRAP_REAL(__real__Z9gDataFreej);
TEST_WRAP_REAL(__real__Z19zuGraphicFadeinTimef);
TEST_WRAP_REAL(__real__Z20zuGraphicFadeoutTimefiiii);
TEST_WRAP_REAL(__real__Z21zuGraphicIsFadeoutEndv);
TEST_WRAP_REAL(__real__Z18zuGraphicIsFadeEndv);
TEST_WRAP_REAL(__real__ZN3GMc4Menu7MovieBGC1Eb);
TEST_WRAP_REAL(__real__ZN3GMc4Menu7MovieBGD1Ev);

void VellTest::SetUp() {
    menus_.SetUp();
    mctest::McTest::SetUp();
    // Clears the buttons and logs of the previous test before the steps start.
    vell = VellScript{};
    scene_ = static_cast<zuScene*>(zuCalloc(1, sizeof(zuScene)));
    zuInitSceneContext(scene_);
    scene_->width = 640;
    scene_->height = 448;
    zuSetSceneContext(scene_);
    StepInit();
}

void VellTest::TearDown() {
    GMcDataFree();
    // The context is detached first so that it does not point to the freed scene.
    zuSetSceneContext(nullptr);
    zuFree(scene_);
    mctest::McTest::TearDown();
    menus_.TearDown();
}

void VellTest::Put(const mk::VellSaveOptions& save, int slot) {
    if (slot == 1) std::filesystem::create_directory(card[1]);
    std::string error;
    // A failed assertion returns from Put only; the calling test runs on.
    ASSERT_TRUE(mk::VellSaveWriteCard(card[slot], save, error)) << error;
}
