// Character shadows: the global shadow light and the per-character shadow
// records. Only the entry points the map scene and the map lights call are
// here until the shadow pass is built.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_vector.h"

// Sets the light the character shadows fall from: kind 1 parallel, 3 point.
void gSetShadowLight(int light_type, zuFVec* light);
// Removes the shadow registration of a character.
void gDelShadowCharacterID(SubCharacter* scp, int id);

// The frame draw's calls, until the shadow pass is built.
void gInitShadow();
void gQuitShadow();
void gDrawShadow();
int gGetSelfShadow();
