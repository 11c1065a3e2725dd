// Sources of magic-control effects.
#pragma once

struct EfctHeader;
struct SubCharacter;

// The index of sc added as a source; -1 when the list is full.
int EMCAddSourceChara(EfctHeader* header, SubCharacter* sc);
// The new number of sources; -1 when sc is not a source.
int EMCDelSourceChara(EfctHeader* header, SubCharacter* sc);
// Runs model-specific look function 0 or 1 on a scene character (none yet).
void EmcSlgModelSpecifiFuncExecMain(SubCharacter* sc, int funcNo);
// Counts the effect-model children of a magic control and gives each a
// character control.
void EfctMagicControlSetEfctModelNums(EfctHeader* header);
