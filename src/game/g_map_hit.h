// Map collision as the scene characters use it: the cylinder a character
// carries for its collision is moved with it.
#pragma once
#include "zu/zu_vector.h"

// A vertical collision cylinder: the centre of its base (w = radius) and its
// axis (w = height).
struct MapHitCylinder {
    zuFVec center;
    zuFVec dir;
};

// Stands the cylinder on pos: its base centre becomes (x, y - height / 2, z);
// the radius and axis are kept.
void gMapHitSetCylinderPosition(void* cylinder, const zuFVec* pos);

// The map's collision data: bound in place while the map is current.
void gMapHitInit();
void gMapHitRelease();
void gMapHitBindBinary(void* data);
