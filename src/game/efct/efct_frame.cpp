#include "src/game/efct/efct_frame.h"

// Filled in with the effect runtime: no frame exists until then.
zuMat* EfctFrameGetMatrix(EfctFrame*) { return nullptr; }
