// The effect camera: while an effect owns them it moves the camera point, the
// look-at point, the projection and the roll of each of the three camera
// contexts, and hands them back to the game camera, at once or by a glide
// that tracks the game camera meanwhile.
#pragma once
#include "src/game/efct/efct_frame.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct gKeyControl;
struct SubCharacter;

// Camera and look-at modes.
enum : u8 {
    EFCT_CAMERA_MODE_SYSTEM_FOLLOW = 0,   // follow the game camera's point
    EFCT_CAMERA_MODE_KEY = 3,             // keyed move to a fixed point
    EFCT_CAMERA_MODE_FIX = 5,             // stays where it is
    EFCT_CAMERA_MODE_FRAME = 7,           // child of a target frame
    EFCT_CAMERA_MODE_FRAME_KEY = 8,       // keyed approach to a target frame
    EFCT_CAMERA_MODE_CHARA = 9,           // follows a character or skeleton node
    EFCT_CAMERA_MODE_CHARA_KEY = 10,      // keyed approach to one
    EFCT_CAMERA_MODE_TRANSITION = 13,     // keyed glide back to the game camera
    EFCT_CAMERA_MODE_SYSTEM = 15,         // the game camera's, left alone
};

// Angle and roll modes.
enum : u8 {
    EFCT_CAMERA_ANGLE_SYSTEM = 0,
    EFCT_CAMERA_ANGLE_FIX = 1,
    EFCT_CAMERA_ANGLE_KEY = 2,
    EFCT_CAMERA_ANGLE_TRANSITION = 3,
    EFCT_CAMERA_ANGLE_ONCE = 4,   // written once, then released
};

// Which quantities the effect camera owns (EfctBasicCameraWork::flg).
enum : u16 {
    EFCT_CAMERA_OWN_CAMERA = 0x1,
    EFCT_CAMERA_OWN_LOOK = 0x2,
    EFCT_CAMERA_OWN_ANGLE = 0x4,
    EFCT_CAMERA_OWN_ROLL = 0x8,
};

// quakeModeFlg bits.
enum : u8 {
    EFCT_QUAKE_VERTICAL = 0x1,
    EFCT_QUAKE_HORIZONTAL = 0x2,
    EFCT_QUAKE_VERTICAL_KEY = 0x4,
    EFCT_QUAKE_HORIZONTAL_KEY = 0x8,
};

// Control-work flags the camera reads besides the on/off switch.
enum : u32 {
    EFCT_CONTROL_CAMERA_UNDER = 0x1000,       // camera point kept at or below the floor height
    EFCT_CONTROL_SYSTEM_CAMERA = 0x4000,      // points and roll come from the game camera
    EFCT_CONTROL_SYSTEM_ANGLE = 0x8000,       // the effect angle is not applied
    EFCT_CONTROL_NO_QUAKE_UPDATE = 0x400000,
};

constexpr int EFCT_CAMERA_CONTEXT_NUMS = 3;

struct EfctBasicCameraCylinderRot {
    float r, h, sheeta;
};
struct EfctBasicCameraSphiricalRot {
    float r, sheeta, gamma;
};
struct EfctBasicCameraPositionRot {
    zuFVec dir;
};
union EfctBasicCameraRotParam {
    EfctBasicCameraCylinderRot cylinder;
    EfctBasicCameraSphiricalRot sphirical;
    EfctBasicCameraPositionRot pos;
};

