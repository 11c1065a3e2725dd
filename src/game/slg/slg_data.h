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
