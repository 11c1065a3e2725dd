// The battle camera: looks at the battle grid from one of three distances
// (modes 0 near, 1, 2 far) whose framing comes from the first three records
// of the map's camera block. Automatic: it orbits a look-at point that
// follows a grid cell, every change smoothed by key controllers. Manual: the
// battle event scripts set look-at point, pitch, yaw and distance directly.
// One static work record; the frame task SlgCamera_Exec runs at battle task
// priority 0. Units, order of operations and decisions: docs/battle-camera.md.
#pragma once
#include "zu/zu_vector.h"

struct SLGGRID_POS;

// The start preset: eye, look-at point and field of view (degrees).
struct SlgCamera_Preset {
    zuFVec cam_pos;
    zuFVec at_pos;
    float gakaku;
};

constexpr int SLG_CAMERA_MODE_NUM = 3;

// ---- life cycle and frame
void SlgCamera_Init();
void SlgCamera_InitView();
void SlgCamera_SetUp();
void SlgCamera_Quit();
void SlgCamera_QuitView();
// The frame task; never ends by itself (0).
int SlgCamera_Exec(void* data);
void SlgCamera_ExecViewOnAuto(int mode_is_changed);
void SlgCamera_ExecViewOnManual(int mode_is_changed);
void SlgCamera_Reset(const SlgCamera_Preset* preset);
void SlgCamera_SetProjection();

// ---- modes (setters ignore modes outside 0..2)
void SlgCamera_SetCameraMode(int mode, float time);
void SlgCamera_SetCameraModeFromEfct(int mode, float time);
void SlgCamera_RestoreOldCameraMode(float time);
void SlgCamera_RestorePreEfctCameraMode();
void SlgCamera_ReserveRestorePreEfctCameraMode();
void execSlgCamera_RestorePreEfctCameraMode();
short SlgCamera_SetViewMode(short mode);
int SlgCamera_GetViewMode();
int SlgCamera_GetDistMode();
int SlgCamera_GetCameraMode();
// The blended mode number 0..2 (the mode itself when no blend runs).
float SlgCamera_GetCameraModeRate();
// Scale of overlays standing over units: 1.0, 0.75, 0.5 for modes 0, 1, 2.
float SlgCamera_GetCamera2DRate();
float SlgCamera_GetCamera2DRateLarge();
float SlgCamera_GetDistance();
int SlgCamera_GetCursorMoveMargin(int mode);

// ---- target cell
void SlgCamera_SetViewGrid(const SLGGRID_POS* view_gpos);
void SlgCamera_SetViewGridByTime(const SLGGRID_POS* view_gpos, float time);
// Re-aims at the cell in zero time on the next frame, even when unchanged.
void SlgCamera_SetViewGridForce(const SLGGRID_POS* gpos);
SLGGRID_POS* SlgCamera_GetViewGrid();
void SlgCamera_SetViewCursorMode(int onoff);
int SlgCamera_GetViewCursorMode();
void SlgCamera_SetViewCursorModeByTime(int onoff, float time);
float SlgCamera_GetViewMoveTime(const SLGGRID_POS* gpos, int mode);
void SlgCamera_SetCursorMarginMode(int onoff);
void SlgCamera_ReserveCursorMarginModeSet(int onoff);
void slgCamera_ExecCursurMarginSetReserve(const SLGGRID_POS* gpos);
int SlgCamera_GetCursorMarginMode();

// ---- angles and offsets (radians unless named otherwise)
void SlgCamera_SetViewPitch(float pitch);
void SlgCamera_SetViewYaw(float yaw);
float SlgCamera_GetViewPitch();
float SlgCamera_GetViewYaw();
float SlgCamera_GetViewPitchMax(int mode);
float SlgCamera_GetViewPitchMin(int mode);
float SlgCamera_GetViewYawMax(int mode);
float SlgCamera_GetViewYawMin(int mode);
void SlgCamera_SetViewPitchOffset(float offset);
void SlgCamera_SetViewYawOffset(float offset);
float SlgCamera_GetViewPitchOffset();
float SlgCamera_GetViewYawOffset();
void SlgCamera_SetViewPitchOffsetMode(int onoff);
void SlgCamera_SetViewYawOffsetMode(int onoff);
void SlgCamera_SetViewGridOffset(const zuFVec* vec);
zuFVec* SlgCamera_GetViewGridOffset();
void SlgCamera_SetViewPosOffsetMode(int onoff);
void SlgCamera_SetViewDistOffset(float d);
void SlgCamera_SetViewDistOffsetbyTime(float d, float time);
float SlgCamera_GetViewDistOffset();
void SlgCamera_SetViewDistOffsetMode(int onoff);
void SlgCamera_SetTranslationOffsetbyTime(const zuFVec* vec, float time);
zuFVec* SlgCamera_GetTranslationOffset();
void SlgCamera_SetTranslationOffsetMode(int onoff);
zuFVec* SlgCamera_GetViewRot();
zuFVec* SlgCamera_SetViewRot(const zuFVec* rot);
void SlgCamera_SetAngle(float angle);

// ---- manual camera
void SlgCamera_LockSwitch(int onoff);
void SlgCamera_SetViewPitchManual(float pitch);
void SlgCamera_SetViewYawManual(float yaw);
void SlgCamera_SetViewDistanceManual(float distance);
void SlgCamera_SetAtPosManual(const zuFVec* pos);
float SlgCamera_GetViewPitchManual();
float SlgCamera_GetViewYawManual();
float SlgCamera_GetViewDistanceManual();
zuFVec* SlgCamera_GetAtPosManual();
float SlgCamera_GetViewPitchManualMax(float distance);
float SlgCamera_GetViewPitchManualMin(float distance);
float SlgCamera_GetViewYawManualMax(float distance);
float SlgCamera_GetViewYawManualMin(float distance);
float SlgCamera_GetDistanceManualMax();

// ---- switches
void SlgCamera_SetUserMode(int onoff);
void SlgCamera_LockPadChange(int onoff);
void SlgCamera_SetCameraMarginMode(int onoff);
void SlgCamera_SetNoUpdateMode(int onoff);
// Leaves the debug camera off whatever the argument.
void SlgCamera_DebugCamSwitch(int onoff);

// ---- other views
void SlgCamera_StageIntroductionInit();
void SlgCamera_SetMessageCamera(int chara_id);

// ---- suspend
void SlgCamera_MakeSuspendData();
// A stored mode outside 0..2 leaves the mode as it is. A stored cell outside
// 0..79, an old mode outside 0..2 or an angle or point that is not finite
// refuses the whole resume with a message (the camera keeps its state).
void SlgCamera_ResumeData();