struct EfctBasicCameraWork {
    u8 cameraMode;
    u8 lookAtMode;
    u8 angleMode;
    u8 quakeModeFlg;
    u8 watchCharaUnitNums, cameraTargetSet, lookTargetSet, quakeType;
    u8 rotModeFlg;
    u8 rollMode;
    u16 flg;
    float quakeAmpVerticalRate, quakeAmpVertical, quakeFreqVertical, quakeTimeVertical, quakeMaxTimeVertical;
    float quakeAmpHorizontalRate, quakeAmpHorizontal, quakeFreqHorizontal, quakeTimeHorizontal,
        quakeMaxTimeHorizontal;
    float oldAngle, angle;   // projection distances
    float oldRoll, roll;     // radians
    EfctBasicCameraRotParam cameraRotParam, lookRotParam, cameraDRotParam, lookDRotParam;
    float cameraTention, lookAtTention;
    s8 btlWatchCharaUnitID[16];
    gKeyControl* cameraKey;
    gKeyControl* lookAtKey;
    gKeyControl* angleKey;
    gKeyControl* rollKey;
    gKeyControl* verticalQuakeKey;     // (amplitude, frequency)
    gKeyControl* horizontalQuakeKey;
    gKeyControl* cameraRotKey;
    float cameraMoveTime, lookMoveTime, angleMoveTime, rollMoveTime;   // seconds left
    EfctFrame cameraFrameBody;
    EfctFrame lookFrameBody;
    EfctFrame* cameraFrame;
    EfctFrame* lookFrame;
    EfctFrame* cameraTargetFrame;
    EfctFrame* lookTargetFrame;
    zuFVec cameraTargetDiff, lookTargetDiff;   // in the target's space
    zuFVec quakeDiff, quakeLookDiff;
    zuFVec cameraVel, lookAtVel;
    zuFVec cameraRotCenter, lookRotCenter;
    SubCharacter* cameraTargetChara;
    SubCharacter* lookTargetChara;
    int cameraTargetCharaSkNo;   // negative: the character's own matrix
    int lookTargetCharaSkNo;
};

// Made and initialised with the control work, cleared with it, and advanced
// once a frame: the state of every active context, then its view.
void EfctBasicCameraPrepare();
void EfctBasicCameraInit();
void EfctBasicCameraClear();
void EfctBasicCameraUpdateAll(float realTime);
void EfctBasicCameraUpdateCameraFrameAll();
void EfctBasicCameraUpdate(float realTime);
void EfctBasicCameraUpdateCameraFrame();
// Writes the given points (and the effect angle and roll) into the view.
void EfctBasicCameraUpdateCameraFrame2(zuFVec* cameraCenter, zuFVec* lookCenter);

// The context the operations act on: 0 to 2, any other number selects 0
// without switching the frame pipeline's context.
int EfctBasicCameraSetContext(int mode);
int EfctBasicCameraGetContext();
EfctBasicCameraWork* EfctBasicCameraGetWork();

void EfctBasicCameraSetCameraMode(u8 mode);
void EfctBasicCameraSetLookAtMode(u8 mode);
void EfctBasicCameraSetFlg(int flg, int mode);
int EfctBasicCameraCheckFlg(int flg);
// Every quantity back to the game camera at once, quake and overlays off.
void EfctBasicCameraStopEfctCamera();
// Both points stay where they are, still owned.
void EfctBasicCameraStopMove();

// Moves to pos over time seconds (at once for time <= 0); nothing while the
// effect camera is off.
void EfctBasicCameraMoveCamera(zuFVec* pos, float time);
void EfctBasicCameraMoveLookAt(zuFVec* pos, float time);
void EfctBasicCameraGetCameraPos(zuFVec* pos);
void EfctBasicCameraGetLookAtPos(zuFVec* pos);

// Follows the target frame at offset diff (in the target's space), reached
// over time seconds.
void EfctBasicCameraAttachCameraFrame(EfctFrame* target, zuFVec* diff, float time);
void EfctBasicCameraAttachLookFrame(EfctFrame* target, zuFVec* diff, float time);
void EfctBasicCameraAttachCameraFrameParent(EfctBasicCameraWork* work, EfctFrame* target, zuFVec* diff);
void EfctBasicCameraAttachLookFrameParent(EfctBasicCameraWork* work, EfctFrame* target, zuFVec* diff);
// The same following skeleton node skNo of a character (negative: the
// character itself).
void EfctBasicCameraAttachCameraCharaSkelton(SubCharacter* sbp, int skNo, zuFVec* diff, float time);
void EfctBasicCameraAttachLookCharaSkelton(SubCharacter* sbp, int skNo, zuFVec* diff, float time);
void EfctBasicCameraAttachCameraCharaSkeltonMain(EfctBasicCameraWork* work, SubCharacter* sbp, int skNo,
                                                 zuFVec* diff, float time);
void EfctBasicCameraAttachLookCharaSkeltonMain(EfctBasicCameraWork* work, SubCharacter* sbp, int skNo,
                                               zuFVec* diff, float time);

// Hand a quantity back to the game camera over time seconds (at once for
// time <= 0); nothing unless the effect camera owns it.
void EfctBasicCameraTransitionSystemCamera(float time);
void EfctBasicCameraTransitionSystemLookAt(float time);
void EfctBasicCameraTransitionSystemAngle(float time);
void EfctBasicCameraTransitionSystemRoll(float time);

