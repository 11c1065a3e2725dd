/*
 * Answers questions about characters: flags, dead state and party money are read from the save
 * image on each call, while the remaining queries return fixed values for whatever id they get.
 */
#include "src/game/mc/g_chara.h"

#include "src/game/mc/g_savedata.h"

// An id outside the records reads as a character with nothing set.
u32 gCharaGetFlags(int chara_id_) {
    const GCharaData_* c = GSavedataGetCharaData(chara_id_);
    return c ? c->flags : 0;
}

// Example: fno 33 becomes 33 & 31 = 1 and tests bit 1.
int gCharaCheckFlagsNo(int chara_id_, int fno) { return (gCharaGetFlags(chara_id_) >> (fno & 31)) & 1; }

int gCharaGetDeadState(int chara_id_) {
    const GCharaData_* c = GSavedataGetCharaData(chara_id_);
    return c ? c->dead_state : 0;
}

s64 gCharaGetPlayerPotch() { return GSavedataGetCharaPartyData()->potch; }
SubCharacter* gCharaGetSubCharacter(int) { return nullptr; }
int gCharaGetEyeDirectionLock(int) { return 0; }
int gCharaGetFaceTexID(int, int) { return -1; }
int gCharaGetCharaNameID(int) { return -1; }
int gCharaGetBflags(int) { return -1; }
int gCharaGetPreMemberID(int) { return 0; }
