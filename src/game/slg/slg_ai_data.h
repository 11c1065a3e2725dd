// AI data of the battle units: weight sets, their alternatives and groups.
// Only what unit creation asks of it is here so far, keeping nothing.
#pragma once

void SlgAIData_UnitCreate(int unit_index, int ai_data_no);
void SlgAIData_UnitDelete(int unit_index);
void SlgAIData_SetWeightData(int unit_index, int ai_data_no);
void SlgAIData_SetWeightDataNo(int unit_index, int data_no);
void SlgAIData_SetWeightDataNoSub(int unit_index, int n, int data_no);
void SlgAIData_SetWeightDataChangeType(int unit_index, int n, int change_type);
void SlgAIData_SetWeightDataChangeParam(int unit_index, int n, int param_n, int data);
void SlgAIData_SetGroupId(int unit_index, int group_id);

void SlgAIData_Init();
void SlgAIData_Quit();
void SlgAIData_ResumeData();
void SlgAIData_MakeSuspendData();
