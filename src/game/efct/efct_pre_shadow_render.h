// Effects drawn before the character shadows.
#pragma once
#include "src/game/efct/efct_special_render.h"

using PreShadowRenderWork = EfctSpecialRenderWork;

// A node of the effect tree in the list, sorted by priority; removing it.
void* EfctPreShadowRenderAdd(EfctHeader* header, int priority);
void EfctPreShadowRenderDel(EfctHeader* header);
void EfctPreShadowRender();
// Empties the list, freeing its nodes.
void EfctPreShadowRenderClear();
