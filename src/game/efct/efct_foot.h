// Footstep effects on field maps: per foot-effect type of the map (0 to 19)
// one effect for the right foot and one for the left, fired at footfalls on
// ground of that type; and the footprint washing driven by the ground's
// texture animation.
#pragma once

#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;
struct EfctInitData;
struct MapEfctElem;
struct SubCharacter;

constexpr int EFCT_FOOT_TYPE_MAX = 20;
// Slots fired for every footfall, and the offset of a type's walker slot.
constexpr int EFCT_FOOT_WALKER_OFFSET = 9;
enum { EFCT_FOOT_KIND_GROUND = 0, EFCT_FOOT_KIND_WALKER = 1 };
// A character's foot nulls by foot (0 right, 1 left): toe and heel.
constexpr int EFCT_FOOT_TOE_NULL[2] = {3, 4};
constexpr int EFCT_FOOT_HEEL_NULL[2] = {5, 6};

struct FootEfctTexScrollInfo {
    int handle;         // texture-scroll handle, -1 none
    int start_frame, end_frame;
    int offset_frame;   // the scroll's end frame for a window that wraps, else 0
};

struct FootEfctOneWork {
    u8 be;          // holds effects
    u8 disp;        // may fire
    u8 setup;
    u8 addSource;   // scp was added as source of both effects
    EfctHeader* header_r;
    EfctHeader* header_l;
    SubCharacter* scp;   // walker slots only
    FootEfctTexScrollInfo texInfo[2];
};

struct FootEfctWork {
    FootEfctOneWork foot_work[EFCT_FOOT_TYPE_MAX];
};

void EfctFootInit();
// 1 after creating foot type `type`; 0 when it exists or cannot be made.
int EfctFootCreate(EfctInitData* initdata, int type, const MapEfctElem* elem);
int EfctFootSetUp(int type);
int EfctFootDestroy(int type);
void EfctFootSetDispFlag(int type, int onoff);
int EfctFootCheckDispFlag(int type);
void EfctFootStop(int type);
void EfctFootUpdate(int type);
// A footfall of scp with foot lr (0 right, 1 left) on ground of `type`.
void EfctFootCallEfctBySCP(SubCharacter* scp, int type, int move, int lr);
// The same with the character each slot remembers; nonzero when a
// replacement footstep sound applies.
int EfctFootCallEfct(int type, int move, int lr);
int EfctFootCheckFootSound(int se, int type, int move, int lr);
// type 0: the toe null, 2: the heel null, 1: their midpoint.
int EfctFootGetFootPos(zuFVec* dest, SubCharacter* scp, int type, int lr);
// EFCT_FOOT_KIND_*, -1 for 42 and above.
int EfctFootGetEfctType(int type);
// The slot record, null out of range.
FootEfctOneWork* EfctFootGetWork(int type);
