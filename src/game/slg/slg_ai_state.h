// AI state conditions: tests of the battle situation seen from one unit.
// A condition is a kind (1-47) and two integer parameters; kind 0 and any
// kind outside the table never hold.
#pragma once

// 1 when the unit's type matches the side kind: 0 player (type 0), 1 enemy
// (type 1), 2 either, 3 and 4 ally (type 2), 5 any type but special objects
// (3), 6 special objects; any other side 0.
int SlgAIState_CheckSide(int unit_index, int side);
// 1 when state condition `type` (1-47) holds for the unit; kind 0 never holds.
int SlgAIState_CheckState(int unit_index, int type, int param0, int param1);

// The kinds carry no texts.
const char* SlgAIState_GetTypeStr(int type);
const char* SlgAIState_GetTypeStrNoPrefix(int type);
const char* SlgAIState_GetExplainStr(int type);
const char* SlgAIState_GetParamExplainStr(int type, int param_no);
int SlgAIState_GetParamKind(int type, int param_no);
