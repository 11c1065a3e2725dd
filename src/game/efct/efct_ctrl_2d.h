// Texture animations of the effects, played from a named 2D animation.
#pragma once

struct EfctCtrl2DObj;

// The animation of the named data; null when none is loaded under it.
EfctCtrl2DObj* EfctCtrl2DObjCreate(const char* texDataName);
void EfctCtrl2DObjDestroy(EfctCtrl2DObj* obj);
