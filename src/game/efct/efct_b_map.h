// The battle map's swing, moved by the effects.
#pragma once

// Advances the battle map's swing by time seconds; once a frame from the
// effect update while the swing is on.
void EfctBMapUpdate(float time);
