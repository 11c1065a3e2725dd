// Timed moves, rotations and scalings of effect instances, their per-frame
// updates, and the instance's sound calls.
#pragma once

struct EfctHeader;

void EfctBasicMoveUpdate(EfctHeader* header, float realTime);
void EfctBasicMoveDynamicsUpdate(EfctHeader* header, float realTime);
void EfctBasicRotateUpdate(EfctHeader* header, float realTime);
void EfctBasicScaleUpdate(EfctHeader* header, float realTime);
// Stops the sound calls the instance started that are still bound to its frame.
void EfctBasicClearAllSDCall(EfctHeader* header);
