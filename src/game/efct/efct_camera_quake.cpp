/*
 * Stores quake settings in the effect camera's work and passes the vertical ones on to the pad.
 * The vertical and horizontal setters share set_quake, which reaches the right fields through a
 * Direction table; a positive time fills a glide key, any other writes the values at once. While
 * the camera lock flag is set, the public setters and EfctCameraQuakeReset do nothing, but
 * EfctCameraQuakeResetMain does not look at the lock.
 */
#include "src/game/efct/efct_camera_quake.h"

#include "src/game/efct/efct_act.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_bezier.h"

namespace {

constexpr float VERTICAL_RATE_DEFAULT = 1.1999999f;
constexpr float HORIZONTAL_RATE_DEFAULT = 1.0999999f;
// Applied to the amplitude before it is stored: an amplitude of 2 is kept as 1.0 vertically and
// 0.5 horizontally.
constexpr float VERTICAL_AMP_SCALE = 0.5f;
constexpr float HORIZONTAL_AMP_SCALE = 0.25f;
// 1 / 2 pi: angular frequency to vibrations per second.
constexpr float INV_TWO_PI = 0.15915494f;

bool locked() { return EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA_LOCK) != 0; }

// One direction's fields.
struct Direction {
    // Pointers to members, so that one routine serves both directions; the two tables below must
    // name matching fields in the same order.
    float EfctBasicCameraWork::*amp;
    float EfctBasicCameraWork::*freq;
    float EfctBasicCameraWork::*time;
    float EfctBasicCameraWork::*maxTime;
    float EfctBasicCameraWork::*rate;
    gKeyControl* EfctBasicCameraWork::*key;
    u8 onBit;
    u8 keyBit;
    float ampScale;
};

const Direction VERTICAL = {&EfctBasicCameraWork::quakeAmpVertical,     &EfctBasicCameraWork::quakeFreqVertical,
                            &EfctBasicCameraWork::quakeTimeVertical,    &EfctBasicCameraWork::quakeMaxTimeVertical,
                            &EfctBasicCameraWork::quakeAmpVerticalRate, &EfctBasicCameraWork::verticalQuakeKey,
                            EFCT_QUAKE_VERTICAL,                        EFCT_QUAKE_VERTICAL_KEY,
                            VERTICAL_AMP_SCALE};
const Direction HORIZONTAL = {&EfctBasicCameraWork::quakeAmpHorizontal,     &EfctBasicCameraWork::quakeFreqHorizontal,
                              &EfctBasicCameraWork::quakeTimeHorizontal,    &EfctBasicCameraWork::quakeMaxTimeHorizontal,
                              &EfctBasicCameraWork::quakeAmpHorizontalRate, &EfctBasicCameraWork::horizontalQuakeKey,
                              EFCT_QUAKE_HORIZONTAL,                        EFCT_QUAKE_HORIZONTAL_KEY,
                              HORIZONTAL_AMP_SCALE};

// The caller checks the lock first. The on bit is set in both branches, even for an amplitude of
// 0.
void set_quake(const Direction& d, float amp, float freq, float time) {
    EfctBasicCameraWork* w = EfctBasicCameraGetWork();
    if (time > 0.0f) {
        w->quakeModeFlg |= d.onBit | d.keyBit;
        // The glide starts from the stored values, so a new quake takes over from the last one
        // without a jump. The amp and freq fields themselves are not written in this branch.
        const float from[2] = {w->*d.amp, w->*d.freq};
        const float to[2] = {amp * d.ampScale, freq};
        gKeyControlSetGlide(w->*d.key, from, to, 2, time, G_TAN_SMOOTH, G_TAN_SMOOTH, G_TAN_SMOOTH, G_TAN_SMOOTH);
        w->*d.time = 0.0f;
        w->*d.maxTime = time;
    } else {
        w->*d.time = 0.0f;
        w->*d.freq = freq;
        // Dropping the key bit ends an earlier glide's hold on this direction; the cast is needed
        // because the expression is computed as int. maxTime keeps its old value.
        w->quakeModeFlg = static_cast<u8>((w->quakeModeFlg & ~d.keyBit) | d.onBit);
        w->*d.amp = amp * d.ampScale;
    }
}

}  // namespace

void EfctCameraQuakeSetVerticalQuake(float amp, float freq, float time) {
    if (locked()) return;
    set_quake(VERTICAL, amp, freq, time);
    // The pad gets the unscaled amplitude and the frequency in vibrations per second: 31.4 radians
    // per second become about 5. The horizontal setters do not drive the pad.
    EfctPadActuatorSet(amp, freq * INV_TWO_PI, time);
}

void EfctCameraQuakeSetVerticalQuakeAmp(float amp, float time) {
    if (locked()) return;
    // Passing the stored frequency back in is what keeps it unchanged.
    set_quake(VERTICAL, amp, EfctBasicCameraGetWork()->quakeFreqVertical, time);
    EfctPadActuatorSetAmp(amp, time);
}

void EfctCameraQuakeSetHorizontalQuake(float amp, float freq, float time) {
    if (locked()) return;
    set_quake(HORIZONTAL, amp, freq, time);
}

void EfctCameraQuakeSetHorizontalQuakeAmp(float amp, float time) {
    if (locked()) return;
    set_quake(HORIZONTAL, amp, EfctBasicCameraGetWork()->quakeFreqHorizontal, time);
}

void EfctCameraQuakeSetVerticalRate(float rate) {
    if (!locked()) EfctBasicCameraGetWork()->quakeAmpVerticalRate = rate;
}

void EfctCameraQuakeSetHorizontalRate(float rate) {
    if (!locked()) EfctBasicCameraGetWork()->quakeAmpHorizontalRate = rate;
}

// Takes the work as an argument and accepts null.
void EfctCameraQuakeResetMain(EfctBasicCameraWork* w) {
    if (!w) return;
    w->quakeAmpVerticalRate = VERTICAL_RATE_DEFAULT;
    w->quakeAmpHorizontalRate = HORIZONTAL_RATE_DEFAULT;
    // Clears the low four mode bits and leaves the upper four as they were.
    w->quakeModeFlg &= 0xF0;
    w->quakeAmpVertical = w->quakeFreqVertical = w->quakeTimeVertical = 0.0f;
    w->quakeAmpHorizontal = w->quakeFreqHorizontal = w->quakeTimeHorizontal = 0.0f;
    w->quakeDiff = zuFVec{};
    w->quakeLookDiff = zuFVec{};
}

void EfctCameraQuakeReset() {
    if (!locked()) EfctCameraQuakeResetMain(EfctBasicCameraGetWork());
}

// The settings only mark the quake on; no offset is computed from them.
void EfctCameraQuakeUpdate(EfctBasicCameraWork*, float) {}
