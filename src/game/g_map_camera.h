// Map cameras: the camera blocks (".cams") of the current map, the choice of
// the record that applies to the target point, and the per-frame move of the
// camera with its easing, handed to the view manager and the scene context.
// Blocks are used in place; nothing is allocated. Layout in docs/map-camera.md.
#pragma once
#include "zu/zu_vector.h"

// Camera types (`typeCamera`).
enum {
    MAP_CAMERA_TYPE_FIX = 0,
    MAP_CAMERA_TYPE_PATH = 1,
    MAP_CAMERA_TYPE_FOLLOW = 2,
    MAP_CAMERA_TYPE_FOLLOW_PATH = 3,
    MAP_CAMERA_TYPE_FOLLOW_PATH_AL = 4,
    MAP_CAMERA_TYPE_FREE = 5,
    MAP_CAMERA_TYPE_NUM = 6,
};

constexpr int MAP_CAMERA_BLOCK_MAX = 16;
// Active index of the built-in free camera; -1 is none.
constexpr int MAP_CAMERA_INDEX_FREE = -2;
constexpr int MAP_CAMERA_INDEX_NONE = -1;
// Score of a record that does not apply; records with priority 0 pay the
// penalty on top of their score.
constexpr int MAP_CAMERA_SCORE_NONE = 0x7FFFFFFF;
constexpr int MAP_CAMERA_SCORE_LOW_PRIORITY = 0x3FFFFFFF;

// Head of a camera block: then `numCamera` byte offsets (from the block's
// start) of the records.
struct CameraBlockHeader {
    s32 numCamera;
    s32 sizeTotal;
    s32 pad1;
    s32 pad2;
};
static_assert(sizeof(CameraBlockHeader) == 16);

// Head of a record; the type data (a path for the path types) lies
// `offsetToData` bytes from its start.
struct CameraInfoHeader {
    s32 sizeTotal;
    s32 offsetToData;
    s32 pad1;
    s32 pad2;
};
static_assert(sizeof(CameraInfoHeader) == 16);

struct CameraParameter {
    s32 typeCamera;
    float fDistanceTolerance;    // not used by the map camera
    float fLimitAngle;           // full cone angle, degrees
    float fAgility;              // percent of the way closed per 1/29.97 s
    zuFVec vecPosition;
    zuFVec vecTarget;
    float fFovy;                 // degrees
    float fNearPlane;
    float fFarPlane;
    s32 bFog;
    zuFVec ftblFogColor;         // r, g, b in 0..1, a the fog power
    float fFogNear;
    float fFogFar;
    float fOffsetTargetHeight;
    float fdegRoll;
    s32 bChangeQuick;
    float fSpeed;                // units per second
    float fminDistanceToChara;
    float fmaxDistanceToChara;
    zuFVec vecFollowOffset;
    zuFVec Planes[6];            // nx, ny, nz, d; inside is below 0 for all
    zuFVec AreaVertices[8];      // not read at run time
    s32 iPriority;
    float fminLimitPitch;        // radians
    float fmaxLimitPitch;
    u32 bExtFocus : 1;
    u32 bExtPadding : 31;
};
static_assert(sizeof(CameraParameter) == 368);

// Focus-filter levels handed to the battle camera.
struct FocusParameter {
    s32 size;
    s32 typeFilter;
    struct {
        s32 numFilter;
        float fDistance;
    } table[4];
};
static_assert(sizeof(FocusParameter) == 40);

// Bytes of a record up to its type data: header, parameter and focus data.
constexpr unsigned CAMERA_RECORD_FOCUS_OFFSET = sizeof(CameraInfoHeader) + sizeof(CameraParameter);
static_assert(CAMERA_RECORD_FOCUS_OFFSET == 384);

struct CameraWork {
    CameraParameter* pCameraParameter;
    float fTimeCount;
    float fCurrentPointOnPath;   // 0..1 on the path of path cameras
    float radPitch;
    float radYaw;
    float addPitchTarget;        // corrections still to be fed in
    float addYawTarget;
    float fFovy;                 // radians
    s32 resultCorrectType;
    zuFVec vecPosition;
    zuFVec vecTarget;
};

