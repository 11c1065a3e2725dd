/*
 * Turns the raw state of two controllers into button, auto-repeat and stick state at each
 * zuPadCheck. A check reads the pads, picks the number of vertical blanks to advance, updates the
 * pure buttons and both sticks, and builds the mixed buttons last because they draw on the other
 * two. The getters only read back the result. PadInit comes first, since it gives the library the
 * records that zuPadCheck reads.
 */
#include "src/sys/s_pad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "zu/graph/zu_graphic.h"

namespace {

constexpr u16 BUTTON_UP = 0x1000;
constexpr u16 BUTTON_RIGHT = 0x2000;
constexpr u16 BUTTON_DOWN = 0x4000;
constexpr u16 BUTTON_LEFT = 0x8000;
constexpr u16 DIRECTION_BITS = 0xF000;
constexpr u16 POWER_MAX = 0xFFFF;
constexpr int STICK_CENTER = 128;
constexpr int STICK_DEAD_ZONE = 32;
constexpr int MAIN_MODE_ID = 7;
constexpr int MAIN_MODE_INSIST = 3;
constexpr u_int ENABLE_ID = 0x24;   // with the library's default: types 2, 4, 5 and 7

// Power = distance / 79 - 16 / 79: nothing inside the dead zone's corner,
// full power from a distance of 95.
const float POWER_SCALE = std::bit_cast<float>(0x3C4F6474u);
const float POWER_BIAS = std::bit_cast<float>(0xBE4F6474u);
// Hysteresis of the stick's virtual direction buttons.
const float DIRECTION_ON = std::bit_cast<float>(0x3F199999u);    // 0.59999996
const float DIRECTION_OFF = std::bit_cast<float>(0x3E999999u);   // 0.29999998

const zuPadAnaAdjustData anadjust[4] = {};
const zuPadRapidSet rapid[ZU_PAD_RAPID_MAX] = {};
const u8 actuater[ZU_PAD_ACT_MAX] = {2, 1, 0, 0, 0, 0};

PadWork pad_work;
// Outlives soft resets, as the controller library does.
bool initialized;

EachWork* each(int n) { return n == 0 || n == 1 ? &pad_work.e[n] : nullptr; }

void button_update(ButtonWork& w, u16 b, int count) {
    // Opposite directions held together cancel each other before the edges are worked out, so
    // neither counts as held.
    if ((b & BUTTON_LEFT) && (b & BUTTON_RIGHT)) b &= static_cast<u16>(~(BUTTON_LEFT | BUTTON_RIGHT));
    if ((b & BUTTON_UP) && (b & BUTTON_DOWN)) b &= static_cast<u16>(~(BUTTON_UP | BUTTON_DOWN));
    w.push = b & static_cast<u16>(~w.press);
    w.release = w.press & static_cast<u16>(~b);
    w.press = b;
    w.repeat = 0;
    const int delay1 = pad_work.repeat_delay1, delay2 = pad_work.repeat_delay2;
    for (int bit = 0; bit < 16; bit++) {
        if (!(b & (1 << bit))) {
            w.power[bit] = 0;
            w.power_for_repeat[bit] = 0;
            continue;
        }
        bool fired = false;
        // Steps one vertical blank at a time, so a check that covers several cannot jump over the
        // equality tests. With delays of 15 and 6 a held button fires at blanks 0, 15, 21, 27 and
        // so on: at 21 the counter goes back to 15 and is stored as 16, six blanks from the next
        // match. Several hits in one check still give a single repeat bit.
        for (int i = 0; i < count; i++) {
            if (w.power[bit] != POWER_MAX) w.power[bit]++;
            int r = w.power_for_repeat[bit];
            if (r == 0 || r == delay1) {
                fired = true;
            } else if (r == delay1 + delay2) {
                fired = true;
                r = delay1;
            }
            w.power_for_repeat[bit] = static_cast<u8>(r + 1);
        }
        if (fired) w.repeat |= static_cast<u16>(1 << bit);
    }
}

// Moves the value towards zero by 32 and stops there, so it grows from 0 at the edge without a
// jump: 40 gives 8, -40 gives -8, 20 gives 0.
int dead_zone(int a) { return a >= 0 ? std::max(a - STICK_DEAD_ZONE, 0) : std::min(a + STICK_DEAD_ZONE, 0); }

void stick_update(StickWork& s, int x, int y, int count) {
    float fx = static_cast<float>(dead_zone(x));
    float fy = static_cast<float>(dead_zone(y));
    float m = std::sqrt(fx * fx + fy * fy);
    // Along one axis a raw offset of 80 is 48 after the dead zone, so the power is (48 - 16) / 79,
    // about 0.41; an offset of 127 leaves 95 and gives 1.
    float p = std::clamp(m * POWER_SCALE + POWER_BIAS, 0.0f, 1.0f);
    float d = std::atan2(fx, -fy);
    s.x = p * std::sin(d);
    s.y = -p * std::cos(d);
    s.p = p;
    // A centred stick computes atan2(0, -0.0), which is pi, so storing the angle at zero power
    // would turn an idle stick downwards.
    if (p != 0.0f) s.d = d;

    // Starts from the last state, since between the two thresholds a direction keeps it: y going
    // 0, -0.5, -0.7, -0.5, -0.2 gives up as off, off, on, on, off.
    u16 b = s.button.press;
    if (s.y < -DIRECTION_ON) b |= BUTTON_UP;
    else if (s.y > -DIRECTION_OFF) b &= static_cast<u16>(~BUTTON_UP);
    if (s.y > DIRECTION_ON) b |= BUTTON_DOWN;
    else if (s.y < DIRECTION_OFF) b &= static_cast<u16>(~BUTTON_DOWN);
    if (s.x < -DIRECTION_ON) b |= BUTTON_LEFT;
    else if (s.x > -DIRECTION_OFF) b &= static_cast<u16>(~BUTTON_LEFT);
    if (s.x > DIRECTION_ON) b |= BUTTON_RIGHT;
    else if (s.x < DIRECTION_OFF) b &= static_cast<u16>(~BUTTON_RIGHT);
    button_update(s.button, b, count);
}

u16 mix(u16 pure, u16 stick) {
    return static_cast<u16>((pure & static_cast<u16>(~DIRECTION_BITS)) | (stick & DIRECTION_BITS));
}

void mixed_update(EachWork& e) {
    // The fresh copy drops the last check's stick directions, so the direction pad shows through
    // again once the stick has none.
    e.button_mixed = e.button;
    const ButtonWork& s = e.stick_l.button;
    if (!s.press) return;
    ButtonWork& m = e.button_mixed;
    m.press = mix(m.press, s.press);
    m.push = mix(m.push, s.push);
    m.release = mix(m.release, s.release);
    m.repeat = mix(m.repeat, s.repeat);
    // The hold counters of bits 12 to 15 follow the stick too, so they agree with the mixed press
    // word.
    for (int bit = 12; bit < 16; bit++) {
        m.power[bit] = s.power[bit];
        m.power_for_repeat[bit] = s.power_for_repeat[bit];
    }
}

}  // namespace

