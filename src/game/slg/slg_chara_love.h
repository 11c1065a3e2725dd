// Character affection with its talk events, the start-of-battle snapshots of
// the character records, and the one story hand-over from the younger form
// of a character (85) to the older one (1).
#pragma once

// Affection toward a partner; -1 without a record or partner position.
int SlgChara_SetLovePoint(int chara_id_, int love_chara, int value);
int SlgChara_GetLovePoint(int chara_id_, int love_chara);
int SlgChara_SetLoveLevel(int chara_id_, int love_chara, int level);
int SlgChara_GetLoveLevel(int chara_id_, int love_chara);
int SlgChara_GetLoveCharaID(int chara_id_, int pos);
int SlgChara_GetLoveCharaPos(int chara_id_, int love_chara);
int SlgChara_GetTalkEventID(int chara_id_, int love_chara_id_, int love_level);
int SlgChara_SetTalkEndFlag(int chara_id_, int love_chara, int onoff);
int SlgChara_CheckTalkEndFlag(int chara_id_, int love_chara);

int SlgChara_IsKnightsMember(int id);
int SlgChara_IsPiratesMember(int id);
int SlgChara_IsKnightsMemberDead();
int SlgChara_IsPiratesMemberDead();

// Snapshots in the character backup block of the battle suspend data.
void SlgChara_MakeBackupData();
void SlgChara_ReturnBackupData();
void SlgChara_ReturnRetryData();

// Turns character 85 into character 1, once.
void SlgChara_GrowUpZav();
