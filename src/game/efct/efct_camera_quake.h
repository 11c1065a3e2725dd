// The camera quake of the effects.
#pragma once

// Set the vertical or horizontal quake amplitude, eased over time seconds
// (0 at once), the frequency kept.
void EfctCameraQuakeSetVerticalQuakeAmp(float amp, float time);
void EfctCameraQuakeSetHorizontalQuakeAmp(float amp, float time);
