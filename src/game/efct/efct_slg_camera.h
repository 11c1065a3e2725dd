// The effects' hold on the battle camera: quakes of its look-at offset, aims
// at characters and cells, its modes, and the model-specific functions that
// effect scripts run on one model. Prepared, updated and cleared with the
// effect camera.
#pragma once
#include "zu/zu_types.h"

struct gKeyControl;
struct SubCharacter;

// State bits of the battle-camera work.
enum : u32 {
    EFCT_SLG_CAMERA_QUAKE = 0x1,          // a quake was started since the prepare
    EFCT_SLG_CAMERA_SHAKE = 0x2,          // the shake is on
    EFCT_SLG_CAMERA_SHAKE_END = 0x8,      // the shake ends in the next update
    EFCT_SLG_CAMERA_HOLD = 0x40,          // the quake does not end by itself
    EFCT_SLG_CAMERA_FROM_CURRENT = 0x80,  // the quake starts from the current offset
};

struct efctSlgCameraWork {
    u32 flg;
    u8 lookCounter;             // aims open
    float currentViewRad;       // phase of the shake, in [0, 2 pi)
    float viewRadSpeed;         // radians per second
    float viewOscilationRate;   // depth of the shake
    gKeyControl* viewOffsetControl;   // look-at offset envelope: 4 keys of x, y, z
};

void EfctSlgCameraPrepare();
void EfctSlgCameraClear();
void EfctSlgCameraUpdate(float time);
u32 EfctSlgCameraCheckFlg(u32 flg);
const efctSlgCameraWork* EfctSlgCameraGetWork();

// Quake types 0 to 2 (others do nothing) scaled by power over time seconds.
void EfctSlgCameraStartQuake(int type, float power, float time);
// Glides the offset back to 0 over time seconds; stops at once for 0 or less.
void EfctSlgCameraStopQuake(float time);

// Aims the camera at the cell under a character or at a cell (column grid_x,
// row grid_y), at once or over time seconds, and opens an aim.
void EfctSlgCameraLockChara(SubCharacter* sc);
void EfctSlgCameraLockCharaByTime(SubCharacter* sc, float time);
void EfctSlgCameraLockGrid(int grid_x, int grid_y);
void EfctSlgCameraLockGridByTime(int grid_x, int grid_y, float time);
// Closes one aim: 1 when none remains open.
int EfctSlgCameraEndLookChara();
// Closes every aim.
void EfctSlgCameraAllParamClear();

// The battle camera's mode blended over time seconds, and its cursor-margin
// mode, as the effect scripts set them; the resets leave the camera to
// return to its own modes.
void EfctSlgCameraSetCameraMode(int mode, float time);
void EfctSlgCameraResetCameraMode(float time);
void EfctSlgCameraSetCameraMarginMode(int mode);
void EfctSlgCameraResetCameraMarginMode();
