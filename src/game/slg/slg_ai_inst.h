// AI instructions of the battle units. Only what unit creation asks of it is
// here so far, keeping nothing.
#pragma once

void SlgAIInst_SetInst(int unit_index, int no, int type, int param0, int param1, int weight, int rand_weight);
void SlgAIInst_SetInstStartFunc(int unit_index, int no, int check_type, int param0, int param1);
void SlgAIInst_SetInstResetFunc(int unit_index, int no, int check_type, int param0, int param1);
void SlgAIInst_AssignID(int unit_index);

// Instruction checks, the automatic instruction and the means checks.
int SlgAIEval_InstResetCheck(int unit_index);
int SlgAIEval_InstStartCheck(int unit_index);
void SlgAIEval_SetAutoInst(int unit_index);
void SlgAIEval_RemoveAutoInst(int unit_index);
int SlgAIEval_HaveAttackMeans(int unit_index);
int SlgAIEval_HaveRecoverMeans(int unit_index);
int SlgAIEval_GetRecoverMeansMaxRange(int unit_index);
