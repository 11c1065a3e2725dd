// Map effects: the map type (a magic control whose children run while a
// character is inside, or outside, its hit areas) and the access to the map
// scene's effects by unique id for the event scripts and the instructions.
#pragma once
#include "src/game/efct/efct_magic_control.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;
struct SubCharacter;

constexpr int EFCT_TYPE_MAP = 15;
constexpr int EFCT_MAPHIT_MAX = 10;
constexpr int EFCT_MAP_CLONE_MAX = 16;
// Unique ids below this one name the current map scene's effects.
constexpr int EFCT_MAP_UNIQUE_ID_CLONE = 64;

enum { EFCT_MAPHIT_TYPE_CYLINDER = 0, EFCT_MAPHIT_TYPE_SQUARE = 1, EFCT_MAPHIT_TYPE_NUMS = 2 };

// Bits of the map work's flag.
enum : int {
    EFCT_MAP_FLAG_NO_SWITCH = 0x1,   // the children are not switched (their users read the hit themselves)
    EFCT_MAP_FLAG_INSIDE_ON = 0x4,   // the children run while the character is inside
};

struct EfctMapHitCylinder {
    zuFVec pos;       // centre
    float radius;
    float height;     // reaches height / 2 above and below pos
    int onoff;
};

struct EfctMapHitSquare {
    zuFVec pos;
    float width, depth;   // half extents along the box's x and z
    float height;         // full extent, centred on pos
    float radian;         // the yaw rotMat was built from
    int onoff;
    zuMat rotMat;         // world to box
};

struct EfctMapHitWork {
    int type;
    union {
        EfctMapHitCylinder cylinder;
        EfctMapHitSquare square;
    } prim;
};

struct EfctMapControl {
    EfctMagicControl magicControl;
    EfctMapHitWork hitWork[EFCT_MAPHIT_MAX];
    int hitType[EFCT_MAPHIT_MAX];
    int hitNums;
    int beHit;        // last area test: -1 not yet, 0 outside, 1 inside
    int flag;
    SubCharacter* scp;   // character tested; null: source 0
};

struct EfctMapCloneWork {
    int be;
    u32 edh_id;
    EfctHeader* header;
    SubCharacter* scp;
};

// The map type.
int EfctMapAttachECW();
const EfctFunc* EfctMapGetFuncTable();
EfctHeader* EfctMapPartsCreate(void* initData);
int EfctMapPartsDestroy(EfctHeader* header);
int EfctMapPartsStart(EfctHeader* header);
int EfctMapPartsUpdate(EfctHeader* header, float realTime);
// Adds a hit area of type 0 (cylinder) or 1 (square); ignored when full.
void EfctMapSetMapHit(EfctHeader* header, int type, const void* data);
void EfctMapSetWorkFlag(EfctHeader* header, int flag, int onoff);
int EfctMapCheckWorkFlag(EfctHeader* header, int flag);
void EfctMapSetHitCheckSCP(EfctHeader* header, SubCharacter* scp);
// 1 while the character is in the zone where the children are stopped.
int EfctMapCheckHitInfo(EfctHeader* header);
// Inside tests of a point against one area, by area type.
int efct_hitcheck_cylinder(const zuFVec* pos, const void* data);
int efct_hitcheck_square(const zuFVec* pos, const void* data);

// Starts (stops, fading out) a map effect by unique id.
void EfctMapStart(int unique_id);
void EfctMapStop(int unique_id);
// Sets (onoff nonzero) or clears the bits flag on the instance and its tree.
void EfctEventChildFlagSwitch(EfctHeader* header, u32 flag, int onoff);
void EfctMapCloneWorkInit();
void EfctMapCloneWorkDestroy();
