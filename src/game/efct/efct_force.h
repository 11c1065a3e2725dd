// Force fields acting on the particles of a particle work. A force field is
// an effect instance of type 3 with its own frame, a kind that selects its
// behaviour from a registry filled at start-up, a variant (`type`) and time
// keys. Kinds below 256 add to the particles' force or edit them; kinds from
// 256 up are deflectors, which act after every force of the list.
#pragma once
#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_particle.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctFrame;
struct EfctInitData;
struct EfctParticle;
struct EfctParticleWork;

constexpr int FORCE_FIELD_TYPE = 3;

enum : u16 {
    FF_DUMMY = 0,
    FF_GRAVITY = 1,
    FF_WIND = 2,
    FF_TURBULENCE = 3,
    FF_ROTATER = 4,
    FF_ROTATER2 = 5,
    FF_MOTOR = 6,
    FF_PUSH = 7,
    FF_EXPLODE = 8,
    FF_AGING = 9,
    FF_AIR_RESIST = 10,
    FF_TWIST = 11,
    FF_TWIST2 = 12,
    FF_TORNADO = 13,
    FF_SPHERE_ORBIT = 14,
    FF_DEATH = 15,
    FF_OSCILATER = 16,
    FF_VEL_RATE = 17,
    FF_VIEW_CLIP = 18,
    FF_CAMERA = 19,
    FF_FOG_CLIP = 20,
    FF_SPIRAL = 21,
    FF_FORCE_NUMS = 22,
    FF_DEFLECTOR_START_ID = 256,
    FF_SQUARE_DEFLECTOR = 256,
    FF_SPHERE_DEFLECTOR = 257,
    FF_GROUND_DEFLECTOR = 258,
    FF_VEL_LIMITTER = 259,
    FF_VEL_REGULATER = 260,
    FF_SEA_HEIGHT = 261,
    FF_NULL_POS_SET = 262,
    FF_DEFLECTOR_END = 263,
    FF_END = 65535,
};
constexpr int FF_DEFLECTOR_NUMS = FF_DEFLECTOR_END - FF_DEFLECTOR_START_ID;

// Bits of the stored record's flg.
enum : u16 {
    FF_FLG_EMITTER_CHILD = 0x1,   // the frame hangs under the particle work's emitter frame
    FF_FLG_GROUND_PROBE = 0x8,    // the ground deflector probes the map under each particle
};

// The stored force-field record (type data of an init-data node of type 3).
struct EfctForceFieldInitData {
    u16 kind;
    u8 type;
    u8 paramKeyNums;
    EePtr32<void> paramKey;   // stored: offset from this record; then the key array
    u16 flg;
    u8 version;
    u8 cpad;
    u32 ipad;
    float pos[4];             // frame position (w ignored)
    float rot[4];             // frame rotation in degrees about X, Y, Z (w ignored)
};
static_assert(sizeof(EfctForceFieldInitData) == 48);

struct EfctForceField {
    EfctHeader header;               // header.frame is the force's own frame
    char dataName[32];
    u16 kind;
    u8 type;
    EfctForceFieldInitData* initData;
    void* work;                      // kind-owned (camera and spiral forces)
};

struct EfctForceFieldList {
    EfctForceField* pForceField;
    EfctForceFieldList* pNextFFList;
};

// The force list of one particle work: forces first (newest first), then
// deflectors in the order they were added.
struct EfctForceFieldWork {
    float timer;
    int FFNums;
    int particleNums;                // records the force pass runs over (the work's pNumMax)
    EfctFrame* frame;                // where frames of FF_FLG_EMITTER_CHILD forces hang
    EfctForceFieldList* pFFList;
    EfctForceFieldList* pFFLast;
};

// One batch of the force pass.
struct ForceFieldInputParticle {
    EfctParticle* particle;
    int particleNum;
    EfctParticleWork* particleWork;
    zuMat* invEmitterLTM;            // null for a world work; world -> work space for a local one
};

