#include "src/game/slg/slg_access.h"

#include "src/game/efct/efct_magic_control.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"

namespace {

// The rune work an index names; -1 for an effect the battle did not start.
int WorkNo(int index) { return (index & SLG_ACCESS_INDEX_BIT) ? (index & 0xFFFF) : -1; }

struct Owner {
    int unit = -1, slot = -1;
    explicit operator bool() const { return unit >= 0; }
};
Owner OwnerOf(SubCharacter* sc) {
    Owner o;
    if (!sc || !SlgUnit_GetUnitIndexFromSCP(sc, &o.unit, &o.slot)) o.unit = -1;
    return o;
}

SubCharacter* RideOnChara(SubCharacter* sc) {
    const Owner o = OwnerOf(sc);
    return o ? SlgUnit_GetSCP(o.unit, 1) : nullptr;
}

}  // namespace

void SlgAccess_StartDamage(int index, SubCharacter* scp) { SlgRune_StartDamage(WorkNo(index), scp); }
void SlgAccess_StartRecover(int index, SubCharacter* scp) { SlgRune_StartRecover(WorkNo(index), scp); }
void SlgAccess_EndRecover(int index, SubCharacter* scp) { SlgRune_EndRecover(WorkNo(index), scp); }

void SlgAccess_SetSlgIndex(EfctHeader* thisEfct, int type, int index) {
    if (!thisEfct || thisEfct->core.id != EFCT_TYPE_SLG_MAGIC) return;
    reinterpret_cast<EfctMagicControl*>(thisEfct)->slg_index = type | index;
}

void SlgAccess_SetMotion(SubCharacter* sc, int motion_type, int frame, int rideOn, int toNeutral) {
    const Owner o = OwnerOf(sc);
    if (!o) return;
    SCLoopAnimeSwitch(sc, 0);
    if (rideOn) SlgUnit_ChangeMotion(o.unit, motion_type, frame);
    else SlgUnit_ChangeMotionForChara(o.unit, o.slot, motion_type, frame, frame);
    if (toNeutral) SlgUnit_ReserveChangeNeutralMotion(o.unit, o.slot);
}

void SlgAccess_CallVoiceForSource(int index, SubCharacter* scp, int voice_type) {
    // Voice numbers come from effect data: only the 16 a unit has.
    if (voice_type < 0 || voice_type > 15) return;
    SlgRune_CallVoiceForSource(WorkNo(index), scp, voice_type);
}
void SlgAccess_SpecialMove(int index, SubCharacter* sc, float time) { SlgRune_StartSpecialMove(WorkNo(index), sc, time); }
int SlgAccess_CheckAnableMove(int index, SubCharacter* sc) { return SlgRune_CheckEnableSpecialMove(WorkNo(index), sc); }
void SlgAccess_SetBashiType(int, SubCharacter*, int) {}
void SlgAccess_SetNormalAttackNoDamage(int) {}
void SlgAccess_NormalAttack(int index, SubCharacter* sc, int attackCount) {
    SlgRune_StartNormalAttack(WorkNo(index), sc, attackCount);
}
int SlgAccess_CheckNormalAttackEnd(int index, SubCharacter* sc) {
    return WorkNo(index) < 0 ? 1 : SlgRune_IsEndNormalAttack(WorkNo(index), sc);
}
void SlgAccess_AdditionalDamage(int, SubCharacter*) {}
void SlgAccess_StatusChange(int index, SubCharacter* sc) { SlgRune_ChangeStatus(WorkNo(index), sc); }
int SlgAccess_IsStatusChange(int index, SubCharacter* sc) { return SlgRune_IsChangeStatus(WorkNo(index), sc); }
void SlgAccess_SetTargetDamageNums(int index, int nums) { SlgRune_SetTargetDamageNums(WorkNo(index), nums); }
void SlgAccess_ChangeGridStatus(int, u_short, u_short) {}
void SlgAccess_AdditionalDamageChangeDarID(int, u_long, int) {}
int SlgAccess_AdditionalDamageRecursiveDamage(int, int) { return 0; }
float SlgAccess_GetAdditionalDamageFarthestCharaPos(int) { return 0.0f; }
int SlgAccess_AdditionalDamageInnerCircleDamage(int, float) { return 0; }
void SlgAccess_FadeoutNoMagicSourceChara(int, float) {}
void SlgAccess_ResetFadeoutNoMagicSourceChara(int, float) {}
void SlgAccess_FadeoutNoMagicTargetChara(int, float) {}
void SlgAccess_ResetFadeoutNoMagicTargetChara(int, float) {}

