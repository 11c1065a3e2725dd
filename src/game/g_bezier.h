// Bezier key-frame controller: a vector of one to four floats animated along
// a cubic Bezier curve through time-stamped keys. Each controller is plain
// data in one engine-heap block (header, then the keys); nothing is global.
#pragma once
#include "zu/zu_types.h"

enum { G_TAN_SMOOTH = 0, G_TAN_LINEAR = 1, G_TAN_STEP = 2, G_TAN_FAST = 3, G_TAN_SLOW = 4, G_TAN_USER = 5 };

enum : u32 {
    G_KEY_LOOP = 0x1,
    G_KEY_CLAMP = 0x2,
    G_KEY_REVERSE = 0x4,
    G_KEY_TABLE_READY = 0x10000,
    G_KEY_TABLE_DIRTY = 0x20000,
    G_KEY_END = 0x40000,
    G_KEY_PLAY_FORWARD = 0x80000,
    G_KEY_PLAY_BACKWARD = 0x100000,
    G_KEY_EXTERN_TABLE = 0x200000,
    G_KEY_CYCLIC = 0x400000,
};

struct gKeyReal4 {
    float time;
    u8 inTanType;
    u8 outTanType;
    alignas(16) float inTan[4];
    alignas(16) float outTan[4];
    alignas(16) float values[4];
};
static_assert(sizeof(gKeyReal4) == 64);

struct gKeyControl {
    u32 flag;
    s16 keyNum;
    s16 maxKeyNum;
    s16 elementNum;
    s16 loopStartKey;
    s16 loopEndKey;
    s16 loopCount;
    s16 loopMax;
    u8 currentKeyNo;
    float currentTime;
    void* initData;
    gKeyReal4* keyTable;
};

// Null for fewer than one key.
gKeyControl* gKeyControlCreate(s16 keyNum, s16 elementNum);
void gKeyControlDestroy(gKeyControl* keyCtrl);
void gKeyControlSetKeyTime(gKeyControl* keyCtrl, int keyIndex, float time);
void gKeyControlSetKeyValue(gKeyControl* keyCtrl, int keyIndex, int elementIndex, float value);
void gKeyControlSetKeyValue3(gKeyControl* keyCtrl, int keyIndex, const float* value);
void gKeyControlSetKeyInTanType(gKeyControl* keyCtrl, int keyIndex, u8 inTanType);
void gKeyControlSetKeyOutTanType(gKeyControl* keyCtrl, int keyIndex, u8 outTanType);
// Computes the tangents after the keys are set: 1 when it did, 0 when null
// or nothing changed.
int gKeyControlUpdateKeyTable(gKeyControl* keyCtrl);
void gKeyControlSetTime(gKeyControl* keyCtrl, float time);
// The number of keys in use, up to the number created.
void gKeyControlSetKeyNum(gKeyControl* keyCtrl, int keyNum);
// The length of the path between two keys, summed over pieces no longer than
// lengthPer along the straight line between them.
float gKeyControlGetLengthKey(gKeyControl* keyCtrl, float lengthPer, int startKeyIndex, int endKeyIndex);
// Advances the time by `realTime`: 1 when advanced (also on reaching the
// end), 0 for null or once a non-looping controller has ended.
int gKeyControlUpdate(gKeyControl* keyCtrl, float realTime);
void gKeyControlGetKeyValue(gKeyControl* keyCtrl, float* values, float time);
void gKeyControlGetCurrentKeyValue(gKeyControl* keyCtrl, float* values);
