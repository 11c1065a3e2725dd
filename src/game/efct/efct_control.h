// Effect control work: the effect system's per-frame updates. Only what the
// game update asks of it is here so far.
#pragma once

// Before the game's main step.
void EfctControlWorkEarlyUpdate();
// After it, also while the world is paused.
void EfctControlWorkUpdate();

// Creation and destruction with the frame draw, and drawing all effects.
void EfctControlWorkCreate();
void EfctControlWorkDestroy();
void EfctControlWorkRender();
// Starts the effects bound to a motion of a character (none yet).
void EfctControlWorkStartSlgCharaSpecificEfct(int index, int motion);
