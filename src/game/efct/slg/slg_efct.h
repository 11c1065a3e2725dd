// The battle's effect set-up.
#pragma once
#include "src/game/efct/efct_slg_camera.h"

void SlgEfctInit();
void SlgEfctClear();
// The battle's common effects, once a frame from the effect update.
void SlgEfctUpdate(float realTime);

struct EfctHeader;
// The enchant emblem of a rune sphere around a character: 0 until it exists,
// then stored in *header.
int SlgMagicEnchantEfctCreate(EfctHeader** header, int emblemID, void* sc, int atOnece);
// Non-null while a step-by-step clear is still going on.
EfctHeader* SlgMagicEnchantEfctClear(EfctHeader* header, int emblemID, int atOnece);
struct EfctInitData;
// The emblem's root data (ids 0 to 59; attached on first use and cached),
// and its release.
EfctInitData* SlgMagicEnchantGetInitData(int emblemID);
void SlgMagicEnchantClearInitData(int emblemID);
// Screen effects that frame a rune cast: glare and the background darkened
// by map.
void SlgRuneStartEfcts();
void SlgRuneEndEfcts();
struct SubCharacter;
// The death effect of a battle character: its archive entry (0 none), its
// start, and 1 once it has ended.
int SlgDeadEfctCheckExist(SubCharacter* sc);
void SlgDeadEfctStart(SubCharacter* sc);
int SlgDeadEfctCheckEnd(SubCharacter* sc);

// Event effects: started from the common event-effect table or from the
// table selected for the running event, addressed by the event-effect index
// the start returns (-1 when nothing started).
struct zuFVec;
int SlgEventCommonEfctStartEfct(int efctID);
int SlgEventEfctStartEfct(int efctID);
void SlgEventEfctSetCommonEfctID(int commonEfctID);
// Stop lets the effect end by itself; clear removes it at once.
void SlgEventEfctStopEfct(int indexNo);
void SlgEventEfctClearEfct(int indexNo);
// Nonzero when the slot of indexNo is free (its effect has ended).
int SlgEventEfctCheckFree(int indexNo);
void SlgEventEfctSetWorldPos(int indexNo, const zuFVec* pos);
// Three angles in degrees.
void SlgEventEfctSetRotate(int indexNo, const zuFVec* grad);
void SlgEventEfctSetSourceChara(int indexNo, SubCharacter* sc);
void SlgEventEfctSetTargetChara(int indexNo, SubCharacter* sc);
// Stops every event effect at once.
void SlgEventEfctClearEfctAll();
