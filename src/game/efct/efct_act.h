// Controller vibration started by the effects, on the first controller:
// channel 0 carries the quake (an endless pattern whose period follows the
// quake frequency and whose level follows its amplitude), channel 1 an
// envelope that limits it while the level moves from the last request's to
// the new one, and that stops the quake when it fades to silence. Requests
// do nothing while the control work's flag EFCT_CONTROL_NO_VIBRATION is set.
// Amplitudes are in effect units (3.0 = full level).
#pragma once
#include "src/game/sys/g_pad_act.h"

struct EfctPadActWork {
    float currentAmp;   // level of the last request, 0 to 1
    float currentFreq;
    int mainChanelOffFlg;   // the envelope's end stops channel 0
};

// Battle-camera quake types.
constexpr int EFCT_PAD_ACT_SLG_TYPE_NUMS = 3;

// Clears the work; Quit stops both channels (the vibration layer keeps
// pointers to this module's patterns while they play).
void EfctPadActInit();
void EfctPadActQuit();

// A quake with the standard envelope: amplitude, frequency (periods per
// second; outside 0 to 30 a steady rumble) and envelope time in seconds.
void EfctPadActuatorSet(float amp, float freq, float time);
// Changes only the level of the running quake; (0, 0) stops it at once.
void EfctPadActuatorSetAmp(float amp, float time);
// A quake whose envelope is the caller's pattern over the arrays l_fade and
// r_fade (l_parts_num and r_parts_num parts): their part times are fractions
// of time and are scaled in place.
void EfctPadActuatorSetKey(gPadActPattern* outFadePattern, gPadActPatternParts* l_fade, gPadActPatternParts* r_fade,
                           float amp, float time, float freq);
// The vibration matching battle-camera quake type 0 to 2; other types are
// refused.
void EfctPadActuaterSetSlgType(int type, float amp, float time);
// End callback of channel 1: stops channel 0 when data's mainChanelOffFlg
// is set.
void fadeOutEnd(void* data);
