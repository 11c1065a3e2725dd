/*
 * Stands in for the engine's sound, stream, option, flag and frame-time functions, so that a test
 * sets their answers in one global record and reads back what the engine asked for as plain
 * strings. Vibration requests are recorded too but still reach the real layer. Set-up resets the
 * record, then brings up the archive layer, the camera contexts and the effect control work in
 * that order. Tear-down releases them and compares the engine's heap block count with the one
 * taken at the start.
 */
#include "tests/src/game/efct/periphery/periphery_fixture.h"

#include <cstdio>

#include "src/game/efct/efct_control.h"
#include "src/game/g_camera.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

namespace efctperiphery {

// Global because the replacement functions below are free functions with fixed signatures and
// cannot reach the test object.
Record rec;

void PeripheryTest::SetUp() {
    rec = Record{};
    // Counted before the first initialisation, so blocks that set-up or the test allocates and
    // tear-down does not return make the final comparison fail.
    heapBlocks_ = zuMemBlockCount();
    DarInit();
    // The layer's channels from an earlier test end (their callbacks run).
    gPadActClearAll();
    // The effect camera works on the camera contexts, brought up first as at boot.
    gInitCameraContext();
    EfctControlWorkCreate();
    // Drops vibration calls recorded during set-up itself, so a test's list starts empty.
    rec.pad.clear();
}

void PeripheryTest::TearDown() {
    DarFixtureRelease(archive_);
    archive_ = nullptr;
    EfctControlWorkDestroy();
    gPadActClearAll();
    EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
}

void* PeripheryTest::AddSoundList(const mk::Bytes& list, unsigned no) {
    AddEntries({{no, list}});
    return DarDataAddress(no);
}

void PeripheryTest::AddEntries(std::vector<std::pair<unsigned, mk::Bytes>> entries) {
    // The previous archive goes first, so a second call replaces the earlier entries instead of
    // adding to them. Entries needed together must be passed in one call, and addresses taken
    // earlier must be fetched again.
    DarFixtureRelease(archive_);
    std::vector<CdDarEntry> dar;
    for (auto& [no, bytes] : entries) dar.push_back(CdDarEntry{no, 0, bytes});
    archive_ = DarFixtureAdd(dar);
}

// Moves the clock without running an update, and needs the control work that SetUp creates.
void PeripheryTest::SetTime(float t) { EfctControlWorkGetWork()->time = t; }

}  // namespace efctperiphery

using efctperiphery::rec;

namespace {

// All three values are passed whatever the format uses; printf ignores surplus arguments, so
// formats must take them in the order int, int, floating point. With %g a time of 1.0 prints as
// "1" and 0.5 as "0.5", which the expected strings rely on.
std::string text(const char* fmt, int a, int b = 0, float f = 0.0f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, static_cast<double>(f));
    return buf;
}

std::vector<gPadActPatternParts> parts(int n, const gPadActPatternParts* p) {
    return p && n > 0 ? std::vector<gPadActPatternParts>(p, p + n) : std::vector<gPadActPatternParts>{};
}

}  // namespace

