// Projected cloud shadow: an orthographic projector hanging above the map
// lays a scrolling cloud texture over the background models, darkening them.
// The frame draw makes the texture before the background models are drawn
// and frees it after them.
#pragma once
#include "zu/zu_vector.h"

struct ProjCloudInfo {
    zuFVec uv_start;
    zuFVec uv_end;
    zuFVec scroll_speed;
};

struct ProjCloudWork {
    u32 is_auto_gen : 1;         // render the scrolling texture each frame
    u32 enable_projection : 1;   // the projection is active
    u32 proj_tex_id;             // projected when is_auto_gen is clear
    zuFVec position;
    zuFVec direction;
    float near, far;             // fade range
    float length;                // side of the projected square, world units
    u32 tex_tmp_id;              // this frame's rendered texture, 0 none
    float count;                 // scroll position in texels, 0 to 128
    ProjCloudInfo cloud_info[4];
};

void gProjCloudInit();
void gProjCloudQuit();
void gProjCloudRequestDataLoad();
int gProjCloudIsDataLoading();
void gProjCloudSetAutoGenMode(int mode);
void gProjCloudSetDirection(zuFVec* dir);
void gProjCloudSetPosition(zuFVec* pos);
void gProjCloudSetNearFar(float near, float far);
void gProjCloudSetLength(float length);
void gProjCloudSetTextureNo(unsigned tex_no);
int gProjCloudGetUpdateFlag();
void gProjCloudSetUpdateFlag(int flag);
void gProjCloudUpdate();
void gProjCloudMakeTexture();
void gProjCloudFreeTexTmp();
void gTexProjMakeOrthoMatrix(zuMat* mat, zuMat* clip, zuFVec* bbox, const zuFVec* proj_dir, const zuFVec* pos,
                             float near, float far, float length);

// The work block, null before gProjCloudInit.
ProjCloudWork* gProjCloudGetWork();
