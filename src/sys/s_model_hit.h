// Hit shapes a model file attaches to its skeletons, and a debug viewer that
// draws them as red wire lines after the model.
#pragma once
#include "src/sys/s_model.h"

enum {
    MODEL_HIT_NONE = 0,
    MODEL_HIT_CYLINDER = 1,
    MODEL_HIT_SPHERE = 2,
    MODEL_HIT_AABB0 = 3,
    MODEL_HIT_AABB1 = 4,
    MODEL_HIT_OBB = 5,
    MODEL_HIT_POINT = 6,
    MODEL_HIT_SEGMENT = 7,
};

struct ModelHitEntryData {
    u8 kind;
    u8 id;        // the user's identifier of the shape
    u16 offset;   // from the start of the entry to the body
};
static_assert(sizeof(ModelHitEntryData) == 4);

struct ModelHitEntry {
    u16 n_data;
    ModelHitEntryData data[1];   // n_data records
};
static_assert(offsetof(ModelHitEntry, data) == 2);

struct ModelHitCylinder {
    float bx, by, bz, radius;
    float dx, dy, dz, length;
};
struct ModelHitSphere {
    float cx, cy, cz, radius;
};
struct ModelHitAabb0 {
    float min_x, min_y, min_z, d0;
    float max_x, max_y, max_z, d1;
};
struct ModelHitAabb1 {
    float min_x, min_y, min_z, d0;
    float max_x, max_y, max_z, d1;
    float cx, cy, cz, d2;
};
struct ModelHitObb {
    float m00, m10, m20, sx;
    float m01, m11, m21, sy;
    float m02, m12, m22, sz;
    float m03, m13, m23, d0;
};
struct ModelHitPoint {
    float x, y, z, padding;
};
struct ModelHitSegment {
    float bx, by, bz, padding;
    float dx, dy, dz, length;
};
static_assert(sizeof(ModelHitCylinder) == 32 && sizeof(ModelHitSphere) == 16 && sizeof(ModelHitAabb0) == 32);
static_assert(sizeof(ModelHitAabb1) == 48 && sizeof(ModelHitObb) == 64 && sizeof(ModelHitPoint) == 16);
static_assert(sizeof(ModelHitSegment) == 32);

// Null when the model has no hit table, the skeleton is out of range or has
// no entry.
const ModelHitEntry* ModelSkeletonHitEntry(const void* model, int skeleton_no);
int ModelHitEntryNData(const ModelHitEntry* entry);
int ModelHitEntryNthKind(const ModelHitEntry* entry, int n);
int ModelHitEntryNthId(const ModelHitEntry* entry, int n);
const void* ModelHitEntryNthBody(const ModelHitEntry* entry, int n);

int ModelHitsViewFlag();
void ModelSetHitsViewFlag(int flag);

// Draws every shape of the model; called by ModelDraw while the draw's common
// work holds the skeleton matrices.
void DrawAllSkeletonHits(void* model, ModelWork* work);
