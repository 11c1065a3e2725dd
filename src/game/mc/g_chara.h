// The character records of the earlier product's save image (ids 0 to 113).
// The card layer shows no characters: the model and face queries answer
// "none".
#pragma once
#include "zu/zu_types.h"

struct SubCharacter;

u32 gCharaGetFlags(int chara_id_);
// Bit `fno` (modulo 32) of the character's flags.
int gCharaCheckFlagsNo(int chara_id_, int fno);
int gCharaGetDeadState(int chara_id_);
s64 gCharaGetPlayerPotch();
SubCharacter* gCharaGetSubCharacter(int chara_id_);
int gCharaGetEyeDirectionLock(int chara_id_);
int gCharaGetFaceTexID(int chara_id_, int face_id);
int gCharaGetCharaNameID(int chara_id_);
int gCharaGetBflags(int chara_id_);
int gCharaGetPreMemberID(int no);
