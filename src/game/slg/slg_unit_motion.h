// Unit motions, display, shadows and modes: which motion each character of a
// unit plays (remapped for riders, swallowed units, support characters,
// treasure boxes and statuses), returns to neutral, delayed motions, the
// special idle of monsters, showing and hiding, model scale by camera
// distance, edge-filter ids, shadow colours, battle equipment and the switch
// between battle look and event look.
#pragma once
#include "src/game/slg/slg_grid_area.h"
#include "src/map3d/m3_sc.h"

enum {   // motion numbers treated specially
    SLG_MOTION_ENTRY = 4,
    SLG_MOTION_SUPPORT_NEUTRAL = 5,
    SLG_MOTION_SUPPORT_LOOP = 9,
    SLG_MOTION_NEUTRAL = 16,
    SLG_MOTION_LOOP = 17,
    SLG_MOTION_DAMAGE = 21,
    SLG_MOTION_CHANT = 23,
    SLG_MOTION_BOX_OPEN = 30,
    SLG_MOTION_PINCH = 38,
    SLG_MOTION_SP_IDLE = 50,
    SLG_MOTION_SUIKOMI = 64,
    SLG_MOTION_SUIKOMI_DAMAGE = 69,
    SLG_MOTION_RIDE_OFFSET = 48,
    SLG_MOTION_MAX = 112,
};

// Motions.
void SlgUnit_ChangeMotion(int unit, int motion, int frame);
void SlgUnit_ChangeMotionForChara(int unit, int chara_type, int motion, int frame, int cmp_frame = 0);
int SlgUnit_IsMotion(int unit, int chara_type);
int SlgUnit_GetMotionNow(int unit, int chara_type);
void SlgUnit_ReserveChangeNeutralMotion(int unit, int chara_type);
void SlgUnit_ReserveChangeNeutralJointMotion(int unit, int chara_type, int frame);
void SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(int unit, int chara_type, int frame, int wait_frame);
void SlgUnit_CancelChangeNeutralMotion(int unit, int chara_type);
void SlgUnit_ChangeMotionReserve(int unit, int motion_type, int joint_frame, int wait_frame, int to_neutral,
                                 int n_joint_frame, int n_wait_frame);
// The delayed motion's task step (priority 4096): plays the stored motion
// unless another motion change came first.
int SlgUnit_ChangeMotionReserveTask(void* data);
void SlgUnit_ControlSPMotion(int unit, float dt);

// Display.
void SlgUnit_DispSwitch(int unit, int chara_type, int onoff);
void SlgUnit_DispSwitchAll(int onoff);
void SlgUnit_DispSwitchAllForce(int onoff);

// Scale and edge-filter ids.
float SlgUnit_GetModelScaleRate(int camera_mode);
float SlgUnit_GetModelScaleRateLinear(float rate);
void SlgUnit_SetModelScaleAll(int camera_mode);
void SlgUnit_SetModelScaleAllLinear(float rate);
void SlgUnit_SetModelScaleAll_Main(float rate);
void SlgUnit_SetAlphaIDAll(int index, SLGGRID_AREAINFO* area);
int SlgUnit_GetSCAlphaIDMiddle();

// Shadows and looks.
void SlgUnit_SetShadowColor(int unit, int is_event_mode);
void SlgUnit_SetShadowColorAll(int is_event_mode);
void SlgUnit_SetShadowPosType(int unit, int pos_type);
void SlgUnit_EquipBattle(SubCharacter* scp, int chara_id);
void SlgUnit_ChangeEventMode(int unit);
void SlgUnit_ChangeBattleMode(int unit);
void SlgUnit_ChangeEventModeAll();
void SlgUnit_ChangeBattleModeAll();
float SlgUnit_GetDirRadian(int dir);
int SlgUnit_GetDirDegree(int dir);
