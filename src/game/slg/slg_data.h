// Character data of the battle (character and monster records). Only what the
// game framework asks of it is here so far, answering as for an empty party.
#pragma once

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
// 1 when the character may be moved aside by a passing partner.
int SlgData_IsEnableAway(int chara_id);
