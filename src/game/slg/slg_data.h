// Character data of the battle (character and monster records). Only what the
// game framework asks of it is here so far, answering as for an empty party.
#pragma once
#include "zu/zu_types.h"

int SlgData_GetLevel(int chara_id);
// Nonzero when any of `flag`'s bits is set in the character's record.
int SlgData_CheckCharaFlag(int chara_id, int flag);
// The current model id of a character or monster (none yet: 0).
int SlgData_GetModelIDNow(int chara_id);
// Nonzero when `chara_id` has finished talking to `target_id` (never yet).
int SlgData_CheckTalkEndFlag(int chara_id, int target_id);
// Sets (value not 0) or clears `flag`'s bits; ids without a record are ignored.
void SlgData_SetCharaFlag(int chara_id, int flag, int value);
// Message id of the character's or monster's name, -1 when it has none.
int SlgData_GetCharaNameID(int chara_id);
// Message type slot holding that name: 4 for characters, 5 for monsters.
int SlgData_GetCharaNameType(int chara_id);
// Texture number of face `face_no`, 0 or less when there is none.
int SlgData_GetFaceTexID(int chara_id, int face_no);

// 1 for a character id (bit 28 clear), 0 for a monster id.
int Slg_IsCharaID(int chara_id);
// A character id unchanged; a monster id as its kind id (id & 0xFFFF | bit 28).
int SlgData_ConvertRealCharaID(int chara_id);
// Archive entry of data kind `data_type` of the character's current model.
u16 SlgData_GetDataID(int chara_id, int data_type);
// Support members (none until the facade dispatches: 0).
int SlgData_IsSupport(int chara_id);
// 1 for character 85 in stage 4000.
int SlgData_CheckChildZavTrauma(int chara_id);
// 1 for monsters shown by the stage camera (none until the facade: 0).
int SlgData_IsDispStageCamera(int chara_id);
int SlgData_GetWeaponType(int chara_id);
