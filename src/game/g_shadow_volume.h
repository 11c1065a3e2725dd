// Shadow volumes: the inputs of the model program's volume routine for one
// character (light and offset in view coordinates, the closing plane, the
// increment and decrement colours, the blending state) and its model's parts
// uploaded as the model renderer uploads them. The whole character is skipped
// when its box, swept along the light to the closing plane, cannot be seen.
#pragma once
#include "zu/zu_vector.h"

// Draws the volume of a model instance (`work_` its ModelWork) whose world
// matrix is mwm, after the record's light and drop plane are resolved.
void ShadowVolumeDraw(void* model_, void* work_, zuMat* mwm);
void ShadowVolumeDrawPre();
void ShadowVolumeDrawPost();

// The closing plane of the last volume in view coordinates (a, b, c, d).
const float* ShadowVolumePlaneInView();
