// Render-state packets of the effect draw.
#pragma once
#include "zu/zu_types.h"

// Sets the frame-buffer write mask of the drawing context (a set bit keeps
// that bit unwritten); 0 writes all bits.
void EfctFrameBufferMaskSet(u32 mask);
