#include "src/game/g_map_hit.h"

void gMapHitSetCylinderPosition(void* cylinder, const zuFVec* pos) {
    MapHitCylinder* c = static_cast<MapHitCylinder*>(cylinder);
    c->center.x = pos->x;
    c->center.y = pos->y - c->dir.w * 0.5f;
    c->center.z = pos->z;
}

// The collision tree is not read yet.
void gMapHitInit() {}
void gMapHitRelease() {}
void gMapHitBindBinary(void*) {}
