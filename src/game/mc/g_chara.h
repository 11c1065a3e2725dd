// The character records of the earlier product's save image (ids 0 to 113).
#pragma once
#include "zu/zu_types.h"

u32 gCharaGetFlags(int chara_id_);
// Bit `fno` (modulo 32) of the character's flags.
int gCharaCheckFlagsNo(int chara_id_, int fno);
int gCharaGetDeadState(int chara_id_);
