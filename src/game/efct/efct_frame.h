// Effect frames: the transform nodes that place effect instances.
#pragma once
#include "zu/zu_vector.h"

struct EfctFrame;

// The frame's local matrix (rows X, Y, Z, translation), writable; null for
// no frame.
zuMat* EfctFrameGetMatrix(EfctFrame* frame);