void PadInit() {
    if (initialized) return;
    initialized = true;
    std::memset(static_cast<void*>(&pad_work), 0, sizeof pad_work);
    zuPadInit(0, 2, pad_work.zu_pad_work);
    for (int n = 0; n < 2; n++) {
        zuPadSetID(n, MAIN_MODE_ID, MAIN_MODE_INSIST);
        for (int channel = 0; channel < 4; channel++) zuPadSetAnaAdjust(n, channel, &anadjust[channel]);
        zuPadSetActKind(n, actuater);
        zuPadEnableActuater(n);
        zuPadSetEnableID(n, ENABLE_ID);
        zuPadSetRapid(n, rapid, ZU_PAD_RAPID_MAX);
    }
    pad_work.repeat_delay1 = 15;
    pad_work.repeat_delay2 = 6;
}

void PadQuit() {
    if (!initialized) return;
    zuPadQuit();
    initialized = false;
}

// The repeat counters are u8 and are compared for equality, so delay_1st + delay_2nd must not
// exceed 255.
void zuPadRepeatDelay(int delay_1st, int delay_2nd) {
    pad_work.repeat_delay1 = delay_1st;
    pad_work.repeat_delay2 = delay_2nd;
}

void zuPadSetIPF(int ipf) { pad_work.ipf = ipf; }

