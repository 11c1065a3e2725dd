// View manager: three camera slots; the current one is turned into the scene
// context's world-to-view matrix once per frame. A camera either orbits a
// centre with given angles (normal mode) or looks from an eye point at a
// target (look mode); either point may follow a scene character, and an
// optional smoothing moves the published camera a tenth of the way to the
// computed one at each update.
#pragma once
#include "zu/zu_vector.h"

struct SubCharacter;

enum {
    M3_VIEW_NORMAL = 0,
    M3_VIEW_LOOK = 1,
    M3_VIEW_SLOTS = 3,
};

typedef void (*M3ViewFunc)();

// One camera slot.
struct M3ViewSlot {
    SubCharacter* link;        // the centre follows this character
    SubCharacter* look;        // the look-at point follows this character
    M3ViewFunc view_func;
    zuFVec pos;                // geometric centre
    zuFVec vec;                // offset of the centre in view space
    zuFVec rot;                // view angles, radians
    zuFVec l_pos;              // look-at point
    zuFVec c_pos;              // eye point in look mode
    zuFVec pos_ofs;            // offset added to the centre
    zuFVec* ref_geom_center;
    zuFVec* ref_camera_center;
    zuFVec* ref_look_center;
    zuMat now_matrix;          // world to view
    zuMat r_matrix;            // view to world; row 3 = camera position
    zuMat rot_matrix_x;        // x rotation only, same translation
    char change_rot;
    char change;
    char view_type;            // M3_VIEW_NORMAL, M3_VIEW_LOOK; -1 before set-up
    char use_comp;
    char exec_comp;
    float roll;
};

struct M3ViewWork {
    M3ViewSlot slot[M3_VIEW_SLOTS];
    s32 overlay_camera;
};

void InitViewMan();
void SetM3ViewOverlayCamera(int num);
void CameraLookSwitch(int flag);
void setview_type(int type);
int CameraLookSwitchValue();
void SetCameraComp(int flag);
int IsCameraComp();
void LinkCenterWithCharacter(SubCharacter* scp);
void SetCameraLook(SubCharacter* scp);
void NoticeDeleteCharacterForView(SubCharacter* scp);
void NoticeMapCloseForView();
void NoticeEnterEventForView();
void SetCameraCenterXYZ(float x, float y, float z);
void SetCameraCenter(const zuFVec* v);
void SetCameraLookCenter(const zuFVec* v);
void SetGeomRot(const zuFVec* r);
void SetGeomRotY(float y);
void AddGeomRot(const zuFVec* r);
void AddGeomRotY(float y);
void SetGeomRotateOffset(const zuFVec* v);
void SetGeomCenterOffset(const zuFVec* v);
void SetCameraRoll(float r);
void TouchCamera();
void NoticeChangeForView();

zuMat* CameraNowMatrix();
zuMat* CameraMatrixR();
zuFVec* CameraPos();
zuFVec* GeomCenter();
zuFVec* CameraCenter();
zuFVec* LookCenter();
zuFVec* GeomRotate();
zuFVec* GeomRotateOffset();
zuFVec* GeomCenterOffset();
float CameraRoll();
SubCharacter* LinkCharacter();
SubCharacter* LookCharacter();

void CallViewManagerVSync();
void CameraSubNormal();
void CameraSubLook();
void LookToRotate();
void RotateToLook();

void MakeBillViewMatrix(zuMat* mat, const zuFVec* pos);
void MakeBillViewMatrixY(zuMat* mat, const zuFVec* pos);
void MakeBillScreenMatrix(zuMat* mat, const zuFVec* pos);
void MakeBillScreenMatrixY(zuMat* mat, const zuFVec* pos);

void CopyMatrixM(zuMat* dest, const zuMat* src);
int CmpMatrix(const zuMat* a, const zuMat* b);
