#include "tests/src/game/slg_wmap/wmap_input.h"

// A single object serves all tests linked with it, so answers and recordings stay until they are
// reset.
WmapInput wmap_in;

extern "C" {
u16 __wrap__Z10gPadRepeati(int) { return wmap_in.repeat; }
u16 __wrap__Z9gPadPressi(int) { return wmap_in.press; }
u16 __wrap__Z8gPadPushi(int) { return wmap_in.push; }
int __wrap__Z9gPadPushFii(int, int func) { return func == 0 ? wmap_in.choose : func == 1 ? wmap_in.cancel : 0; }
float __wrap__Z13gPadLStickDiri(int) { return wmap_in.dir; }
float __wrap__Z15gPadLStickPoweri(int) { return wmap_in.power; }
int __wrap__Z11gEventChecki(int run) {
    // The hook runs before the scene is read, so it can change the answer of this very call. It is
    // also told of calls with run at 0, which return 0 whatever the scene is.
    if (wmap_in.on_event) wmap_in.on_event(run);
    return run ? wmap_in.scene : 0;
}
void __wrap__Z12gSoundSECalli(int no) { wmap_in.sounds.push_back(no); }
void __wrap__Z16gSoundStreamPlayii(int ch, int str_no) {
    if (ch != 1) return;
    wmap_in.streams.push_back(str_no);
    wmap_in.stream_now = str_no;
}
void __wrap__Z23gSoundStreamFadeoutTimeif(int ch, float) {
    // The fade time is ignored: the tune counts as gone at once.
    if (ch == 1) wmap_in.stream_now = -1;
}
int __wrap__Z21gSoundStreamIsPlayingi(int) { return wmap_in.stream_playing; }
int __wrap__Z24gSoundStreamGetPlayStrNoi(int ch) { return ch == 1 ? wmap_in.stream_now : -1; }
int __wrap__Z22gMapSceneReadFromMapIDi(int map_id) {
    wmap_in.scenes_read.push_back(map_id);
    return 0;
}
void __wrap__Z15gMapSceneDeletei(int handle) { wmap_in.scenes_deleted.push_back(handle); }
void __wrap__Z15gMapSceneUpdatev() {}
void __wrap__Z22gMapSceneSetUpdateFlagii(int, int) {}
int __wrap__Z20zuGraphicIsFadeinEndv() { return wmap_in.fade_end; }
int __wrap__Z21zuGraphicIsFadeoutEndv() { return wmap_in.fade_end; }
int __wrap__Z9gDataLoadiij(int, int, unsigned file) {
    wmap_in.files_loaded.push_back(file);
    return 1;
}
int __wrap__Z14gDataIsLoadingv() { return wmap_in.loading; }
// The battle camera needs a scene: the map's tests only see the mode asked.
void __wrap__Z14SlgCamera_Initv() {}
void __wrap__Z14SlgCamera_Quitv() {}
void __wrap__Z20SlgCamera_LockSwitchi(int) {}
void __wrap__Z21SlgCamera_SetUserModei(int) {}
// This and SlgCamera_SetCameraMode write the same field, so a test sees whichever mode was set
// last.
short __wrap__Z21SlgCamera_SetViewModes(short mode) {
    wmap_in.camera_mode = mode;
    return mode;
}
void __wrap__Z23SlgCamera_SetCameraModeif(int mode, float) { wmap_in.camera_mode = mode; }
void __wrap__Z29SlgCamera_SetCameraMarginModei(int) {}
void __wrap__Z36SlgCamera_SetTranslationOffsetbyTimePK6zuFVecf(const void*, float) {}
int __wrap__Z9gDataFreej(unsigned file) {
    wmap_in.files_freed.push_back(file);
    return 1;
}
int __wrap__Z21SlgMcStepSaveLoadMainiii(int mode, int, int) {
    wmap_in.mc_modes.push_back(mode);
    return wmap_in.mc_result;
}
}
