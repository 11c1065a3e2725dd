// Light manager: sixteen numbered light slots of the 3D scene, turned once
// per view and once per drawn object into the model renderer's lighting
// inputs: normal-light and light-colour matrices for up to seven parallel
// lights, a reflection half-vector with its normal-halfway matrices, and
// ranked lists of up to eight point/spot lights and eight shadow lights.
//
// Slot numbers outside 0..15 are ignored by the setters; the readers give
// null or 0 for them.
#pragma once
#include "zu/zu_vector.h"

enum : s32 {
    LIGHT_NONE = 0,
    LIGHT_PARALLEL = 1,
    LIGHT_POINT = 2,
    LIGHT_SPOT = 3,
    LIGHT_REFLECTION = 4,
    LIGHT_SHADOW_PARALLEL = 5,
    LIGHT_SHADOW_POINT = 6,
};

enum {
    LIGHT_MAX = 16,
    LIGHT_MAX_EXTRAS = 8,
    LIGHT_MAX_SHADOWS = 8,
};

struct Light {
    s32 kind;
    float intensity;        // |intensity2|
    float influence;        // ranking key of point and spot lights
    float intensity2;       // luminance of color: 0.3 r + 0.6 g + 0.1 b
    float influence2;       // signed ranking key
    s32 fake;
    float shadow_length;
    float shadow_density;   // 0..1
    zuFVector pos, vpos;    // world and view space
    zuFVector dir, vdir;    // unit direction, w 0
    zuFVector color;
    float f_start, f_end;   // full strength up to f_start, none beyond f_end
    float s_start, s_end;   // spot cosines: full inside s_start, none outside s_end
    float f_a, f_b;         // falloff factor = f_a * distance + f_b
    float s_a, s_b;         // spread factor = s_a * cos + s_b
    float f_ra, f_rb;       // falloff factor = f_ra / distance + f_rb
};

struct LightWork {
    Light lights[LIGHT_MAX];
    s32 n_valid_parallels;          // packed into the matrices, 0..7
    s32 n_valid_parallel_matrices;  // 1 or 2
    s32 n_valid_extras;
    s32 n_valid_shadows;
    zuFMatrix nlms[2];   // column k of rows 0..2: direction of light k
    zuFMatrix vnlms[2];  // the same in view space
    zuFMatrix lcms[2];   // row k: colour of light k
    Light* valid_extras[LIGHT_MAX_EXTRAS];
    Light* valid_shadows[LIGHT_MAX_SHADOWS];
    float reflection_brightness;
    zuFVector reflection_color;
    zuFMatrix nhm, vnhm;
    zuFVector eye_light;
    s32 n_parallels;
    s32 n_extras;
};

void LightInit();
Light* LightPointer(int n);
void LightDelete(int n);
void LightDeleteAll();

void LightSetParallel(int n, const zuFVector* dir, const zuFVector* color);
void LightSetReflection(int n, const zuFVector* dir, const zuFVector* color);
void LightSetPoint(int n, const zuFVector* pos, const zuFVector* color, float f_start, float f_end);
void LightSetSpot(int n, const zuFVector* pos, const zuFVector* dir, const zuFVector* color, float f_start,
                  float f_end, float s_start, float s_end);
void LightSetShadowParallel(int n, const zuFVector* dir);
void LightSetShadowPoint(int n, const zuFVector* pos);

void LightSetPos(int n, const zuFVector* pos);
void LightSetDir(int n, const zuFVector* dir);
void LightSetColor(int n, const zuFVector* color);
void LightSetFalloff(int n, float f_start, float f_end);
void LightSetSpread(int n, float s_start, float s_end);
void LightSetShadowLength(int n, float len);
void LightSetShadowDensityF(int n, float d);
void LightSetShadowDensityI(int n, int d);   // d / 128
void LightSetFake(int n, int flag);

int LightKind(int n);
zuFVector* LightPos(int n);
zuFVector* LightDir(int n);
zuFVector* LightColor(int n);
float LightIntensity(int n);
float LightShadowLength(int n);
float LightShadowDensityF(int n);
int LightShadowDensityI(int n);   // density * 128, truncated

// Once per view, after the view matrix is set.
void LightUpdateInfoByScene();
// Once per object: choose its point and spot lights.
void LightUpdateInfoByPos(const zuFVector* center, float radius);
// The same, keeping only lights whose falloff reaches the box (min, max).
void LightUpdateInfoByPos2(const zuFVector* box, const zuFVector* center, float radius);
void LightUpdate(const zuFVector* center, float radius);

int LightNParallels();
int LightNValidParallels();
int LightNValidParallelMatrices();
int LightNExtras();
int LightNValidExtras();
int LightNValidShadows();
// n is 0 or 1; any other n gives a zero matrix.
void LightGetNthNLM(zuFMatrix m, int n);
void LightGetNthViewNLM(zuFMatrix m, int n);
void LightGetNthLCM(zuFMatrix m, int n);
void LightGetNthNHM(zuFMatrix m, int n);
void LightGetNthViewNHM(zuFMatrix m, int n);
Light* LightNthValidExtra(int n);
Light* LightNthValidShadow(int n);
float LightReflectionBrightness();
void LightGetReflectionColor(zuFVector* color);
zuFVector* LightReflectionColor();
zuFVector* getEyeLensLight();

Light* LightMostSignificantParallel();
Light* LightMostSignificant(const zuFVector* pos);
void LightGetDirAtPoint(const Light* l, zuFVector* dir, const zuFVector* pos);
void LightGetColorAtPoint(const Light* l, zuFVector* col, const zuFVector* pos);
float LightIntensityAtPoint(const Light* l, const zuFVector* pos);
float LightShadowDensityAtPointF(const Light* l, const zuFVector* pos);
int LightShadowDensityAtPointI(const Light* l, const zuFVector* pos);
float LightShadowDensityAtPointWithFogF(const Light* l, const zuFVector* pos, float view_z);
int LightShadowDensityAtPointWithFogI(const Light* l, const zuFVector* pos, float view_z);

// A fixed set-up for trying the renderer: two parallels and a reflection.
void LightSetTmp();
