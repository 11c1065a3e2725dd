// Map hits: the game's queries over the collision tree of the current map
// (moving points and spheres filtered by surface kind), the walk check that
// turns a wanted step into a position standing on the ground, the event-area
// and shadow-receiver checks, and debug drawing of the tree by surface kind.
// World y points down: to lift a point is to subtract from its y.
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

namespace collision {
class CBspNode;
class CIdentity;
class CResultGroup;
class CPrimitiveGroup;
class Vector3;
}  // namespace collision

class HitManager {
public:
    static collision::CBspNode* m_pBspRoot;
    static collision::CResultGroup* m_pResultGroup;
    static collision::CPrimitiveGroup* m_pPrimitiveGroup;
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

// The map's view of a primitive's identity.
struct HitIDforVell {
    unsigned int event_id;
    unsigned int attribute;
    unsigned char material;
    unsigned char pad1, pad2, pad3;
    unsigned char r, g, b;
    unsigned char pad4;
};
static_assert(sizeof(HitIDforVell) == 16);

union HitPrimID {
    int i[4];
    unsigned int ui[4];
    short s[8];
    unsigned short us[8];
    char c[16];
    unsigned char uc[16];
    HitIDforVell vell;
};
static_assert(sizeof(HitPrimID) == 16);

// One hit, laid out as the collision library's result so it copies whole.
struct HitResult {
    zuFVec vecPoint;
    zuFVec vecNormal;
    zuFVec vecMove;
    float fDist;
    float fRatio;
    int typePrimitive;
    HitPrimID* m_pId;
};

typedef bool (*MapHitCallbackFucntion)(const collision::CIdentity& id);

void gMapHitInit();
void gMapHitRelease();
void gMapHitBindBinary(void* data);
void gMapHitResultClear();
int gMapHitDetectByPoint(void* pos, void* velo, MapHitCallbackFucntion func);
int gMapHitDetectBySphere(void* pos, float radius, void* velo, MapHitCallbackFucntion func);
int gMapHitGetResultNum();
void gMapHitSortResult();
void gMapHitGetResultFromIndex(HitResult* result, int index);
void gMapHitGetResultNear(HitResult* result, int index);
void gMapHitResultGetReflection(HitResult* result, void* ref, void* vec, float ratio);
// Filter `type` (0 to 5); null outside.
MapHitCallbackFucntion gMapHitGetCallbackFunc(int type);
bool CorrectPosition(collision::CBspNode* bsp, collision::Vector3& pos, float radius, int times);
// The corrected position of a character of `radius` that stood at pre_pos and
// wants to be at check_pos: the ground material + 1, or 0 (result_pos kept).
int gMapHitWalkCheck(void* result_pos, void* check_pos, void* pre_pos, float radius);
int gMapHitCheckEvent(void* pos, float radius);
int gMapHitCheckShadow(void* check_pos);
// While set, the hit, wall, event and camera filters ignore special hits.
void gMapHitSetIgnoreSpecialHitFlag(unsigned int true_or_false);
unsigned int gMapHitGetIgnoreSpecialHitFlag();
int gMapHitGetBrushingCost();
void gMapHitClearBrushingCost(int counter);
int gMapHitGetDetectionCost();
void gMapHitClearDetectionCost(int counter);
void* gMapHitAttachCylinder(void* pos, float height, float radius);
void gMapHitDetachCylinder(void* cylinder);
void gMapHitDrawAll();
void gMapHitDrawGround();
void gMapHitDrawEvent();
void gMapHitDrawCamera();
void gMapHitDrawWall();
void gMapHitDrawShadow();
void gMapHitDrawChara();
void gMapHitDrawResults();
void gMapHitDrawBspNode();
