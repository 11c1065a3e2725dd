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

// The current map's collision tree and the map-hit filters. Binding the
// map's hit element and the queries come with the rest of the map-hit
// module; until then no tree is loaded unless a caller sets one.
namespace collision {
class CBspNode;
class CIdentity;
}  // namespace collision

class HitManager {
public:
    static collision::CBspNode* m_pBspRoot;
};

// Hit attribute bits of a primitive's second identity word.
enum {
    MAP_HIT_ATTRIBUTE_HIT = 0x001,
    MAP_HIT_ATTRIBUTE_GROUND = 0x002,
    MAP_HIT_ATTRIBUTE_CAMERA = 0x004,
    MAP_HIT_ATTRIBUTE_WALL = 0x008,
    MAP_HIT_ATTRIBUTE_EVENT = 0x010,
    MAP_HIT_ATTRIBUTE_WATER = 0x020,
    MAP_HIT_ATTRIBUTE_SHADOW = 0x040,
    MAP_HIT_ATTRIBUTE_SPECISL_HIT = 0x080,
    MAP_HIT_ATTRIBUTE_CHARA = 0x100,
};

enum {
    MAP_HIT_CALLBACK_HIT = 0,
    MAP_HIT_CALLBACK_EVENT = 1,
    MAP_HIT_CALLBACK_WALL = 2,
    MAP_HIT_CALLBACK_GROUND = 3,
    MAP_HIT_CALLBACK_SHADOW = 4,
    MAP_HIT_CALLBACK_CAMERA = 5,
    MAP_HIT_CALLBACK_NUM = 6,
};

typedef bool (*MapHitCallbackFucntion)(const collision::CIdentity& id);

// Filter `type` (0 to 5); null outside.
MapHitCallbackFucntion gMapHitGetCallbackFunc(int type);
// While set, the hit, wall, event and camera filters ignore special hits.
void gMapHitSetIgnoreSpecialHitFlag(unsigned int true_or_false);
unsigned int gMapHitGetIgnoreSpecialHitFlag();

// The map's collision data: bound in place while the map is current.
void gMapHitInit();
void gMapHitRelease();
void gMapHitBindBinary(void* data);
