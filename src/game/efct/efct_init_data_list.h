// The pool of records that name loaded init data, for the effect runtime's
// per-id init-data lists.
#pragma once
#include "zu/zu_types.h"

// A record naming loaded init data (from the init-data list pool).
struct EfctInitDataList {
    u16 trueID;                // the init-data id
    u8 use;                    // 1: taken
    u8 cPad;
    EfctInitDataList* next;    // the next record of the same id's list
    char name[64];
};

constexpr int EFCT_INIT_DATA_LIST_POOL_NUMS = 20000;

// Makes the pool (one zero-filled engine-heap block; a pool made before is
// freed first) and frees it again.
void EfctInitDataListWorkInit();
void EfctInitDataListWorkClear();
// Every record free again; nothing without a pool.
void EfctInitDataListWorkSetFreeAll();
// The first free record, cleared, named (at most 63 characters) and taken;
// null when every record is taken or there is no pool.
EfctInitDataList* EfctInitDataListCreate(int id, const char* name);
// Gives one record back to the pool (null ignored).
void EfctInitDataListDestroyDelete(EfctInitDataList* tmp);
