// Common battle effects: effects named by a number in a data table rather
// than by a spell, kept in 20 slots that the callers address by index. Event
// icons borrow a slot to show an icon over a character instead of a tree.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;

constexpr int SLG_COMMON_EFCT_NUMS = 20;

struct slgCommonEfctWork {
    EfctHeader* efct;    // event-icon slot: the marker 1, never dereferenced
    int darID;           // data attached for the slot; event icon: its animation
    u8 autoDestroy;      // destroyed by the slot once its script has ended
    u8 recursive;        // that destruction runs over frames
    u8 statusEfct;       // the slot shows an event icon
    SubCharacter* sc;    // event icon: the character that carries it
};

struct slgCommonEfctControlWork {
    slgCommonEfctWork commonEfct[SLG_COMMON_EFCT_NUMS];
};

// Stored table of archive entries and flags (little-endian, offsets from the
// start of the header).
struct EfctSlgDataTableHeader {
    s32 nums;
    u16 darTableDiff;
    u16 flgTableDiff;
    s32 reserve[6];
};
static_assert(sizeof(EfctSlgDataTableHeader) == 32);

// Flags of a common-effect table entry.
enum : u32 {
    SLG_COMMON_EFCT_FLG_EVENT_ICON = 1,
    SLG_COMMON_EFCT_FLG_KEEP = 2,
};

// Entry efctID of common-effect table commonEfctID: 0 when a table is not
// loaded, is malformed, or a number falls outside it.
int SlgCommonEfctHeaderGetDarID(int commonEfctID, int efctID);
u32 SlgCommonEfctHeaderGetFlag(int commonEfctID, int efctID);

void SlgCommonEfctControlWorkInit();
void SlgCommonEfctControlWorkClear();
void SlgCommonEfctControlWorkUpdate();
// The slot index, -1 when the data is not loaded or no slot is free.
int SlgCommonEfctControlWorkCreateEfctByDarID(int darID, int autoDestroy);
int SlgCommonEfctControlWorkCreateEventIconEfct(int darID);
void SlgCommonEfctControlWorkStartEfct(int indexNo);
// now 1 removes the effect at once, 0 lets its script end and then destroys
// it over frames.
void SlgCommonEfctControlWorkStopEfct(int indexNo, int now);
void SlgCommonEfctControlWorkSetTargetChara(int indexNo, SubCharacter* sc);
void SlgCommonEfctControlWorkSetSourceChara(int indexNo, SubCharacter* sc);
void SlgCommonEfctControlWorkSetWorldPos(int indexNo, const zuFVec* pos);
void SlgCommonEfctControlWorkSetGridPos(int indexNo, short v, short h);
// Angles in degrees.
void SlgCommonEfctControlWorkSetEfctRotate(int indexNo, const zuFVec* grad);
// 1 when nothing runs in the slot any more (also for no slot).
int SlgCommonEfctControlWorkCheckEnd(int indexNo);
// 1 when the slot is free; 0 for an index that addresses none.
int SlgCommonEfctControlWorkCheckFree(int indexNo);
const slgCommonEfctWork* SlgCommonEfctControlWorkGetSlot(int indexNo);

// Battle common effects (table 0).
int SlgBtlCommonEfctStartEfct(int efctID);
void SlgBtlCommonEfctSetSourceChara(int indexNo, SubCharacter* sc);
void SlgBtlCommonEfctSetTargetChara(int indexNo, SubCharacter* sc);
void SlgBtlCommonEfctSetWorldPos(int indexNo, const zuFVec* pos);
void SlgBtlCommonEfctSetGridPos(int indexNo, int v, int h);
void SlgBtlCommonEfctStopEfct(int indexNo);
int SlgBtlCommonEfctCheckEnd(int indexNo);
