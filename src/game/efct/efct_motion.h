// Timed moves, rotations and scalings of effect instances, and their
// per-frame updates.
#pragma once

struct EfctHeader;

void EfctBasicMoveUpdate(EfctHeader* header, float realTime);
void EfctBasicMoveDynamicsUpdate(EfctHeader* header, float realTime);
void EfctBasicRotateUpdate(EfctHeader* header, float realTime);
void EfctBasicScaleUpdate(EfctHeader* header, float realTime);
