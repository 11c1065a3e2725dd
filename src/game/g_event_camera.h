// Event cameras: one per camera context, each playing a recorded camera path
// (position, look-at point, screen value and roll per 29.97 fps frame, stored
// as records of what changed) with interpolation between keys and no
// interpolation across cuts.
#pragma once
#include "zu/zu_vector.h"

// Stored script layout (little-endian).
struct CAM_HEAD {
    int total_frame;
    int cut_num;
};
struct CAM_CUT {
    int offset;
    int frame;
};
static_assert(sizeof(CAM_HEAD) == 8);
static_assert(sizeof(CAM_CUT) == 8);

enum : unsigned short {
    CAM_FLAG_SCREEN = 0x0001,
    CAM_FLAG_POS = 0x0002,
    CAM_FLAG_LOOK = 0x0004,
    CAM_FLAG_ROLL = 0x0008,
    CAM_FLAG_CUT = 0x8000,
};

struct CAM_DATA {
    zuFVec cam_pos;
    zuFVec look_pos;
    float screen;
    float z_roll;
    int cut_flag;
    int frame;
};

struct EVENT_CAMERA {
    CAM_DATA cam[2];
    const u8* camdata;
    const u8* current;
    float fps;
    float fframe;
    int total_frame;
    int frame;
    int skip_frame;
    int end_flag;
    int size;            // bytes of the script
};

constexpr int G_EVENT_CAMERA_MAX = 3;

void gEventCameraSelect(int camera);
// size: bytes of the script's data entry; records beyond it end the timeline.
void gEventCameraSet(const void* script, int size);
void gEventCameraReset();
int gEventCameraExecTime(float sec);
int gEventCameraExec(float f);
int gEventCameraDetectCutChange(const CAM_DATA* cam0, const CAM_DATA* cam1);
void gEventCameraSetInter();
const EVENT_CAMERA* gEventCameraGet(int camera);
