// AI instructions of the battle units: the four instruction slots stage data
// gives a unit, putting one in force as the unit's directive; the start and
// reset checks, the automatic instruction and the means checks.
#pragma once

void SlgAIInst_SetInst(int unit_index, int no, int type, int param0, int param1, int weight, int rand_weight);
void SlgAIInst_SetInstStartFunc(int unit_index, int no, int check_type, int param0, int param1);
void SlgAIInst_SetInstResetFunc(int unit_index, int no, int check_type, int param0, int param1);
// Gives equal slots (kind, parameters, weights) one id, in slot order from 0.
void SlgAIInst_AssignID(int unit_index);
// Puts slot `no` in force as the unit's directive.
void SlgAIInst_ExecInst(int unit_index, int no);

// The kinds carry no texts.
const char* SlgAIInst_GetTypeStr(int type);
const char* SlgAIInst_GetTypeStrNoPrefix(int type);
const char* SlgAIInst_GetExplainStr(int type);
const char* SlgAIInst_GetParamExplainStr(int type, int param_no);
int SlgAIInst_GetParamKind(int type, int param_no);

// Instruction checks, the automatic instruction and the means checks.
int SlgAIEval_InstResetCheck(int unit_index);
int SlgAIEval_InstStartCheck(int unit_index);
void SlgAIEval_SetAutoInst(int unit_index);
void SlgAIEval_RemoveAutoInst(int unit_index);
int SlgAIEval_HaveAttackMeans(int unit_index);
int SlgAIEval_HaveRecoverMeans(int unit_index);
int SlgAIEval_GetRecoverMeansMaxRange(int unit_index);
