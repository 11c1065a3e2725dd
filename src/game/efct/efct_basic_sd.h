// The effect sound work: sound calls placed at effect frames and the music
// fade control.
#pragma once

// Clears the work and sets up its 10 sound-call records.
void EfctBasicSDInit();
// Clears the 10 sound-call records.
void EfctBasicSDClear();
// Advances the music fade and the sound-call timers by time seconds.
void EfctBasicSDUpdate(float time);
