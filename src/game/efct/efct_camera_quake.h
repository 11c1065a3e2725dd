// The camera quake of the effects.
#pragma once

// Set the vertical or horizontal quake amplitude, eased over time seconds
// (0 at once), the frequency kept.
void EfctCameraQuakeSetVerticalQuakeAmp(float amp, float time);
void EfctCameraQuakeSetHorizontalQuakeAmp(float amp, float time);
// Start a vertical or horizontal quake of the amplitude and angular
// frequency (radians per second) for time seconds.
void EfctCameraQuakeSetVerticalQuake(float amp, float freq, float time);
void EfctCameraQuakeSetHorizontalQuake(float amp, float freq, float time);
// The rate the quake amplitudes are multiplied by.
void EfctCameraQuakeSetVerticalRate(float rate);
void EfctCameraQuakeSetHorizontalRate(float rate);
