// Controller vibration started by the effects.
#pragma once

// A quake with the standard envelope: amplitude, frequency, time seconds.
void EfctPadActuatorSet(float amp, float freq, float time);
// The vibration amplitude alone, eased over time seconds.
void EfctPadActuatorSetAmp(float amp, float time);
// The vibration matching battle-camera quake type 0 to 2.
void EfctPadActuaterSetSlgType(int type, float amp, float time);
