// Map camera types: the motion of each of the six camera types, run once per
// frame by the map camera's update on `CurrentCameraWork` with the active
// record R and the target point t (the tracked position with its height
// offset applied), and the free-camera presets of the built-in free record.
#pragma once
#include "src/game/g_map_camera.h"

struct BSpline;

// Fills the free record `Manager.FreeCameraWork` from preset `type` (0 to 7;
// 4 to 7 are follow cameras); 8 or more changes nothing.
void gMapCameraSetFreeCameraParameters(int type);
constexpr int MAP_CAMERA_FREE_PRESET_NUM = 8;

void exec_fix_camera(CameraWork* work, const CameraParameter* param, const zuFVec* target);
void exec_path_camera(CameraWork* work, const CameraParameter* param, const zuFVec* target);
void exec_follow_camera(CameraWork* work, const CameraParameter* param, const zuFVec* target);
void exec_follow_path_camera(CameraWork* work, const CameraParameter* param, const zuFVec* target);
void exec_follow_path_camera_al(CameraWork* work, const CameraParameter* param, const zuFVec* target);
// Free camera without and with collision tracing, and first person.
void exec_free_camera1(CameraWork* work, const CameraParameter* param, const zuFVec* target);
void exec_free_camera2(CameraWork* work, const CameraParameter* param, const zuFVec* target);
void exec_fps_camera(CameraWork* work, const CameraParameter* param, const zuFVec* target);

// Right-stick input of this frame added to pitch and yaw.
void analyze_pad_r(float* _pitch, float* _yaw);
void free_camera_yaw_correction(float* yaw, const CameraParameter* param, const zuFVec* target_pos,
                                const zuFVec* pre_target_pos, const zuFVec* cam_pos);
void calculate_position_from_pitch_and_yaw(zuFVec* cam_pos, const zuFVec* target_pos, float pitch, float yaw,
                                           float dist);
// Either point may be null.
void apply_agility(zuFVec* pos, zuFVec* target, const zuFVec* moved_pos, const zuFVec* moved_target, float speed,
                   float agility);

// The unit view axis of a fixed camera (from its position toward its look-at
// point) into *axis, and the angle in degrees between it and the way to p
// (0 when either has no length).
float fix_camera_angle(const CameraParameter* r, const zuFVec* p, zuFVec* axis);

// The path of a path-type record (checked when its block was bound).
const BSpline* gMapCameraGetPath(const CameraParameter* param);
