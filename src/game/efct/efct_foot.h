// Footstep effects: 20 foot types, each a left and a right instance.
#pragma once

struct EfctInitData;
struct MapEfctElem;

constexpr int EFCT_FOOT_TYPE_MAX = 20;

void EfctFootInit();
// 1 after creating foot type `type`; 0 when it exists or cannot be made.
int EfctFootCreate(EfctInitData* initdata, int type, const MapEfctElem* elem);
int EfctFootSetUp(int type);
int EfctFootDestroy(int type);
void EfctFootSetDispFlag(int type, int onoff);
void EfctFootStop(int type);
void EfctFootUpdate(int type);
