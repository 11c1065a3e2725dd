// Skeleton animation: data files of key-framed bone poses and the player
// that turns them into model-space bone matrices.
//
// A file is used in place. It starts either with the 8-byte header
// AnimeDataOld followed by the frame stream, or with the 16-byte AnimeData
// whose prefix also points at an optional table of frames a seek may start
// decoding from. The player advances fps x dt frames per update, keeps the
// poses of the current and the next whole frame, interpolates between them,
// eases bones through complements stored in the data and blends from the pose
// on screen into a newly started animation.
#pragma once
#include "zu/zu_vector.h"

constexpr u32 ANIME_DATA_ID = 0x20000703u;

// Header flags.
enum : u16 {
    ANIME_FLAG_LOOP = 0x1,
    ANIME_FLAG_VERSION = 0x6,     // 2: 16-bit stream, 4: 32-bit, 6: 16-bit 4.12 angles
    ANIME_FLAG_IMM_FRAMES = 0x8,  // extended layout only
};

enum : u16 {
    ANIME_VERSION_FF = 2,
    ANIME_VERSION_F = 4,
    ANIME_VERSION_SF = 6,
};

struct AnimeDataOld {
    u16 speed;
    u16 flags;
    u16 frames;
    u16 models;
};
static_assert(sizeof(AnimeDataOld) == 8);

struct AnimeData {
    u32 id;
    u32 sub;            // offset from the data start to an AnimeDataSub
    AnimeDataOld param;
};
static_assert(sizeof(AnimeData) == 16);
static_assert(offsetof(AnimeData, param) == 8);

struct AnimeDataSub {
    u32 imm_frame_tab;  // offset from this record to an ImmFrames; 0 = none
};
static_assert(sizeof(AnimeDataSub) == 4);

struct ImmFrameTab {
    u16 frame;
    u16 pad;
    s32 ofs;            // offset from the AnimeDataSub to the frame's data
};
static_assert(sizeof(ImmFrameTab) == 8);

struct ImmFrames {
    u16 frames;
    u16 pad;
    ImmFrameTab tab[1];
};
static_assert(offsetof(ImmFrames, tab) == 4);

// Key types of the 4-bit per-bone codes (bit 3 is the key flag).
enum {
    TYPE_NOP = 0,
    TYPE_ROT = 1,
    TYPE_ROT_TRANS = 2,
    TYPE_ROT_COMP = 3,
    TYPE_ROT_TRANS_COMP = 4,
    TYPE_ROT_COMP_TRANS = 5,
    TYPE_ROT_TRANS_COMP_TRANS = 6,
};
constexpr int ANIME_KEY_FLAG = 0x8;

enum {
    ANIME_EXEC_TYPE0 = 0,
    ANIME_EXEC_TYPE1 = 1,
};

enum {
    ANIME_KEY_NORMAL = 0,
    ANIME_KEY_TRIGGER = 1,
    ANIME_KEY_TRIGGER2 = 2,
};

struct zuSkelton {
    zuMat m;            // model-space matrix
    zuMat local_m;      // bind pose relative to the parent
    zuQuat local_q;     // rotation target
    zuFVec local_t;     // translation target
    zuQuat base_q;      // pose of the base frame
    zuFVec base_t;
    zuFVec src_t;       // complement or blend start position
    zuFVec axis;        // complement axis (xyz) and angle (w)
    zuQuat backup_q;    // rotation saved when a blend starts
    u16 c_count;        // complement remaining, 32768 = all
    u16 c_delta;        // its decrement per frame
    s8 change;          // matrix must be rebuilt this pass
    char comp;          // a complement is running
    char is_key;
    u8 untouchable;     // nonzero: driven by the player's hook
    zuSkelton* next;
    zuSkelton* parent;
};

struct zuAnime3d;
typedef void (*zuAnime3dHook)(zuMat* out, zuAnime3d* ap, zuSkelton* sk, int untouchable);
typedef int (*zuAnime3dHook2)(zuMat* out, zuAnime3d* ap, const zuMat* rot, int n);

struct zuAnime3d {
    zuSkelton* top;
    u8* key;                 // one key byte per bone, engine heap
    AnimeDataOld* anime;     // header of the current data
    const u8* frame_top;     // read position in the frame stream
    float timer;             // frame position; -1 = not started
    float speed;
    u16 c_count;             // blend counter
    u16 c_delta;
    s16 base_frame;
    s16 next_frame;
    s16 sk_num;
    char is_ok;
    char is_comp;
    char ext;                // the data has the extended prefix
    zuAnime3dHook hook;
    zuAnime3dHook2 hook2;
    void* hook2_data;
};

// A frame decoder: decodes one frame at p into the bones and returns the
// position after it.
typedef const u8* (*zuAnime3dDecoder)(zuAnime3d* ap, const u8* p);

int zuInitAnime3d();
void zuAnime3dSetFPS(float fps);
void zuAnime3dSetDT(float dt);
void zuAnime3dSetDF(float df);
void zuAnime3dSetExecType(int type);
void zuAnime3dSetInterpolationFlag(int flag);

void zuAnime3dSetSkeleton(zuAnime3d* ap, zuSkelton* top, int n);
void zuAnime3dResetSkeleton(zuAnime3d* ap);
zuSkelton* zuGetAnime3dSkelton(zuAnime3d* ap, int n);
int zuAnime3dIsKey2(zuAnime3d* ap, int n, int key_mode);

int zuGetAnime3dLoopFlag(const void* data);
int zuGetAnime3dFrames(const void* data);
int zuAnime3dIsSame(const zuAnime3d* ap, const void* data);
zuAnime3dDecoder CheckVersion(int ver);

int zuSetAnime3d(zuAnime3d* ap, void* data);
void zuResetAnime3d(zuAnime3d* ap);
int zuExecAnime3d(zuAnime3d* ap, int do_loop);
void zuSetAnime3dFrame(zuAnime3d* ap, int frame);
void zuInterAnime3d(zuAnime3d* ap, void* data, int frames);
void zuInterAnime3dFrame(zuAnime3d* ap, void* data, int frames, int comp_frame);

float zuSFtoF(u16 h);

// Steps of the player, exposed for the scene characters and tests.
const u8* Exec(zuAnime3d* ap, const u8* p);
const u8* ExecFF(zuAnime3d* ap, const u8* p);
const u8* ExecSF(zuAnime3d* ap, const u8* p);
void zuMulMatrixTrans(zuMat* out, const zuMat* rot, const zuFVec* t, const zuMat* parent);

// Quaternion helpers computing what the engine's functions of the same name
// without the underscore compute.
void zuVu0RotQuatXYZ_(zuQuat* q, const zuFVec* rot);
void zuVu0QuatFromAxisRot_(zuQuat* q, const zuFVec* axis, float r);
void zuVu0InterQuat_(zuQuat* q, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatToMat_(zuMat* m, const zuQuat* q);
void sincos(float x, float* s, float* c);