typedef EfctForceField* (*ff_construct_func)(EfctForceFieldInitData* initData);
typedef void (*ff_particle_func)(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
typedef void (*ff_destroy_func)(EfctForceField* ff);
typedef void (*ff_render_func)(EfctForceField* ff);
typedef void* (*ff_serialize_func)(EfctForceFieldInitData* copy, void* keys, int keyNums);
typedef void* (*ff_unserialize_func)(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
typedef void (*ff_init_data_destroy_func)(void* keys);
typedef int (*ff_init_data_valid_check_func)(void* keys, int keyNums);

// Registration: kinds 0 to 21 and 256 to 262 only; 1 returned.
int EfctForceFieldRegistry(int kind, ff_construct_func construct, ff_particle_func particleFunc,
                           ff_destroy_func destroy, ff_render_func render);
int EfctForceFieldRegisterSerialize(int kind, ff_serialize_func func);
int EfctForceFieldRegisterUnserialize(int kind, ff_unserialize_func func);
int EfctForceFieldRegisterInitDataDestroy(int kind, ff_init_data_destroy_func func);
int EfctForceFieldRegisterInitDataCheckInvalid(int kind, ff_init_data_valid_check_func func);
// The type-3 operations and the "ff00" prefix; the registry is emptied first.
int EfctForceFieldAttachECW();
int EfctForceFieldEEditParamAttachECW();

// A kind's construct, particle, destroy, render, unserialize and check
// functions at once (null ones registered as null).
int EfctForceFieldRegisterKind(int kind, ff_construct_func construct, ff_particle_func particleFunc,
                               ff_destroy_func destroy, ff_render_func render, ff_unserialize_func unserialize,
                               ff_init_data_valid_check_func check);

// The kind modules' registrations, in the order the control work calls them.
int EfctFNormalAttach();
int EfctFTurbulenceAttach();
int EfctFAirResistAttach();
int EfctFRotaterAttach();
int EfctFRotater2Attach();
int EfctFTwistAttach();
int EfctFViewClipAttach();
int EfctFCameraAttach();
int EfctFFogClipAttach();
int EfctFSpiralAttach();
int EfctDSphereAttach();
int EfctDGroundAttach();
int EfctDSeaHeightAttach();
int EfctDNullPosAttach();
// The fourteen kind attaches, in that order.
void EfctForceFieldAttachKinds();

// The force terms one particle work may compute a frame: the pass runs over
// all its records, each through every force, a turbulence one term per
// octave it may sum, another force one.
constexpr u64 EFCT_FORCE_TERM_MAX = 1u << 20;

// Force-field work of a particle work.
EfctForceFieldWork* EfctFFWorkInit(EfctFrame* frame);
// `table` is a null-ended table of 32-bit node addresses; the forces run
// over particleNums records, and one that would take the work past
// EFCT_FORCE_TERM_MAX is not added (reported).
EfctForceFieldWork* EfctFFWorkCreateFromData(EfctInitData** table, EfctFrame* frame, int particleNums);
void EfctFFWorkAdd(EfctForceFieldWork* work, EfctInitData** table);
EfctForceFieldList* EfctFFAdd(EfctForceFieldWork* work, EfctForceField* ff);
void EfctFFWorkDestroy(EfctForceFieldWork* work);
void EfctFFWorkUpdate();

// Lookups and edits; positions count from the head, 0 first.
int EfctFFWorkGetFFNoByName(EfctForceFieldWork* work, const char* name);
EfctForceField* EfctFFWorkGetFFByName(EfctForceFieldWork* work, const char* name);
EfctForceField* EfctFFWorkGetFFFromWork(EfctForceFieldWork* work, int no);
EfctForceFieldList* EfctFFWorkGetFFListFromWorkNo(EfctForceFieldWork* work, int no);
EfctForceFieldList* EfctFFWorkGetFFListFromWorkPointer(EfctForceFieldWork* work, EfctForceField* ff);
int EfctForceFieldWorkGetFFNums(EfctForceFieldWork* work, int* out);
void EfctFFWorkSetForceMatrix(EfctForceFieldWork* work, int no, zuMat* m);
EfctFrame* EfctFFWorkSetForceParentFrame(EfctForceFieldWork* work, int no, EfctFrame* parent);
void EfctFFWorkSetForcePos(EfctForceFieldWork* work, int no, zuFVec* pos);
EfctFrame* EfctForceFieldWorkSetAllFFParent(EfctForceFieldWork* work, EfctFrame* parent);
int EfctFFListDelete(EfctForceFieldWork* work, EfctForceFieldList* node);
int EfctFFDelete(EfctForceFieldWork* work, EfctForceField* ff);
int EfctFFDeleteByNo(EfctForceFieldWork* work, int no);
void ForceFieldRender();
void ForceFieldRenderByIndex(EfctForceFieldWork* work, int index);

// The force pass.
void EfctForceGetParticles(EfctForceFieldWork* ffWork, EfctParticleWork* work, float dt);
void EfctForceGetLocalParticles(EfctForceFieldWork* ffWork, EfctParticleWork* work, float dt);
void EfctForceTransparencyParticle(ForceFieldInputParticle* input, zuMat* ltm, float start, float end);

// The type-3 operations.
EfctHeader* EfctForceFieldCreate(void* initData);
int EfctForceFieldDestroy(EfctHeader* ff);
void* EfctForceFieldInitDataUnserialize(void* initData, int allocFlg);
int EfctForceFieldInitDataValidCheck(void* initData);
EfctForceFieldInitData* EfctForceFieldInitDataSerialize(EfctForceFieldInitData* initData);
void EfctForceFieldInitDataDestroy(EfctForceFieldInitData* initData);

// ---- shared by the kind modules ----

// The views through which the kinds' key records are read: interType, time
// and the first N values of a record.
struct EfctInter1Float {
    s32 interType;
    float time;
    float f[1];
};
struct EfctInter2Float {
    s32 interType;
    float time;
    float f[2];
};
struct EfctInter3Float {
    s32 interType;
    float time;
    float f[3];
};
struct EfctInter4Float {
    s32 interType;
    float time;
    float f[4];
};

// The values (`values` floats, 1 to 4, after interType and time) of the key
// array at time t, records `recordBytes` apart; 0 (out untouched) without
// keys or for another count of values.
int EfctForceSampleKeys(const void* keys, int keyNums, int recordBytes, float t, int values, float* out);
// The same over a force field's own keys (0 for a null force or record).
int EfctForceFieldSample(const EfctForceField* ff, int recordBytes, float t, int values, float* out);
// The force frame's transform for the batch: its local-to-world matrix, then
// for a local work the batch's invEmitterLTM.
void EfctForceFrameTransform(EfctForceField* ff, const ForceFieldInputParticle* input, zuMat* out);
// The common destroy: frame detached and destroyed, kind work and block freed.
void EfctForceFieldFree(EfctForceField* ff);
// A zero-filled force field (null when out of heap).
EfctForceField* EfctForceFieldAlloc();
// The same after refilling the shared noise tables, as most kinds' constructors do.
EfctForceField* EfctForceFieldAllocRefillNoise();
// Key arrays of `recordBytes` records at base + offset (in place or copied).
void* EfctForceKeysUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg, int recordBytes);
// 1 when no key has a value at `value` (a float index after time) of
// magnitude 0.001 or more; also for no keys.
int EfctForceKeysAllSmall(const void* keys, int keyNums, int recordBytes, int value);

// The particles the kinds that push act on: live and forced.
inline bool EfctForceParticleActive(const EfctParticle* p) {
    return (p->flag & (PARTICLE_UPDATE | PARTICLE_FORCE)) == (PARTICLE_UPDATE | PARTICLE_FORCE);
}

// Point (w = 1) and direction (w = 0) through a row-vector matrix.
inline zuFVec EfctForceApplyPoint(const zuMat& m, const zuFVec& p) {
    zuFVec r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return r;
}
inline zuFVec EfctForceApplyVector(const zuMat& m, const zuFVec& v) {
    zuFVec r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3];
    return r;
}
inline float EfctForceLength(const zuFVec& v) { return __builtin_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }
// Wraps into 0 .. 2pi (angles far outside take fmodf first).
float EfctForceWrapAngle(float a);