extern "C" {
// The names follow the linker's --wrap scheme: a call to the mangled symbol lands in __wrap_ plus
// that symbol, and __real_ plus the symbol reaches the engine's function. The mangled part encodes
// the parameter types, so a changed signature needs new names here.
void __real__Z12gSoundSECalli(int);
void __wrap__Z12gSoundSECalli(int no) { rec.sound.push_back(text("call %d", no)); }
TEST_WRAP_REAL(__real__Z12gSoundSECalli);
void __real__Z20gSoundSEChangeVolumeii(int, int);
void __wrap__Z20gSoundSEChangeVolumeii(int no, int vol) { rec.sound.push_back(text("volume %d %d", no, vol)); }
TEST_WRAP_REAL(__real__Z20gSoundSEChangeVolumeii);
void __real__Z20gSoundStreamFadeTimeiif(int, int, float);
void __wrap__Z20gSoundStreamFadeTimeiif(int ch, int vol, float sec) {
    rec.sound.push_back(text("fade %d %d %g", ch, vol, sec));
}
TEST_WRAP_REAL(__real__Z20gSoundStreamFadeTimeiif);
int __real__Z21gSoundStreamIsPlayingi(int);
// The range test keeps the index inside the three-element array; other channels count as silent.
int __wrap__Z21gSoundStreamIsPlayingi(int ch) { return ch >= 0 && ch < 3 && rec.streamPlaying[ch]; }
TEST_WRAP_REAL(__real__Z21gSoundStreamIsPlayingi);
int __real__Z24gOptionGetSimulationModev();
int __wrap__Z24gOptionGetSimulationModev() { return rec.simulation; }
TEST_WRAP_REAL(__real__Z24gOptionGetSimulationModev);
int __real__Z24SlgMcGetVellShuVoiceTypev();
int __wrap__Z24SlgMcGetVellShuVoiceTypev() { return rec.slgVoice; }
TEST_WRAP_REAL(__real__Z24SlgMcGetVellShuVoiceTypev);
int __real__Z31GSettingGetSoundPlayerVoiceTypev();
int __wrap__Z31GSettingGetSoundPlayerVoiceTypev() { return rec.settingVoice; }
TEST_WRAP_REAL(__real__Z31GSettingGetSoundPlayerVoiceTypev);
u_char __real__Z13gFlagGetValuej(u_int);
u_char __wrap__Z13gFlagGetValuej(u_int id) {
    // Looked up with find so that reading an unset flag gives 0 without adding it to the map.
    auto it = rec.flags.find(id);
    return static_cast<u_char>(it == rec.flags.end() ? 0 : it->second);
}
TEST_WRAP_REAL(__real__Z13gFlagGetValuej);
float __real__Z6gGetDTv();
float __wrap__Z6gGetDTv() { return rec.dt; }
TEST_WRAP_REAL(__real__Z6gGetDTv);

// The vibration layer's calls are recorded and then run, so channels end,
// are replaced and call back as they do in the game.
int __real__Z29gPadActSetPatternWithCallbackiP15gPadActPattern_iPFvPvES1_(int, gPadActPattern*, int, gPadActCallback,
                                                                          void*);
int __wrap__Z29gPadActSetPatternWithCallbackiP15gPadActPattern_iPFvPvES1_(int port, gPadActPattern* p, int ch,
                                                                          gPadActCallback cb, void* data) {
    // Here and in "stop" the value field holds the port; in "count" it holds the play count and
    // the port is not recorded.
    efctperiphery::PadCall c{"set", ch, port, cb != nullptr, {}, {}};
    if (p) c.left = parts(p->l_parts_num, p->p_l_parts), c.right = parts(p->r_parts_num, p->p_r_parts);
    // Recorded before the real call, so requests made by callbacks during that call come after
    // this one in the list.
    rec.pad.push_back(c);
    return __real__Z29gPadActSetPatternWithCallbackiP15gPadActPattern_iPFvPvES1_(port, p, ch, cb, data);
}
TEST_WRAP_REAL(__real__Z29gPadActSetPatternWithCallbackiP15gPadActPattern_iPFvPvES1_);
int __real__Z17gPadActSetPatterniP15gPadActPattern_i(int, gPadActPattern*, int);
int __wrap__Z17gPadActSetPatterniP15gPadActPattern_i(int port, gPadActPattern* p, int ch) {
    // Goes through the wrapper above with no callback, so both forms leave a single "set" record.
    return __wrap__Z29gPadActSetPatternWithCallbackiP15gPadActPattern_iPFvPvES1_(port, p, ch, nullptr, nullptr);
}
TEST_WRAP_REAL(__real__Z17gPadActSetPatterniP15gPadActPattern_i);
int __real__Z19gPadActSetPlayCountiii(int, int, int);
int __wrap__Z19gPadActSetPlayCountiii(int port, int ch, int n) {
    rec.pad.push_back({"count", ch, n, false, {}, {}});
    return __real__Z19gPadActSetPlayCountiii(port, ch, n);
}
TEST_WRAP_REAL(__real__Z19gPadActSetPlayCountiii);
int __real__Z18gPadActStopChannelii(int, int);
int __wrap__Z18gPadActStopChannelii(int port, int ch) {
    rec.pad.push_back({"stop", ch, port, false, {}, {}});
    return __real__Z18gPadActStopChannelii(port, ch);
}
TEST_WRAP_REAL(__real__Z18gPadActStopChannelii);
}
