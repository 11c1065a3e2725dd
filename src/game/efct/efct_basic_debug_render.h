// Debug widgets of the effects: colours, and lines, arrows and shapes drawn
// into an effect packet.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctGifPacket;

// Colour of the following widgets drawn with `light` set.
void EfctSetLightColor(u_char r, u_char g, u_char b, u_char a);
// Restores every widget colour to its default.
void EfctSetDefaultColor();
// An arrow from pos1 along vec in the light colour; the head is headSize
// times |vec| long with mode 0, headSize itself otherwise.
void EfctArrowRender(zuFVec* pos1, zuFVec* vec, int light, float headSize, int mode, EfctGifPacket* efctPacket);