void SlgAccess_SetRideOnMotion(SubCharacter* sc, int motion_type, int frame, int toNeutral) {
    const Owner o = OwnerOf(sc);
    SubCharacter* ride = RideOnChara(sc);
    if (!ride) return;
    SCLoopAnimeSwitch(ride, 0);
    SlgUnit_ChangeMotionForChara(o.unit, 1, motion_type, frame, frame);
    if (toNeutral) SlgUnit_ReserveChangeNeutralMotion(o.unit, 1);
}

void SlgAccess_SetRideOnMotionLoop(SubCharacter* sc, int loop) {
    if (SubCharacter* ride = RideOnChara(sc)) SCLoopAnimeSwitch(ride, loop);
}

void SlgAccess_SetRideOnMotionSpeed(SubCharacter* sc, float speed) {
    if (SubCharacter* ride = RideOnChara(sc)) SCSetAnimeSpeed(ride, speed);
}

int SlgAccess_CheckRideOnMotionEnd(SubCharacter* sc) {
    SubCharacter* ride = RideOnChara(sc);
    if (!ride) return 1;
    return IsSCLoopAnime(ride) || !IsSCAnimeRunning(ride) ? 1 : 0;
}

int SlgAccess_GetRideOnPos(SubCharacter* sc, zuFVec* pos) {
    SubCharacter* ride = RideOnChara(sc);
    if (!ride || !pos) return 0;
    *pos = ride->pos;
    return 1;
}

SubCharacter* SlgAccess_GetRideOnChara(SubCharacter* sc) { return RideOnChara(sc); }

int SlgAccess_GetStatusEfctID(SubCharacter* sc) {
    const Owner o = OwnerOf(sc);
    return o ? SlgUnit_GetStatusEfctID(o.unit) : -1;
}

void SlgAccess_StartChangeFishman(int index, SubCharacter* scp) { SlgRune_StartChangeFishman(WorkNo(index), scp); }
void SlgAccess_EndChangeFishman(int index, SubCharacter* scp) { SlgRune_EndChangeFishman(WorkNo(index), scp); }

int SlgAccess_CheckLasaLevel(SubCharacter* sc) {
    const Owner o = OwnerOf(sc);
    return o ? SlgUnit_GetLasaLevel(o.unit) : 0;
}

int SlgAccess_GetCharaDir(SubCharacter* sc) {
    const Owner o = OwnerOf(sc);
    return o ? SlgUnit_GetDir(o.unit) : -1;
}

void SlgAccess_SwitchRideOnPosAdjust(SubCharacter* sc, int onoff) {
    const Owner o = OwnerOf(sc);
    if (o) SlgUnit_SwitchRideOnPosAdjust(o.unit, onoff);
}
void SlgAccess_SetRideOnPosAdjustSwitch(SubCharacter* sc, int onoff) { SlgAccess_SwitchRideOnPosAdjust(sc, onoff); }

int SlgAccess_CheckDeadChara(SubCharacter* sc) {
    const Owner o = OwnerOf(sc);
    if (!o) return 0;
    const int type = SlgUnit_GetUnitType(o.unit);
    if (type == 2) return 0;
    const int chara = SlgUnit_GetCharaID(o.unit, o.slot);
    if (Slg_IsMonsterID(chara)) return SlgData_IsNoDeadFlag(chara) ? 0 : 1;
    return type == 0 ? SlgData_IsDead(chara) : 1;
}

namespace {
bool HasSlot(SubCharacter* sc, int rideOn) {
    const Owner o = OwnerOf(sc);
    return o && SlgUnit_GetSCP(o.unit, rideOn ? 1 : 0) != nullptr;
}
}  // namespace

void SlgAccess_SetCharaPos(SubCharacter* sc, int rideOn, zuFVec* pos) {
    if (pos && HasSlot(sc, rideOn)) sc->pos = *pos;
}

int SlgAccess_GetCharaPos(SubCharacter* sc, int rideOn, zuFVec* pos) {
    if (!pos || !HasSlot(sc, rideOn)) return 0;
    *pos = sc->pos;
    return 1;
}

int SlgAccess_GetCharaGridPos(SubCharacter* sc, SLGGRID_POS* gpos) {
    const Owner o = OwnerOf(sc);
    const SLGUNIT_WORK* w = o ? SlgUnit_GetUnitWork(o.unit) : nullptr;
    if (!w || !gpos) return 0;
    *gpos = w->gpos;
    return 1;
}
