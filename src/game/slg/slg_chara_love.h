// Character affection, battle snapshots and growing up. Only the affection
// setter the character records call is here so far, storing nothing.
#pragma once

int SlgChara_SetLoveLevel(int chara_id, int target_id, int level);
// Affection toward a partner (no affection records yet: none).
int SlgChara_GetLovePoint(int chara_id, int love_chara);
int SlgChara_SetLovePoint(int chara_id, int love_chara, int value);
int SlgChara_GetLoveLevel(int chara_id, int love_chara);
int SlgChara_GetTalkEventID(int chara_id, int love_chara, int love_level);
int SlgChara_SetTalkEndFlag(int chara_id, int love_chara, int onoff);
int SlgChara_CheckTalkEndFlag(int chara_id, int love_chara);
// The partner id at love position `pos` (0..11), -1 when none.
int SlgChara_GetLoveCharaID(int chara_id, int pos);
