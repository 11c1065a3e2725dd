// The effect camera: its hand-back to the game camera.
#pragma once

// Blend the effect camera's position, look-at point, view angle or roll back
// to the game camera's over time seconds (0 at once).
void EfctBasicCameraTransitionSystemCamera(float time);
void EfctBasicCameraTransitionSystemLookAt(float time);
void EfctBasicCameraTransitionSystemAngle(float time);
void EfctBasicCameraTransitionSystemRoll(float time);
