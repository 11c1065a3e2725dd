// The emitter of a particle work: a frame in the effect frame tree, a shape
// chosen by type from the dispatch tables, the shape's random numbers and
// the move-to-camera offset used while drawing.
#pragma once
#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_frame.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

enum : int {
    EMITTER_TYPE_SQUARE = 0,
    EMITTER_TYPE_BONE = 1,
    EMITTER_TYPE_SPHERE = 2,
    EMITTER_TYPE_DONUTS = 3,
    EMITTER_TYPE_DONUTS2 = 4,
    EMITTER_TYPE_DONUTS3 = 5,
    EMITTER_TYPE_ARMS = 6,
    EMITTER_TYPE_DONUTS4 = 7,
    EMITTER_TYPE_DONUTS5 = 8,
    EMITTER_TYPE_CORN = 9,
    EMITTER_TYPE_SPECIALCORN = 10,
    EMITTER_TYPE_TRAPEZIA = 11,
    EMITTER_TYPE_FRAME = 12,
    EMITTER_TYPE_SP_SPHERE = 13,
    EMITTER_TYPE_CYLINDER = 14,
    EMITTER_TYPE_SP_CIRCLE_COL = 15,
    EMITTER_TYPE_ATOMIC = 16,
    EMITTER_TYPE_BG_GROUND = 17,
    EMITTER_TYPE_CAMERA = 18,
    EMITTER_TYPE_BONES = 19,
    EMITTER_TYPE_RAIN = 20,
    EMITTER_TYPE_FOG = 21,
    EMITTER_TYPE_NULL = 22,
    EMITTER_TYPE_SPLIT = 23,
    EMITTER_TYPE_DONUTS6 = 24,
    EMITTER_TYPE_GRID = 25,
    EMITTER_TYPE_DONUTS7 = 26,
    EMITTER_TYPE_CUBOID = 27,
    EMITTER_TYPE_NUMS = 28,
    EMITTER_TYPE_MAX = 255,
};

// Birth types (emitterBirthType): where on its shape a particle is born.
// EMITTER_BIRTH_POINT takes its positions from the fixed seeds.
constexpr int EMITTER_BIRTH_SURFACE = 0;
constexpr int EMITTER_BIRTH_EDGE = 1;
constexpr int EMITTER_BIRTH_VERTEX = 2;
constexpr int EMITTER_BIRTH_POINT = 3;
constexpr int EMITTER_BIRTH_CENTER = 4;
// emitterFlg: the frame moves toward the camera while drawing.
constexpr s16 EMITTER_FLG_MOVE_TO_CAMERA = 0x2;

// The stored emitter (24 bytes; offsets from the record's start). In the
// usable form the offsets are addresses; a version-0 record stores its
// rotation inline at offset 12, which the usable form replaces by a pointer.
struct EfctEmitterInitData {
    s16 emitterType;
    s16 paramKeyNums;
    EePtr32<void> paramKey;
    s16 emitPointNums;          // low byte used
    u8 emitterBirthType;
    u8 version;                 // 0, 1 or 2
    EePtr32<zuFVec> rotate;     // degrees
    s32 initFlg;
    EePtr32<char> boneDataName; // version 2 only
};
static_assert(sizeof(EfctEmitterInitData) == 24);

struct EfctEmitterWork {
    s16 emitterType;
    s16 emitterFlg;
    EfctFrame* emitterFrame;    // null for types 12 and 16
    EfctFrame frame;
    zuMat rot;
    zuFVec vel;                 // added to every emitted velocity
    int* rndSeeds;
    float tmp1;
    zuFVec vec1, vec2, vec3;
    u8 emitPointNums;
    s16 emitPoint;
    void* work;                 // the shape's own work
    float moveToCameraRate;
    void* boneInfoData;
    char* boneDataName;
    EfctEmitterInitData* initData;
};

// One emission's parameters, filled by the particle work, read by the shapes.
struct EfctEmitterFuncParam {
    int pType;                  // 0 world, 1 local
    EfctEmitterWork* emitterWork;
    float birthVel;
    float birthVelChange;
    float birthVelEmission;     // cone half-angle, degrees
    float time;
    float realTime;
    zuFVec particlePos;
    zuFVec particleVel;
};

typedef void* (*EfctEmitterInitFunc)(EfctEmitterWork*);
typedef void (*EfctEmitterDestroyFunc)(EfctEmitterWork*);
typedef int (*EfctEmitterFunc)(EfctEmitterFuncParam*, zuFVec* particlePos, zuFVec* particleVel);
typedef void (*EfctEmitterRestartFunc)(EfctEmitterWork*);
typedef void (*EfctEmitterUpdateFunc)(EfctEmitterWork*, float time);
typedef void* (*EfctEmitterKeyUnserializeFunc)(void* base, int offset, int keyNums, int allocFlg);
typedef void (*EfctEmitterParamKeyDestroyFunc)(void* keys);

