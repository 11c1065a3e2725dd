// The effect camera: its moves, follows and hand-back to the game camera.
#pragma once
#include "zu/zu_vector.h"

struct EfctFrame;
struct SubCharacter;

// The effect cameras of the three camera contexts: made and initialised with
// the control work, cleared with it, and advanced once a frame (their
// cameras, then their camera frames).
void EfctBasicCameraPrepare();
void EfctBasicCameraInit();
void EfctBasicCameraClear();
void EfctBasicCameraUpdateAll(float realTime);
void EfctBasicCameraUpdateCameraFrameAll();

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
// The effect camera's view angle and roll, set or blended back over time
// seconds (0 at once).
void EfctBasicCameraSetAngle(float projection, float time);
void EfctBasicCameraResetAngle(float time);
void EfctBasicCameraSetAngleByRate(float rate, float time);
void EfctBasicCameraSetRoll(float roll, float time);
void EfctBasicCameraResetRoll(float time);
// The picture-in-picture cameras: set-up from the scene camera, overlay mode,
// each overlay camera's mode, window place, size and alpha; the camera
// context (0 main, 1 and 2 the overlays) the camera services act on.
void EfctBasicLiveCameraInit();
// The two overlay windows' records, made and cleared with the control work
// and advanced once a frame while the live camera is on.
void EfctBasicLiveCameraPrepare();
void EfctBasicLiveCameraClear();
void EfctBasicLiveCameraUpdate(float realTime);
void EfctBasicLiveCameraSetMode(int mode);
void EfctBasicLiveCameraSetCamera(int context, int mode);
int EfctBasicCameraSetContext(int mode);
void EfctBasicLiveCameraSetPos(int context, int x, int y, float time, int center);
void EfctBasicLiveCameraSetSize(int context, int w, int h, float time);
void EfctBasicLiveCameraSetAlpha(int context, int alpha, float time);
