// Node types: bare instances with a frame and the generic keys, used as
// grouping and attachment points of effect trees (ids 25 to 29, 63 to 65).
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctNodeWork {
    EfctHeader header;
};

// Registers the eight node ids with one operation table.
void EfctNodeAttachECW();
// A node; null without init data.
EfctHeader* EfctNodeCreate(void* initData);
int EfctNodeDestroy(EfctHeader* header);
void* EfctNodeUnserialize(void* initData, int allocFlg);
