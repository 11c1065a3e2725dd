// Battle models: scene characters built from a model's data entries.
#pragma once
#include "src/map3d/m3_sc.h"

SubCharacter* gSlgModelCreate(int model_id, int arg1, int arg2);
void gSlgModelDelete(SubCharacter* scp);
// Start and end of the battle model layer (nothing to set up yet).
void gSlgModelInit();
void gSlgModelQuit();
// Archive entry of a model's data kind; 0 for an invalid model (none yet).
int gSlgModelGetDataID(int model_id, int data_type);
