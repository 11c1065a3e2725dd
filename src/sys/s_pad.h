// System pad state of both controllers: buttons held, newly pressed,
// released and auto-repeated, how long each has been held, both sticks as a
// dead-zoned unit vector with a power and an angle, stick directions as
// virtual direction buttons, and a mixed word in which a deflected left stick
// stands in for the direction pad. Counters advance by the vertical blanks
// each frame took, so timing holds when frames drop.
#pragma once
#include "zu/pad/zu_libpad.h"
#include "zu/zu_types.h"

struct ButtonWork {
    u16 press;
    u16 push;      // held now and not at the last check
    u16 release;   // held at the last check and not now
    u16 repeat;    // auto-repeat presses of this check
    u16 power[16];             // vertical blanks held, saturating; 0 when released
    u8 power_for_repeat[16];   // auto-repeat counters
};

struct StickWork {
    float x, y;    // -1 ... 1, y positive downwards
    float d;       // radians: 0 up, right pi/2, left -pi/2; kept while the stick is idle
    float p;       // deflection power 0 ... 1
    ButtonWork button;   // virtual direction buttons, bits 12 ... 15
};

struct EachWork {
    u8 is_analog;
    ButtonWork button;         // the pure buttons
    StickWork stick_l, stick_r;
    ButtonWork button_mixed;   // the left stick's directions replace the direction pad's
};

struct PadWork {
    EachWork e[2];
    zuPadWork zu_pad_work[2];
    int repeat_delay1;   // first auto-repeat delay in vertical blanks
    int repeat_delay2;   // later auto-repeat interval
    int ipf;             // one-shot vertical blanks for the next check, 0 none
};

// Once per program run: the controller library keeps running across soft
// resets.
void PadInit();
// Stops the controller library so that the next PadInit starts afresh (for
// tests; the system itself never stops it).
void PadQuit();
void zuPadRepeatDelay(int delay_1st, int delay_2nd);
void zuPadSetIPF(int ipf);
void zuPadCheck();

// Getters by pad number; a number other than 0 or 1 reads as released (null
// for the tables).
int zuPadIsAnalog(int n);
u16 zuPadPress(int n);
u16 zuPadPush(int n);
u16 zuPadRelease(int n);
u16 zuPadRepeat(int n);
u16* zuPadPower(int n);
u16 zuPadPurePress(int n);
u16 zuPadPurePush(int n);
u16 zuPadPureRelease(int n);
u16 zuPadPureRepeat(int n);
u16* zuPadPurePower(int n);
float zuPadLStickX(int n);
float zuPadLStickY(int n);
float zuPadLStickPower(int n);
float zuPadLStickDir(int n);
float zuPadRStickX(int n);
float zuPadRStickY(int n);
float zuPadRStickPower(int n);
float zuPadRStickDir(int n);
