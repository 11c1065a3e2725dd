// Starting an effect that is not part of a magic: one of the control work's
// four control-data slots carries its data until they are ready, the caller
// polls, takes the init data (which frees the slot) and, once the effect is
// over, detaches the data again by the same effect data id.
#pragma once

struct EfctInitData;

// The slot taken (ecdID 0 to 3), or -1 when all four are in use.
int EfctBasicControlWorkStartEfctPrepare(int efctDataID);
// 1 once the slot's data are ready; 0 otherwise and for numbers outside 0 to 3.
int EfctBasicControlWorkCheckEfctPrepare(int ecdID);
// When ready: the effect's init data, with the slot released; null (the slot
// as it was) while loading, for numbers outside 0 to 3, and for a slot that
// holds a magic.
EfctInitData* EfctBasicControlWorkGetEfctInitData(int ecdID);
// Detaches the effect's data; 1 when a loaded data file was freed, else 0.
int EfctBasicControlWorkEndEfct(int efctDataID);
int EfctBasicControlDetachAllEfctData(int efctDataID);
