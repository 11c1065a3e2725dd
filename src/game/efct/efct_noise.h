// Value noise shared by the force fields: one lattice of 128 values behind a
// 128-entry index table, refilled from the engine's shared generator by most
// force constructors, and the fractal sums the turbulence force reads.
#pragma once
#include "zu/zu_vector.h"

void EfctNoiseInit(int randSeed);
float EfctCosInter(float a, float b, float t);
float EfctNoise(float a, float b);
float EfctFBM(float x, float y, int octaves, float amplitude, float frequency, float h);
// x, y and z of ans (w untouched); `time` is the amplitude factor of each
// further octave.
void EfctCulcTurbulence(zuFVec* ans, zuFVec* pos, float time, int octaves, float frequency, float amp);
void EfctCulcTurbulence_plane(zuFVec* ans, zuFVec* pos, float time, int octaves, float frequency, float amp);
