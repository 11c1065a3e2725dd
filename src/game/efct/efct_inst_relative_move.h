// Basic script instructions for relative, grid, parent and child moves.
#pragma once

// Declares the handlers for moves measured from something else: an offset, a grid cell, the parent
// or the children. They share one shape, taking the running instance and reading operands from its
// script. The number beside a declaration is its instruction id.
struct EfctHeader;

int EfctBasicInstAddMoveCylindrical(EfctHeader* thisEfct);  // 144
int EfctBasicInstAddMoveChildCylindrical(EfctHeader* thisEfct);  // 145
int EfctBasicInstAddMoveForZivi(EfctHeader* thisEfct);  // 179
int EfctBasicInstAddMoveChildForZivi(EfctHeader* thisEfct);  // 180
int EfctBasicInstMoveSeaHeightForZivi(EfctHeader* thisEfct);  // 181
int EfctBasicInstMoveChildSeaHeightForZivi(EfctHeader* thisEfct);  // 182
// The target cells are looked up through the running instance's magic control, and without one no
// move is started.
int EfctBasicInstMoveTargetGrid(EfctHeader* thisEfct);  // 189
int EfctBasicInstMoveChildTargetGrid(EfctHeader* thisEfct);  // 190
int EfctBasicInstMoveTargetCenterGrid(EfctHeader* thisEfct);  // 191
int EfctBasicInstMoveChildTargetCenterGrid(EfctHeader* thisEfct);  // 192
int EfctBasicInstMoveForParent(EfctHeader* thisEfct);  // 196
int EfctBasicInstChildMoveToMe(EfctHeader* thisEfct);  // 197
int EfctBasicInstRotateAdd(EfctHeader* thisEfct);  // 213
int EfctBasicInstRotateAddChild(EfctHeader* thisEfct);  // 214
int EfctBasicInstMoveGrid(EfctHeader* thisEfct);  // 215
int EfctBasicInstMoveChildGrid(EfctHeader* thisEfct);  // 216
int EfctBasicInstAddGridMove(EfctHeader* thisEfct);  // 249
int EfctBasicInstAddGridMoveChild(EfctHeader* thisEfct);  // 250
int EfctBasicInstMoveToChild(EfctHeader* thisEfct);  // 251
