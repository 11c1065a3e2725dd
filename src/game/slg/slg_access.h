// The door from the effect scripts into the battle: the callbacks a
// magic-control effect calls at its own frames. Those that take an `index`
// act only for an effect the rune task started (bit 16 set); any other
// effect gets their neutral answer.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;

constexpr int SLG_ACCESS_INDEX_BIT = 0x10000;

void SlgAccess_StartDamage(int index, SubCharacter* scp);
void SlgAccess_StartRecover(int index, SubCharacter* scp);
void SlgAccess_EndRecover(int index, SubCharacter* scp);
void SlgAccess_SetSlgIndex(EfctHeader* thisEfct, int type, int index);
void SlgAccess_SetMotion(SubCharacter* sc, int motion_type, int frame, int rideOn, int toNeutral);
void SlgAccess_CallVoiceForSource(int index, SubCharacter* scp, int voice_type);
void SlgAccess_SpecialMove(int index, SubCharacter* sc, float time);
int SlgAccess_CheckAnableMove(int index, SubCharacter* sc);
void SlgAccess_SetBashiType(int index, SubCharacter* sc, int bashiType);
void SlgAccess_SetNormalAttackNoDamage(int index);
void SlgAccess_NormalAttack(int index, SubCharacter* sc, int attackCount);
int SlgAccess_CheckNormalAttackEnd(int index, SubCharacter* sc);
void SlgAccess_AdditionalDamage(int index, SubCharacter* sc);
void SlgAccess_StatusChange(int index, SubCharacter* sc);
int SlgAccess_IsStatusChange(int index, SubCharacter* sc);
void SlgAccess_SetTargetDamageNums(int index, int nums);
void SlgAccess_ChangeGridStatus(int index, u_short h, u_short v);
void SlgAccess_AdditionalDamageChangeDarID(int index, u_long status, int darID);
int SlgAccess_AdditionalDamageRecursiveDamage(int index, int index_no);
float SlgAccess_GetAdditionalDamageFarthestCharaPos(int index);
int SlgAccess_AdditionalDamageInnerCircleDamage(int index, float range);
void SlgAccess_FadeoutNoMagicSourceChara(int index, float time);
void SlgAccess_ResetFadeoutNoMagicSourceChara(int index, float time);
void SlgAccess_FadeoutNoMagicTargetChara(int index, float time);
void SlgAccess_ResetFadeoutNoMagicTargetChara(int index, float time);
void SlgAccess_SetRideOnMotion(SubCharacter* sc, int motion_type, int frame, int toNeutral);
void SlgAccess_SetRideOnMotionLoop(SubCharacter* sc, int loop);
void SlgAccess_SetRideOnMotionSpeed(SubCharacter* sc, float speed);
int SlgAccess_CheckRideOnMotionEnd(SubCharacter* sc);
int SlgAccess_GetRideOnPos(SubCharacter* sc, zuFVec* pos);
SubCharacter* SlgAccess_GetRideOnChara(SubCharacter* sc);
int SlgAccess_GetStatusEfctID(SubCharacter* sc);
void SlgAccess_StartChangeFishman(int index, SubCharacter* scp);
void SlgAccess_EndChangeFishman(int index, SubCharacter* scp);
int SlgAccess_CheckLasaLevel(SubCharacter* sc);
int SlgAccess_GetCharaDir(SubCharacter* sc);
void SlgAccess_SwitchRideOnPosAdjust(SubCharacter* sc, int onoff);
int SlgAccess_CheckDeadChara(SubCharacter* sc);
void SlgAccess_SetCharaPos(SubCharacter* sc, int rideOn, zuFVec* pos);
int SlgAccess_GetCharaPos(SubCharacter* sc, int rideOn, zuFVec* pos);
void SlgAccess_SetRideOnPosAdjustSwitch(SubCharacter* sc, int onoff);
int SlgAccess_GetCharaGridPos(SubCharacter* sc, SLGGRID_POS* gpos);
