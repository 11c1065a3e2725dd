#include "src/game/g_map_hit.h"

#include "src/maplibs/collision/collision.h"

collision::CBspNode* HitManager::m_pBspRoot = nullptr;

namespace {

unsigned int s_IgnoreSpecialHit;

unsigned int Attribute(const collision::CIdentity& id) { return static_cast<unsigned int>(id.GetID(1)); }

bool Special(unsigned int attr) { return (attr & MAP_HIT_ATTRIBUTE_SPECISL_HIT) && s_IgnoreSpecialHit; }

bool check_hit_id(const collision::CIdentity& id) {
    unsigned int a = Attribute(id);
    return (a & MAP_HIT_ATTRIBUTE_HIT) && !Special(a);
}
bool check_event_id(const collision::CIdentity& id) {
    unsigned int a = Attribute(id);
    return (a & MAP_HIT_ATTRIBUTE_EVENT) && !Special(a);
}
bool check_hit_wall_id(const collision::CIdentity& id) {
    unsigned int a = Attribute(id);
    return (a & 3) == 1 && !Special(a);
}
bool check_ground_id(const collision::CIdentity& id) { return (Attribute(id) & 3) == 3; }
bool check_shadow_id(const collision::CIdentity& id) { return Attribute(id) & MAP_HIT_ATTRIBUTE_SHADOW; }
bool check_camera_id(const collision::CIdentity& id) {
    unsigned int a = Attribute(id);
    return (a & MAP_HIT_ATTRIBUTE_CAMERA) && !Special(a);
}

const MapHitCallbackFucntion s_CallbackTable[MAP_HIT_CALLBACK_NUM] = {
    check_hit_id, check_event_id, check_hit_wall_id, check_ground_id, check_shadow_id, check_camera_id,
};

}  // namespace

MapHitCallbackFucntion gMapHitGetCallbackFunc(int type) {
    return type >= 0 && type < MAP_HIT_CALLBACK_NUM ? s_CallbackTable[type] : nullptr;
}

void gMapHitSetIgnoreSpecialHitFlag(unsigned int true_or_false) { s_IgnoreSpecialHit = true_or_false; }
unsigned int gMapHitGetIgnoreSpecialHitFlag() { return s_IgnoreSpecialHit; }

void gMapHitSetCylinderPosition(void* cylinder, const zuFVec* pos) {
    MapHitCylinder* c = static_cast<MapHitCylinder*>(cylinder);
    c->center.x = pos->x;
    c->center.y = pos->y - c->dir.w * 0.5f;
    c->center.z = pos->z;
}

// The tree belongs to the hit element file: init and release forget it.
// Binding the element is not built yet.
void gMapHitInit() {
    HitManager::m_pBspRoot = nullptr;
    s_IgnoreSpecialHit = 0;
}
void gMapHitRelease() {
    HitManager::m_pBspRoot = nullptr;
    s_IgnoreSpecialHit = 0;
}
void gMapHitBindBinary(void*) {}
