/*
 * Serves button, stick and remappable function queries for pad 0 on top of the zuPad calls; nearly
 * all queries for another pad number return zero. gPadInit sets the defaults, and gPadCheck then
 * polls the pad and turns the held direction buttons into a stick-like angle and power. The mix
 * mode decides whether button queries include the stick and whether left stick queries fall back
 * to the direction pad. Function queries look up a button mask in key_config and pass through the
 * same button queries.
 */
#include "src/game/sys/g_pad.h"

#include <algorithm>
#include <bit>

#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad_act.h"
#include "src/sys/s_pad.h"

namespace {

constexpr u16 BUTTON_UP = 0x1000;
constexpr u16 BUTTON_RIGHT = 0x2000;
constexpr u16 BUTTON_DOWN = 0x4000;
constexpr u16 BUTTON_LEFT = 0x8000;
constexpr int MIX_BUTTONS = 1;   // button queries see the left stick as direction buttons
constexpr int MIX_STICK = 2;     // stick queries fall back to the direction pad

struct Work {
    // Keeps its last angle after release, so it only means something while d_power is 1.
    float d_dir[1];     // direction-pad angle of pad 0, as the stick angle
    float d_power[1];   // 1 while a direction is held
    short delay_1st;
    short delay_2nd;
    char mode[1];
};

Work d;
u16 key_config[G_PAD_KEY_CONFIG_MAX];

// Default button mask for each function number. Masks may repeat: functions 0 and 3 both use 0x40.
const u16 key_config_usa[G_PAD_KEY_CONFIG_MAX] = {0x40, 0x10, 0x800, 0x40, 0x80, 0x20, 0x80, 0x4,  0x10,
                                                  0x8,  0x20, 0x80,  0x20, 0x8,  0x4,  0x100, 0x800};

// Given as bit patterns to fix the exact floats, each one step below the float nearest to the true
// value.
const float PI_2 = std::bit_cast<float>(0x3FC90FDAu);
const float PI_4 = std::bit_cast<float>(0x3F490FDAu);
const float PI_1 = std::bit_cast<float>(0x40490FDAu);
const float PI_3_4 = std::bit_cast<float>(0x4016CBE3u);

// Angle by direction nibble: bit 0 up, 1 right, 2 down, 3 left.
const float pad_dir[16] = {0.0f, 0.0f,    PI_2, PI_4, PI_1,    0.0f, PI_3_4, 0.0f,
                           -PI_2, -PI_4, 0.0f, 0.0f, -PI_3_4, 0.0f, 0.0f,   0.0f};

bool mixed() { return d.mode[0] & MIX_BUTTONS; }
bool stick_falls_back() { return d.mode[0] & MIX_STICK; }

}  // namespace

void gPadInit() {
    PadInit();
    gPadInitKeyConfig();
    gPadActInit();
    d.delay_2nd = 4;
    // Starts with the stick mixed into button queries and no direction-pad fallback for stick
    // queries.
    d.mode[0] = MIX_BUTTONS;
    d.delay_1st = 10;
    d.d_dir[0] = d.d_power[0] = 0.0f;
}

void gPadCheck() {
    zuPadRepeatDelay(d.delay_1st, d.delay_2nd);
    zuPadSetIPF(gGetDF());
    gPadActUpdate();
    zuPadCheck();
    // Read after zuPadCheck so it reflects this poll. Right and down give 0x6000, nibble 6, angle
    // 3/4 pi; opposite or triple directions give angle 0 with power still 1.
    int nibble = (zuPadPurePress(0) & 0xF000) >> 12;
    if (nibble) {
        d.d_power[0] = 1.0f;
        d.d_dir[0] = pad_dir[nibble];
    } else {
        d.d_power[0] = 0.0f;
    }
}

void gPadDirMixMode(int pad_no, int mode) {
    if (pad_no != 0) return;
    // The mode is a bit set: 0 turns both mixes off and 3 turns both on. Values outside 0 to 3
    // become MIX_BUTTONS.
    d.mode[0] = static_cast<char>(mode >= 0 && mode <= 3 ? mode : MIX_BUTTONS);
}

void gPadRepeatDelay(int delay_1st, int delay_2nd) {
    // Takes effect at the next gPadCheck, which passes both delays on.
    d.delay_1st = static_cast<short>(delay_1st);
    d.delay_2nd = static_cast<short>(delay_2nd);
}

