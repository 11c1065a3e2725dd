// Scene characters: everything that stands in the 3D scene, a model instance
// with its skeleton and cluster animation or a bare transform. Two static
// pools (with and without a model) feed one list sorted by a priority word.
// Deletion is deferred: a deleted character stays in the list, marked
// invalid, until the once-per-frame release pass (SCExecDeleteAll).
//
// A handle (`id`) holds the pool index in bits 0..8, the pool in bits 9..10
// (1 with a model, 2 without) and a reuse count above; a stale handle no
// longer matches its entry.
#pragma once
#include "src/map3d/anime.h"
#include "src/map3d/clani.h"
#include "src/sys/s_model.h"

struct SubCharacter;
typedef void (*SCFunc)(SubCharacter* scp);

struct SubCharacter {
    zuMat mat;                 // world matrix: rotation and scale, row 3 = translation
    zuFVec pos;
    zuFVec rot;                // radians, wrapped into [-pi, pi] by the matrix update
    zuFVec speed;              // used by the move functions
    zuFVec ambient_offset;
    float scale;
    u32 status;                // SCB_ bits
    u32 priority;              // list sort key; (priority & 0xF000) is the layer
    SubCharacter* pre;
    SubCharacter* next;
    SubCharacter* parent;
    SCFunc function;
    SCFunc effecter_function;
    SCFunc pre_draw_function;
    SCFunc post_draw_function;
    SCFunc destructor;
    u32 id;
    u32 model_type;
    u32 chara_id;
    u32 color;
    float alpha;
    float alpha_by_z;
    float dst_alpha;
    float src_alpha;
    float remain_time;
    float change_time;
    float z_in_view_coordinate;
    void* route_data_top;
    zuFVec* route_point_top;
    s32 move_status;
    s32 now_point;
    u32 counter;
    float dt;
    s32 route_type;
    s32 talk_status;
    void* route_efct_ptr;
    u16 radius;
    u16 hit_width;
    u16 hit_depth;
    u16 parent_id;
    void* efct_work;
    void* hit_work;
    u16 shoes_type;
    s16 alpha_id;
};

struct SubCharacterDisp {
    SubCharacter sc;
    zuAnime3d anime;
    ClusterAnime* cluster_anime;
    void* models[3];
    ModelWork* work;
    void* data;                        // skeleton patch data for the drawer
    ModelDrawHookType model_draw_hook;
};

// Status bit numbers.
enum {
    SCB_VALID_BIT,
    SCB_WITH_MODEL_BIT,
    SCB_ANIME_EXEC_BIT,
    SCB_ANIME_LOOP_BIT,
    SCB_DISPLAY_BIT,
    SCB_NO_SHADOW_BIT,
    SCB_ROT_ZYX_BIT,
    SCB_BACKGROUND_BIT,
    SCB_VIEW_SHAVOL_BIT,
    SCB_ANIME_UPDATE_BIT,
    SCB_ROT_MAT_BIT,
    SCB_SEMITRANS_BIT,
    SCB_ANIME_PAUSE_BIT,
};

enum : u32 {
    SCB_VALID = 1u << SCB_VALID_BIT,
    SCB_WITH_MODEL = 1u << SCB_WITH_MODEL_BIT,
    SCB_ANIME_EXEC = 1u << SCB_ANIME_EXEC_BIT,
    SCB_ANIME_LOOP = 1u << SCB_ANIME_LOOP_BIT,
    SCB_DISPLAY = 1u << SCB_DISPLAY_BIT,
    SCB_NO_SHADOW = 1u << SCB_NO_SHADOW_BIT,
    SCB_ROT_ZYX = 1u << SCB_ROT_ZYX_BIT,
    SCB_BACKGROUND = 1u << SCB_BACKGROUND_BIT,
    SCB_VIEW_SHAVOL = 1u << SCB_VIEW_SHAVOL_BIT,
    SCB_ANIME_UPDATE = 1u << SCB_ANIME_UPDATE_BIT,
    SCB_ROT_MAT = 1u << SCB_ROT_MAT_BIT,
    SCB_SEMITRANS = 1u << SCB_SEMITRANS_BIT,
    SCB_ANIME_PAUSE = 1u << SCB_ANIME_PAUSE_BIT,
};

enum : u32 {
    SC_PRI_MIN = 0,
    SC_PRI_FARBG = 4096,
    SC_PRI_FARBG_ZUPDATE = 8192,
    SC_PRI_BG = 12288,
    SC_PRI_BG_OBJ = 16384,
    SC_PRI_BG_S = 20480,
    SC_PRI_CHARA = 24576,
    SC_PRI_WATER = 28672,
    SC_PRI_BG_F = 32768,
    SC_PRI_BG_F2 = 36864,
    SC_PRI_CHARA_F = 40960,
    SC_PRI_EFFECT = 45056,
    SC_PRI_MAX = 61440,
};