// The view angle is the scene's projection distance.
float EfctBasicCameraGetAngle();
void EfctBasicCameraSetAngle(float projection, float time);
void EfctBasicCameraResetAngle(float time);
// The current angle times rate, not below 384.
void EfctBasicCameraSetAngleByRate(float projectionRate, float time);
void EfctBasicCameraSetOldAngle(int force);
void EfctBasicCameraUpdateAngleKeyTable(float time);
void EfctBasicCameraUpdateAnglekey(float realTime);
// Roll in degrees, kept in radians.
float EfctBasicCameraGetRoll();
void EfctBasicCameraSetRoll(float roll, float time);
void EfctBasicCameraResetRoll(float time);
void EfctBasicCameraSetOldRoll(int force);
void EfctBasicCameraUpdateRollKeyTable(float time);
void EfctBasicCameraUpdateRollkey(float realTime);

// Per-frame steps of one context.
void EfctBasicCameraUpdateCameraKey(float realTime);
void EfctBasicCameraUpdateLookAtKey(float realTime);
void EfctBasicCameraUpdateCameraFrameKey(float time);
void EfctBasicCameraUpdateLookFrameKey(float time);
void EfctBasicCameraUpdateCameraChara(EfctBasicCameraWork* work);
void EfctBasicCameraUpdateLookChara(EfctBasicCameraWork* work);

// The floor height the camera point is kept under (control flag 0x1000).
void EfctBasicCameraSetCameraUnder(float under);
float EfctBasicCameraGetCameraUnder();
// The floor height of the current map.
void EfctBasicCameraSetCameraUnderByMapID();
void EfctBasicCameraSetBtlProjection(int magicID);

// A camera point on the line from the look-at point through cPos from which
// every point lies inside the display area; leaves the view set to cPos, lPos.
void EfctBasicCameraViewInCulcCameraPos(zuFVec* dest, zuFVec* pos, int posNums);
void EfctBasicCameraViewInCulcCameraPosMain(zuFVec* dest, zuFVec* cPos, zuFVec* lPos, zuFVec* pos, int posNums);

struct gKeyControl;

enum {
    EFCT_LIVE_CAMERA_POS_KEY = 0x1,
    EFCT_LIVE_CAMERA_SIZE_KEY = 0x2,
    EFCT_LIVE_CAMERA_CENTER = 0x4,  // the position is the window's centre
    EFCT_LIVE_CAMERA_ALPHA_KEY = 0x8,
    EFCT_LIVE_CAMERA_ALPHA = 0x10,  // an alpha was set: sent every frame
};

// One picture-in-picture window; record 0 shows camera context 1, record 1
// context 2. Keyed values stay at their last key until the next setter.
struct EfctBasicLiveCameraWork {
    u32 flg;
    float timer;
    int x, y;
    int w, h;
    int alpha;
    gKeyControl* sizeKey;
    gKeyControl* posKey;
    gKeyControl* alphaKey;
};

// Record 0 or 1 (camera context minus 1), null otherwise.
EfctBasicLiveCameraWork* EfctBasicLiveCameraGetWork(int context);
int EfctBasicLiveCameraSetFlg(EfctBasicLiveCameraWork* work, int flg, int mode);
int EfctBasicLiveCameraCheckFlg(EfctBasicLiveCameraWork* work, int flg);
void EfctBasicLiveCameraUpdateSizekey(float realTime, EfctBasicLiveCameraWork* work);
void EfctBasicLiveCameraUpdatePoskey(float realTime, EfctBasicLiveCameraWork* work);
void EfctBasicLiveCameraUpdateAlphakey(float realTime, EfctBasicLiveCameraWork* work);

// The picture-in-picture cameras: set-up from the scene camera, overlay mode,
// each overlay camera's mode, window place, size and alpha.
void EfctBasicLiveCameraInit();
// The two overlay windows' records, made and cleared with the control work
// and advanced once a frame while the live camera is on.
void EfctBasicLiveCameraPrepare();
void EfctBasicLiveCameraClear();
void EfctBasicLiveCameraUpdate(float realTime);
void EfctBasicLiveCameraSetMode(int mode);
void EfctBasicLiveCameraSetCamera(int context, int mode);
void EfctBasicLiveCameraSetPos(int context, int x, int y, float time, int center);
void EfctBasicLiveCameraSetSize(int context, int w, int h, float time);
void EfctBasicLiveCameraSetAlpha(int context, int alpha, float time);
