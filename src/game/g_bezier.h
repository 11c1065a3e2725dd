// Bezier key-frame controller: a vector of one to four floats animated along
// a cubic Bezier curve through time-stamped keys. Each controller is plain
// data in one engine-heap block (header, then the keys, unless the keys
// belong to someone else); nothing is global.
#pragma once
#include "zu/zu_types.h"

// Tangent types of a key side.
enum { G_TAN_SMOOTH = 0, G_TAN_LINEAR = 1, G_TAN_STEP = 2, G_TAN_FAST = 3, G_TAN_SLOW = 4, G_TAN_USER = 5 };
// The level scale of the types that build keys.
enum { G_VALUE_MIN = 0, G_VALUE_SMALLER, G_VALUE_SMALL, G_VALUE_NORMAL, G_VALUE_BIG, G_VALUE_BIGGER, G_VALUE_MAX };

enum : u32 {
    G_KEY_LOOP = 0x1,                 // time wraps inside the loop section
    G_KEY_CLAMP = 0x2,                // curve values clamped to [0, 1] lane by lane
    G_KEY_REVERSE = 0x4,              // updates run time backwards
    G_KEY_TABLE_READY = 0x10000,      // tangents computed at least once
    G_KEY_TABLE_DIRTY = 0x20000,      // a key changed since
    G_KEY_END = 0x40000,              // the time reached the end without looping
    G_KEY_PLAY_FORWARD = 0x80000,     // advanced forwards at least once
    G_KEY_PLAY_BACKWARD = 0x100000,   // advanced backwards at least once
    G_KEY_EXTERN_TABLE = 0x200000,    // the key table is the caller's
    G_KEY_CYCLIC = 0x400000,          // closed curve: the last key stands for the first
};

struct gKeyReal4 {
    float time;
    u8 inTanType;
    u8 outTanType;
    alignas(16) float inTan[4];    // minus the derivative per unit of time on arrival
    alignas(16) float outTan[4];   // the derivative per unit of time on leaving
    alignas(16) float values[4];
};
static_assert(sizeof(gKeyReal4) == 64);

struct gKeyControl {
    u32 flag;
    s16 keyNum;
    s16 maxKeyNum;
    s16 elementNum;     // 1 to 4
    s16 loopStartKey;
    s16 loopEndKey;
    s16 loopCount;      // wraps since the loop was set
    s16 loopMax;        // wraps allowed, -1 without limit
    u8 currentKeyNo;    // the segment found last: where the next search starts
    float currentTime;
    void* initData;     // the owner's, stored only
    gKeyReal4* keyTable;
};

// Null for fewer than one key, or when a heap scope's budget refuses the
// block. The element count is kept within 1 to 4.
gKeyControl* gKeyControlCreate(s16 keyNum, s16 elementNum);
// A new controller with the keys, state and loop of the source; null for none.
gKeyControl* gKeyControlCopy(const gKeyControl* srcKeyCtrl);
// The same copy into an existing controller, at most its own key count.
void gKeyControlInit(gKeyControl* keyCtrl, const gKeyControl* srcKeyCtrl);
void gKeyControlSetInitData(gKeyControl* keyCtrl, void* initData);
// A controller over the caller's keys, whose tangents are computed at once.
gKeyControl* gKeyControlCreateFromKeyReal4(gKeyReal4* keyTop, s16 keyNum, s16 elementNum);
// The same on an existing header; the keys' stored tangents are used as they are.
void gKeyControlInitFromKeyReal4(gKeyControl* keyCtrl, gKeyReal4* keyTop, s16 keyNum, s16 elementNum);
void gKeyControlDestroy(gKeyControl* keyCtrl);

// -1 or a count above the keys allocated selects all of them; counts below 1
// are refused.
void gKeyControlSetKeyNum(gKeyControl* keyCtrl, int keyNum);
// The loop section (start -1: key 0, end -1: the last key) and the number of
// wraps allowed (-1 without limit); sets G_KEY_LOOP.
void gKeyControlSetLoop(gKeyControl* keyCtrl, s16 loopStart, s16 loopEnd, s16 loopMax);
void gKeyControlSetKeyValue(gKeyControl* keyCtrl, int keyIndex, int elementIndex, float value);
void gKeyControlSetKeyValue3(gKeyControl* keyCtrl, int keyIndex, const float* value);
void gKeyControlSetKeyTime(gKeyControl* keyCtrl, int keyIndex, float time);
// A step into a key makes the previous key's way out a step too, and a step
// out of one the next key's way in.
void gKeyControlSetKeyInTanType(gKeyControl* keyCtrl, int keyIndex, u8 inTanType);
void gKeyControlSetKeyOutTanType(gKeyControl* keyCtrl, int keyIndex, u8 outTanType);
float gKeyControlGetKeyTime(const gKeyControl* keyCtrl, int keyIndex);
float gKeyControlGetMaxKeyTime(const gKeyControl* keyCtrl);
// mode 1 sets the bits, any other value clears them.
void gKeyControlSetFlg(gKeyControl* keyCtrl, u32 flag, int mode);
int gKeyControlCheckFlg(const gKeyControl* keyCtrl, u32 flag);

// Computes the tangents after the keys are set: 1 when it did, 0 when null
// or nothing changed.
int gKeyControlUpdateKeyTable(gKeyControl* keyCtrl);
// Sets the time under the loop rules of the direction played so far.
void gKeyControlSetTime(gKeyControl* keyCtrl, float time);
// A two-key move of n elements: key 0 = from at time 0, key 1 = to at `time`,
// with their tangent types; the table recomputed and the time back at 0.
void gKeyControlSetGlide(gKeyControl* keyCtrl, const float* from, const float* to, int n, float time, u8 in0,
                         u8 out0, u8 in1, u8 out1);
// Advances the time by `realTime` (backwards with G_KEY_REVERSE): 1 when
// advanced (also on reaching the end), 0 for null or once a non-looping
// controller has ended.
int gKeyControlUpdate(gKeyControl* keyCtrl, float realTime);
// The curve's value at `time` (elementNum floats).
void gKeyControlGetKeyValue(gKeyControl* keyCtrl, float* values, float time);
void gKeyControlGetCurrentKeyValue(gKeyControl* keyCtrl, float* values);
void gKeyControlGetLastKeyValue(const gKeyControl* keyCtrl, float* values);
// The arc length of the position (lanes 0 to 2) from one key to a later one,
// sampled at most lengthPer apart (and at least 5 samples per segment); 0 for
// keys out of range or two consecutive keys at one place.
float gKeyControlGetLengthKey(gKeyControl* keyCtrl, float lengthPer, int startKeyIndex, int endKeyIndex);
// Re-times the keys by arc length (key 0 at 0) with user tangents scaled to match.
void gKeyControlNormalizeKeyFromLength(gKeyControl* keyCtrl, float lengthPer);

// The first key at or after startTime; -1 when none.
int gKeyReal4FindStartKeyNo(const gKeyReal4* keyTop, int keyNum, float startTime);
// The number of keys from startTime to endTime, both included.
int gKeyReal4FindAnimKeyNum(const gKeyReal4* keyTop, int keyNum, float startTime, float endTime);
