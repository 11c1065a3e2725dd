// Camera collision: the straight way of the map camera to its wanted place
// is swept with a sphere against the map's collision tree (primitives marked
// as camera-blocking), so the camera never passes through walls; a blocked
// orbit finds a way round the obstacle and the turn that leads there.
#pragma once
#include "zu/zu_vector.h"

struct CameraParameter;

// Radius of the probe sphere swept along the camera's way.
constexpr float G_MAP_CAMERA_HIT_RADIUS = 17.5f;

// 1 when the way from target_pos to *_new_pos is blocked; *_new_pos then
// becomes the stopping point. 0 otherwise and without map collision.
int gMapCameraCorrectPosition1(CameraParameter* param, const zuFVec* target_pos, const zuFVec* current_pos,
                               zuFVec* _new_pos);
// 1 when the way from current_pos toward ideal_pos is blocked: *via_pos
// receives the point beside the obstacle the camera may move to (around the
// target, horizontally), *pitch and *yaw the steps that turn it there.
// 0 otherwise, with nothing written.
int gMapCameraTraceTarget(CameraParameter* param, const zuFVec* target_pos, const zuFVec* current_pos,
                          const zuFVec* ideal_pos, zuFVec* via_pos, float* pitch, float* yaw);
// The pitch and yaw steps turning direction src toward dst, each written
// only when its pointer is not null.
void calculate_pitch_and_yaw(const zuFVec* src, const zuFVec* dst, float* pitch, float* yaw);
