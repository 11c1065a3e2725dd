// The battle characters' own effects.
#pragma once

// Advances the effects of every slot in use of the battle's
// character-specific effect work; once a frame from the effect update.
void SlgCharaSpecificEfctWorkUpdate(void* work, float realTime);

// Archive entry of a monster's own hit-mark effect (kind 0 normal, 1
// critical); 0 when it has none.
int SlgCharaSpecificEfctDataGetBashiEfctDarID(int charaID, int kind);

struct EfctProgramPartsWork;
// The transformation cross-fade of a battle character: program-parts kind 24.
int SlgChangeFishManEfctCreate(EfctProgramPartsWork* work);
int SlgChangeFishManEfctUpdate(EfctProgramPartsWork* work, float realTime);
int SlgChangeFishManEfctDestroy(EfctProgramPartsWork* work);
int SlgChangeFishManEfctStart(EfctProgramPartsWork* work);