struct _tagMapCameraManager {
    s32 numCameraTotal;
    s32 numCameraBlock;
    s32 idxCurrentCamera;
    s32 idxPreCamera;
    u32 bUpdateViewMatrix : 1;
    u32 bEvaluateCamera : 1;
    u32 bInterpolation : 1;
    u32 bForceFreeCamera : 1;
    u32 bReverseUpDownForFreeCamera : 1;
    u32 bReverseLeftRightForFreeCamera : 1;
    u32 bDisableFogPowColor : 1;
    u32 bAutoCorrectTargetHeight : 1;
    u32 bForceLimitPitchMax : 1;
    u32 bForceLimitPitchMin : 1;
    u32 bCameraDistanceCorrection : 1;
    s32 timeDisableChangeCamera;
    s32 countDisableChangeCamera;
    s32 enable_fps_mode;
    s32 search_better_position;
    float fminLimitPitch;
    float fmaxLimitPitch;
    float fDistanceCorrectRatio;
    float fHeightOffsetForFpsCamera;
    zuFVec vecTargetPosition;
    CameraBlockHeader* pBindData[MAP_CAMERA_BLOCK_MAX];
    CameraParameter FreeCameraWork;
};

// The module's state, shared with the camera types (g_map_camera_type.cpp).
extern _tagMapCameraManager Manager;
extern CameraWork CurrentCameraWork;
extern CameraWork PreCameraWork;

// ---- set-up, called by the map scene
void gMapCameraInit();
// Binds a camera block in place. A block whose records, offsets or paths do
// not lie inside it (its archive entry, else its own `sizeTotal`), and a
// 17th block, are refused with a report.
void gMapCameraBindBinary(void* data);
void gMapCameraRelease();
void gMapCameraSceneReset();
// The per-frame pair, in this order.
void gMapCameraEvaluateAlgorithm();
void gMapCameraUpdateMatrix();
void gMapCameraSetActive(int idx);
// -1 none, -2 the free camera.
int gMapCameraGetActive();

// ---- record access. Record indices run over the bound blocks in binding
// order; an index past them gives null / -1 / 0.
CameraBlockHeader* gdMapCameraGetBlockHeader(int index);
CameraParameter* gdMapCameraGetParameter(int index);
FocusParameter* gdMapCameraGetFocusParameter(int index);
int gMapCameraIsExistExtendData(int index, int extend_data_type);
void gMapCameraGetFocusParameter(int index, int level, int* num, float* distance);
int gMapCameraGetContextNum();
int gMapCameraGetType(int handle);

// ---- state
void gMapCameraSetTargetPosition(const zuFVec* pos);
void gMapCameraGetTargetPosition(zuFVec* pos);
int gMapCameraGetUpdateFlag();
void gMapCameraEnableUpdate(int true_or_flase);
int gMapCameraGetEvaluateFlag();
void gMapCameraEnableEvaluate(int true_or_flase);
int gMapCameraIsChanged();
void gMapCameraGetDirection(zuFVec* store);
void gMapPreCameraGetDirection(zuFVec* store);
void gMapCameraForceFreeType(int true_or_false);
int gMapCameraIsForcedFreeType();
void gMapCameraCrossFade(int idx, float sec);
void gMapCameraReverseUpDown(int flag);
void gMapCameraReverseLeftRight(int flag);
void gMapCameraSetCameraYaw(float yaw);
void gMapCameraSetCameraPitch(float pitch);
void gMapCameraForceFpsMode(int true_or_false);
int gMapCameraIsForcedFpsMode();
void gMapCameraSearchBetterPosition(int true_or_false);
void gMapCameraForceInterpolation();
int gMapCameraIsInterpolationNow();
void gMapCameraSetDisableFogFlag(int true_or_false);
int gMapCameraGetDisableFogFlag();
void gMapCameraForceLimitPitchMode(int enable_max, int enable_min);
int gMapCameraGetForceLimitPitchModeMax();
int gMapCameraGetForceLimitPitchModeMin();
void gMapCameraForceLimitPitchMin(float rad_min);
void gMapCameraForceLimitPitchMax(float rad_max);
void gMapCameraCorrectCameraDistance();
void gMapCameraSetHeightOffsetForFPS(float height);

// Debug drawing: the paths of every path-type record.
void gdMapCameraDrawAll();
