// The effect camera: its moves, follows and hand-back to the game camera.
#pragma once
#include "zu/zu_vector.h"

struct EfctFrame;
struct SubCharacter;

// Moves the effect camera's position, or its look-at point, to pos over time
// seconds, switching the camera to that mode.
void EfctBasicCameraMoveCamera(zuFVec* pos, float time);
void EfctBasicCameraMoveLookAt(zuFVec* pos, float time);
// The position or look-at point follows the frame at offset diff, reached
// over time.
void EfctBasicCameraAttachCameraFrame(EfctFrame* target, zuFVec* diff, float time);
void EfctBasicCameraAttachLookFrame(EfctFrame* target, zuFVec* diff, float time);
// The same following skeleton node skNo of a character (-1 the character).
void EfctBasicCameraAttachCameraCharaSkelton(SubCharacter* sbp, int skNo, zuFVec* diff, float time);
void EfctBasicCameraAttachLookCharaSkelton(SubCharacter* sbp, int skNo, zuFVec* diff, float time);
// Stops every move and follow of the effect camera.
void EfctBasicCameraStopMove();

// Blend the effect camera's position, look-at point, view angle or roll back
// to the game camera's over time seconds (0 at once).
void EfctBasicCameraTransitionSystemCamera(float time);
void EfctBasicCameraTransitionSystemLookAt(float time);
void EfctBasicCameraTransitionSystemAngle(float time);
void EfctBasicCameraTransitionSystemRoll(float time);
