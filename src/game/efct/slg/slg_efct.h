// The battle's effect set-up.
#pragma once

void SlgEfctInit();
void SlgEfctClear();

struct SubCharacter;
// The death effect of a battle character: its archive entry (0 none), its
// start, and 1 once it has ended.
int SlgDeadEfctCheckExist(SubCharacter* sc);
void SlgDeadEfctStart(SubCharacter* sc);
int SlgDeadEfctCheckEnd(SubCharacter* sc);
