// The quake settings of the effect camera and the controller vibration that
// goes with them. The camera itself does not shake: the settings mark the
// quake on (the view is rewritten each frame) and drive the pad.
#pragma once

struct EfctBasicCameraWork;

// Set the vertical or horizontal quake amplitude, eased over time seconds
// (at once for time <= 0), the frequency kept.
void EfctCameraQuakeSetVerticalQuakeAmp(float amp, float time);
void EfctCameraQuakeSetHorizontalQuakeAmp(float amp, float time);
// Start a vertical or horizontal quake of the amplitude and angular
// frequency (radians per second), eased in over time seconds.
void EfctCameraQuakeSetVerticalQuake(float amp, float freq, float time);
void EfctCameraQuakeSetHorizontalQuake(float amp, float freq, float time);
// The rate the quake amplitudes are multiplied by.
void EfctCameraQuakeSetVerticalRate(float rate);
void EfctCameraQuakeSetHorizontalRate(float rate);
// Quake off, rates back to their defaults (the durations are kept).
void EfctCameraQuakeResetMain(EfctBasicCameraWork* cameraWork);
void EfctCameraQuakeReset();
// The per-frame quake step.
void EfctCameraQuakeUpdate(EfctBasicCameraWork* cameraWork, float time);