enum {
    SC_WORK_MAX = 100,
    SC_WORK_NM_MAX = 50,
    SC_ID_MODEL = 0x200,      // pool bits of a model character's handle
    SC_ID_NO_MODEL = 0x400,
    SC_ID_REUSE = 2048,       // added to a handle at each deletion
};

struct SubManWork {
    SubCharacterDisp work[SC_WORK_MAX];
    SubCharacter work_nm[SC_WORK_NM_MAX];
    SubCharacterDisp* free;
    SubCharacter* free_nm;
    SubCharacter* head;
    SubCharacter* pre_check_chara;
    u32 pre_check_id;
    u16 total;
    u16 nm_total;
};

// Lifetime and list.
int InitSubMan();
void QuitSubMan();
// Null when the pool is empty, or when a block of the model is refused (in
// a heap scope: zu_memory.h).
SubCharacter* SCCreateCharacter(u32 id, void* model, void* anime);
SubCharacter* SCCreateNoModelCharacter(u32 id);
void SCDeleteCharacter(SubCharacter* scp);
void SCDeleteAllCharacter();
void SCExecDeleteAll();
SubCharacter* SCGetHeadCharacter();
int SCGetCharaTotal();
int SCGetNoModelCharaTotal();
int SCCountFree(int mode);
SubCharacter* SCSearchID(u32 id);
SubCharacter* SCSearchPriority(u32 pri);
SubCharacter* SCSearchPriorityGreater(u32 pri);

// Status switches and queries.
void SCRotZYXSwitch(SubCharacter* scp, int sw);
void SCDisplaySwitch(SubCharacter* scp, int sw);
void SCAnimeSwitch(SubCharacter* scp, int sw);
void SCLoopAnimeSwitch(SubCharacter* scp, int sw);
void SCViewShavolSwitch(SubCharacter* scp, int sw);
void SCSemitransSwitch(SubCharacter* scp, int sw);
void SCAnimePauseSwitch(SubCharacter* scp, int sw);
void SCShadowSwitch(SubCharacter* scp, int sw);
void SCSetAnimeMatrixUpdate(SubCharacter* scp);
void SCBackgroundSwitch(SubCharacter* scp, int sw);
u32 SCGetDisplaySwitch(const SubCharacter* scp);
u32 IsSCLoopAnime(const SubCharacter* scp);
u32 IsSCWithModel(const SubCharacter* scp);
u32 IsSCValid(const SubCharacter* scp);
u32 IsSCAnimePause(const SubCharacter* scp);

// Plain fields.
void SCSetFunction(SubCharacter* scp, SCFunc func);
void SCSetEffecterFunction(SubCharacter* scp, SCFunc func);
void SCSetDestructor(SubCharacter* scp, SCFunc func);
void SCSetPreDrawFunction(SubCharacter* scp, SCFunc func);
void SCSetPostDrawFunction(SubCharacter* scp, SCFunc func);
void SCSetSkeltonPatch(SubCharacter* scp, void* data);
void SCSetModelDrawHook(SubCharacter* scp, ModelDrawHookType hook);
void* SCModelAdr(SubCharacter* scp);
ModelWork* SCModelWorkAdr(SubCharacter* scp);
zuAnime3d* SCAnime3d(SubCharacter* scp);
zuSkelton* SCSkelton(SubCharacter* scp, int n);
zuMat* SCSkeltonMat(SubCharacter* scp, int n);
int IsSCSetKey(SubCharacter* scp, int n);
void SCSetSkeltonHookData(SubCharacter* scp, int n, int data);
void SCSetAnime3dHook(SubCharacter* scp, zuAnime3dHook func);
void SCSetAnime3dHook2(SubCharacter* scp, zuAnime3dHook2 func, void* data);
void SCSetSkeltonMat(SubCharacter* scp, int n, const zuMat* mat);

// Transform.
void SCSetPos(SubCharacter* scp, const zuFVec* v);
void SCSetPosStrong(SubCharacter* scp, const zuFVec* v);
void SCSetPosXYZ(SubCharacter* scp, float x, float y, float z);
void SCSetPosStrongXYZ(SubCharacter* scp, float x, float y, float z);
void SCSetPosXZ(SubCharacter* scp, float x, float z);
void SCSetPosY(SubCharacter* scp, float y);
void SCAddPos(SubCharacter* scp, const zuFVec* v);
void SCAddPosXYZ(SubCharacter* scp, float x, float y, float z);
void SCAddPosXZ(SubCharacter* scp, float x, float z);
void SCAddPosY(SubCharacter* scp, float y);
void SCSetRotMat(SubCharacter* scp, const zuMat* m);
void SCSetRot(SubCharacter* scp, const zuFVec* v);
void SCSetRotXYZ(SubCharacter* scp, float x, float y, float z);
void SCSetRotY(SubCharacter* scp, float y);
void SCAddRot(SubCharacter* scp, const zuFVec* v);
void SCAddRotXYZ(SubCharacter* scp, float x, float y, float z);
void SCAddRotY(SubCharacter* scp, float y);
void SCTurnRotY(SubCharacter* scp, float speed, float y);
void SCTurnScp(SubCharacter* scp, float speed, const SubCharacter* look);
void SCSetScale(SubCharacter* scp, float s);
void SCScale(SubCharacter* scp, float s);
void SCSetAmbientOffset(SubCharacter* scp, const zuFVec* v);
void SCGetAmbientOffset(const SubCharacter* scp, zuFVec* v);
void SCSetAmbientOffsetDefault(SubCharacter* scp);
void SCUpdateMatrix(SubCharacter* scp);

