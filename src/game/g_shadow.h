// Character shadows. The frame draw's calls only, until the shadow pass is built.
#pragma once

void gInitShadow();
void gQuitShadow();
void gDrawShadow();
int gGetSelfShadow();