// 1 when stored data of this type can be loaded and emit: a known type with
// an emission and a key unserialize slot.
int EfctEmitterTypeUsable(int type);

EfctEmitterWork* EfctEmitterWorkCreate(EfctEmitterInitData* data);
// Sets up a zero-filled emitter; null for null data.
EfctEmitterWork* EfctEmitterWorkInit(EfctEmitterWork* ew, EfctEmitterInitData* data);
void EfctEmitterWorkClear(EfctEmitterWork* ew);
void EfctEmitterWorkDestroy(EfctEmitterWork* ew);
void EfctEmitterWorkUpdate(EfctEmitterWork* ew, float time);
void EfctEmitterWorkRestart(EfctEmitterWork* ew);
// The shape's emission: 0 when nothing was emitted, else 1 + the point used.
int EfctEmitterWorkEmit(EfctEmitterWork* ew, EfctEmitterFuncParam* param, zuFVec* pos, zuFVec* vel);
void EfctEmitterWorkSetSubChara(EfctEmitterWork* ew, int charaID, void* subChara);
// n uniform numbers in steps of 1 / rnd (rnd below 1 taken as 1), or the
// fixed seeds from a random start with birth type 3.
void EfctEmitterWorkGetRndReal(EfctEmitterWork* ew, float* value, int valueNum, int rnd);
void EfctEmitterWorkGetRnd(EfctEmitterWork* ew, int* value, int valueNum, int max);
void EfctEmitterMoveToCameraPos(EfctEmitterWork* ew);
void EfctEmitterWorkInitFrame(EfctEmitterWork* ew, EfctFrame* parentFrame, zuMat* matrix);
void EfctEmitterWorkSetFrame(EfctEmitterWork* ew, EfctFrame* frame);
void EfctEmitterWorkUpdateVel(EfctEmitterWork* ew, zuFVec* vel);
void EfctEmitterWorkClearVel(EfctEmitterWork* ew);
void EfctEmitterWorkRender(EfctEmitterWork* ew, float time);

// The usable record of the stored one at top + offset; null for offset 0 and
// for a record that lies outside its binary or whose type cannot emit.
EfctEmitterInitData* EfctEmitterInitDataUnserialize(u32 offset, char* top, int allocFlg);
// Frees a heap copy made with allocFlg.
void EfctEmitterInitDataDestroy(EfctEmitterInitData* data);

// The stored record `kind` (its type's name) of `size` bytes at top + offset
// (offsets count modulo 2^32), claimed written; null, reported, when it is
// not on a 4-byte boundary inside the binary being unserialized or meets
// another claimant.
void* EfctRecordAt(char* top, u32 offset, u32 size, const char* kind);

// Shared zero vector: the rotation of version-0 records used in place.
extern const zuFVec efct_zero_vector;

// Float to int as the vector unit converts: saturating at the int limits,
// NaN by its sign bit.
inline int EfctFloatToInt(float f) {
    if (f != f) return __builtin_signbit(f) ? -2147483647 - 1 : 2147483647;
    if (f >= 2147483648.0f) return 2147483647;
    if (f <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(f);
}

// Shape keys: records of keyBytes bytes that begin with interType and time,
// followed by float values. Looks up time `time` among keyNums keys, writes
// the `floats` values after the time (held or interpolated) into out and
// returns the index of the key the values come from. Equal times hold.
int EfctEmitterShapeKeyLookup(const void* keys, int keyBytes, int keyNums, float time, int floats, float* out);

// The same into a signed 16-bit value, saturating.
inline int EfctFloatToS16(float f) {
    const int i = EfctFloatToInt(f);
    return i > 32767 ? 32767 : (i < -32768 ? -32768 : i);
}

// A screen coordinate, size or offset (pixels or GS units) that offsets are
// then added to: EfctFloatToInt held to [-2^24, 2^24 - 1]. A GS coordinate
// keeps 16 bits, so the few terms of a coordinate add without leaving an
// int, and a saturated value keeps its low 16 bits (INT_MAX and 2^24 - 1 end
// in 0xFFFF, INT_MIN and -2^24 in 0): the vertex is where the console's
// wrapping sum puts it.
inline constexpr int EFCT_COORD_MIN = -(1 << 24), EFCT_COORD_MAX = (1 << 24) - 1;
inline int EfctFloatToCoord(float f) {
    const int i = EfctFloatToInt(f);
    return i > EFCT_COORD_MAX ? EFCT_COORD_MAX : (i < EFCT_COORD_MIN ? EFCT_COORD_MIN : i);
}