u16 gPadPush(int pad_no) { return pad_no != 0 ? 0 : mixed() ? zuPadPush(0) : zuPadPurePush(0); }
u16 gPadPress(int pad_no) { return pad_no != 0 ? 0 : mixed() ? zuPadPress(0) : zuPadPurePress(0); }
u16 gPadRelease(int pad_no) { return pad_no != 0 ? 0 : mixed() ? zuPadRelease(0) : zuPadPureRelease(0); }
u16 gPadRepeat(int pad_no) { return pad_no != 0 ? 0 : mixed() ? zuPadRepeat(0) : zuPadPureRepeat(0); }
u16 gPadPurePush(int pad_no) { return pad_no != 0 ? 0 : zuPadPurePush(0); }
u16 gPadPurePress(int pad_no) { return pad_no != 0 ? 0 : zuPadPurePress(0); }
u16 gPadPureRepeat(int pad_no) { return pad_no != 0 ? 0 : zuPadPureRepeat(0); }

// Returns the largest value among the buttons in the mask: 0x50 compares entries 4 and 6. An empty
// mask gives 0.
float gPadPower(int pad_no, u16 button) {
    if (pad_no != 0) return 0.0f;
    const u16* power = mixed() ? zuPadPower(0) : zuPadPurePower(0);
    u16 longest = 0;
    for (int bit = 0; bit < 16; bit++)
        if (button & (1 << bit)) longest = std::max(longest, power[bit]);
    return static_cast<float>(longest);
}

float gPadLStickX(int pad_no) {
    if (pad_no != 0) return 0.0f;
    float x = zuPadLStickX(0);
    // The pad is consulted only when the stick reads exactly 0, so any stick deflection wins.
    // Right beats left if both are held.
    if (x == 0.0f && stick_falls_back()) {
        u16 b = zuPadPurePress(0);
        if (b & BUTTON_RIGHT) return 1.0f;
        if (b & BUTTON_LEFT) return -1.0f;
    }
    return x;
}

float gPadLStickY(int pad_no) {
    if (pad_no != 0) return 0.0f;
    float y = zuPadLStickY(0);
    if (y == 0.0f && stick_falls_back()) {
        u16 b = zuPadPurePress(0);
        // Down is positive, and it wins over up.
        if (b & BUTTON_DOWN) return 1.0f;
        if (b & BUTTON_UP) return -1.0f;
    }
    return y;
}

float gPadLStickPower(int pad_no) {
    if (pad_no != 0) return 0.0f;
    float p = zuPadLStickPower(0);
    return p == 0.0f && stick_falls_back() ? d.d_power[0] : p;
}

float gPadLStickDir(int pad_no) {
    if (pad_no != 0) return 0.0f;
    // The power test keeps a stale d_dir from being returned once the direction buttons are
    // released.
    if (zuPadLStickPower(0) == 0.0f && stick_falls_back() && d.d_power[0] > 0.5f) return d.d_dir[0];
    return zuPadLStickDir(0);
}

float gPadRStickX(int pad_no) { return pad_no != 0 ? 0.0f : zuPadRStickX(0); }
float gPadRStickY(int pad_no) { return pad_no != 0 ? 0.0f : zuPadRStickY(0); }
float gPadRStickPower(int pad_no) { return pad_no != 0 ? 0.0f : zuPadRStickPower(0); }
float gPadRStickDir(int pad_no) { return pad_no != 0 ? 0.0f : zuPadRStickDir(0); }

int gPadIsAnalog(int pad_no) { return zuPadIsAnalog(pad_no); }

void gPadInitKeyConfig() {
    for (int i = 0; i < G_PAD_KEY_CONFIG_MAX; i++) gPadSetKeyConfig(i, key_config_usa[i]);
}

u16 gPadGetKeyConfig(int func_no) {
    // An unknown function gets an empty mask, so the queries built on it report nothing pressed.
    return func_no >= 0 && func_no < G_PAD_KEY_CONFIG_MAX ? key_config[func_no] : 0;
}

void gPadSetKeyConfig(int func_no, u16 button) {
    if (func_no >= 0 && func_no < G_PAD_KEY_CONFIG_MAX) key_config[func_no] = button;
}

// True when any button of the function's mask matches, under the current mix mode.
int gPadPushF(int pad_no, int func_no) { return (gPadPush(pad_no) & gPadGetKeyConfig(func_no)) != 0; }
int gPadPressF(int pad_no, int func_no) { return (gPadPress(pad_no) & gPadGetKeyConfig(func_no)) != 0; }
int gPadReleaseF(int pad_no, int func_no) { return (gPadRelease(pad_no) & gPadGetKeyConfig(func_no)) != 0; }
int gPadRepeatF(int pad_no, int func_no) { return (gPadRepeat(pad_no) & gPadGetKeyConfig(func_no)) != 0; }
float gPadPowerF(int pad_no, int func_no) { return gPadPower(pad_no, gPadGetKeyConfig(func_no)); }

void gPadSetDebugPad(int) {}
int gPadGetDebugPad() { return 0; }