// Animation. An animation is the address of its data; -1 and 0 mean none.
void* AnimeToAdr(void* anime);
void* ClusterAnimeToAdr(void* anime);
void SCSetAnime(SubCharacter* scp, void* anime, int flag);
void SCJointAnime(SubCharacter* scp, void* anime, int flag, int frame);
void SCJointAnimeFrame(SubCharacter* scp, void* anime, int flag, int frame, int comp_frame);
void SCResetAnime(SubCharacter* scp);
void SCSetAnimeFrame(SubCharacter* scp, int frame);
void SCSetToLastAnimeFlame(SubCharacter* scp);
int SCNowAnimeFrame(SubCharacter* scp);
int SCTotalAnimeFrame(SubCharacter* scp);
void SCSetAnimeSpeed(SubCharacter* scp, float s);
float SCGetAnimeSpeed(SubCharacter* scp);
int IsSCAnimeAddrSameToAnimeAddr(SubCharacter* scp, void* anime);
int IsSCAnimeJointing(SubCharacter* scp);
int IsSCAnimeFrameInitialized(SubCharacter* scp);
int IsSCAnimeRunning(SubCharacter* scp);
int IsSCClusterAnimeRunning(SubCharacter* scp);
void SCSetClusterAnime(SubCharacter* scp, void* anime, int flag);
void SCSetClusterAnimeFrame(SubCharacter* scp, int frame);

// Model.
// False when a block of the model is refused (in a heap scope: zu_memory.h);
// the character is then left without a model.
bool SCSetModel(SubCharacter* scp, void* model, void* anime);
void SCSetModelLightCheckCallback(SubCharacter* scp, int lighting_for_part, ModelLightCheckType func);
int SCGroupDrawFlag(SubCharacter* scp, int id);
void SCSetGroupDrawFlag(SubCharacter* scp, int id, int flag);
int SCGroupFlashFlag(SubCharacter* scp, int id);
void SCSetGroupFlashFlag(SubCharacter* scp, int id, int flag);
zuFVec* SCFlashColor(SubCharacter* scp);
void SCSetFlashFlag(SubCharacter* scp, int flag);
void SCSetTexFake(SubCharacter* scp, u32 no, u32 fake_no);
void SCSetTexFakeT(SubCharacter* scp, u32 no, u32 tno);
void SCSetTexFakeC(SubCharacter* scp, u32 no, u32 cno);
void SCSetTexFakeBoth(SubCharacter* scp, u32 no, u32 tno, u32 cno);
void SCResetTexFake(SubCharacter* scp);
int SCTexmatFlag(SubCharacter* scp, u32 tex_no);
void SCSetTexmatFlag(SubCharacter* scp, u32 tex_no, int flag);
zuMat* SCTexmat(SubCharacter* scp, u32 tex_no);
void SCResetTexmat(SubCharacter* scp);
int SCExistTexture(SubCharacter* scp, u32 texno, int enable_group_flag);
int SCGetModelFuncSkeletonNo(SubCharacter* scp, int func_id);

// Opacity.
float SCAlpha(const SubCharacter* scp);
float SCAlphaByZ(const SubCharacter* scp);
void SCSetAlpha(SubCharacter* scp, float a);
void SCSetAlphaSmooth(SubCharacter* scp, float a, float time);
void SCUpdateAlpha(SubCharacter* scp, float dt);

// Per frame and drawing.
void SCExecFunctionAll();
void SCUpdate(SubCharacter* scp);
void SCAnimeMatrixUpdateAll();
void SCAnimeMatrixUpdate(SubCharacter* scp);
void SCCalculateZ();
void SCSortZ_KeepPriority(u32 mask);
void SCSortZ();
void SCSortZ_DebugPrint();
void SCDrawOne(SubCharacter* scp, const zuMat* ws_mat);
void SCDrawDirect(SubCharacter* scp, const zuMat* ws_mat);
const zuMat* SCTopSkeletonMatrix(SubCharacter* scp);
void SCGetTopSkeletonPos(SubCharacter* scp, zuFVec* pos);
void SCSetShadowDepth(SubCharacter* scp, float depth);
void SCSetShadowRadius(SubCharacter* scp, float radius);
void SCSetShadowFalloff(SubCharacter* scp, float falloff);
void SCSetShadowAll(SubCharacter* scp, float depth, float radius, float falloff);

// Bind pose.
void SCSetRelativeMatrices(SubCharacter* scp, int init_flag);
void SCReconstructSkeletonMatrices(SubCharacter* scp);