void zuPadCheck() {
    zuPadRead();
    for (int n = 0; n < 2; n++) {
        // An unstable pad gets id 0 and takes the default case below, where a zero button word
        // lets button_update report releases and clear the hold counters.
        int id = zuPadGetStable(n) ? zuPadGetID(n) : 0;
        const zuPadWork& z = pad_work.zu_pad_work[n];
        u16 joy = z.joy;
        int rx = z.ch.c[0], ry = z.ch.c[1], lx = z.ch.c[2], ly = z.ch.c[3];
        int count;
        if (pad_work.ipf) {
            count = pad_work.ipf;
            pad_work.ipf = 0;
        } else {
            count = zuGraphicIPF();
        }
        EachWork& e = pad_work.e[n];
        switch (id) {
            case 5:
            case 7:
                e.is_analog = 1;
                break;
            case 2:
            case 4:
                e.is_analog = 0;
                rx = ry = lx = ly = STICK_CENTER;
                break;
            default:
                e.is_analog = 0;
                joy = 0;
                rx = ry = lx = ly = STICK_CENTER;
                break;
        }
        button_update(e.button, joy, count);
        stick_update(e.stick_l, lx - STICK_CENTER, ly - STICK_CENTER, count);
        stick_update(e.stick_r, rx - STICK_CENTER, ry - STICK_CENTER, count);
        mixed_update(e);
    }
}

int zuPadIsAnalog(int n) { return each(n) ? each(n)->is_analog : 0; }
u16 zuPadPress(int n) { return each(n) ? each(n)->button_mixed.press : 0; }
u16 zuPadPush(int n) { return each(n) ? each(n)->button_mixed.push : 0; }
u16 zuPadRelease(int n) { return each(n) ? each(n)->button_mixed.release : 0; }
u16 zuPadRepeat(int n) { return each(n) ? each(n)->button_mixed.repeat : 0; }
// Points into the live record, indexed by bit number (up is entry 12), so the values change at the
// next zuPadCheck.
u16* zuPadPower(int n) { return each(n) ? each(n)->button_mixed.power : nullptr; }
u16 zuPadPurePress(int n) { return each(n) ? each(n)->button.press : 0; }
u16 zuPadPurePush(int n) { return each(n) ? each(n)->button.push : 0; }
u16 zuPadPureRelease(int n) { return each(n) ? each(n)->button.release : 0; }
u16 zuPadPureRepeat(int n) { return each(n) ? each(n)->button.repeat : 0; }
u16* zuPadPurePower(int n) { return each(n) ? each(n)->button.power : nullptr; }
float zuPadLStickX(int n) { return each(n) ? each(n)->stick_l.x : 0.0f; }
float zuPadLStickY(int n) { return each(n) ? each(n)->stick_l.y : 0.0f; }
float zuPadLStickPower(int n) { return each(n) ? each(n)->stick_l.p : 0.0f; }
float zuPadLStickDir(int n) { return each(n) ? each(n)->stick_l.d : 0.0f; }
float zuPadRStickX(int n) { return each(n) ? each(n)->stick_r.x : 0.0f; }
float zuPadRStickY(int n) { return each(n) ? each(n)->stick_r.y : 0.0f; }
float zuPadRStickPower(int n) { return each(n) ? each(n)->stick_r.p : 0.0f; }
float zuPadRStickDir(int n) { return each(n) ? each(n)->stick_r.d : 0.0f; }
