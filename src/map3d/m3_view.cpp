/*
 * Keeps the camera slots and turns the selected one into a world-to-view matrix and its inverse.
 * Setters only edit the slot chosen by overlay_camera; angle changes raise change_rot so that the
 * next update rebuilds the rotation. CallViewManagerVSync then refreshes followed points, runs the
 * slot's view function, blends if asked and publishes the result. Look mode is reduced to normal
 * mode: LookToRotate turns eye and target into angles and an offset, from which CameraSubNormal
 * builds the matrix. InitViewMan must run first, as it sets the ref_ pointers and view functions.
 */
#include "src/map3d/m3_view.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/map3d/m3_func.h"
#include "src/map3d/m3_sc.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"
#include "zu/vu0/zu_vu0quaternion.h"

namespace {

// Serves both as an angle step in radians and as a matrix element difference; changes up to this
// size count as none.
constexpr float kEps = 5e-6f;

M3ViewWork work;

// Indexed by view type, so the order must match M3_VIEW_NORMAL = 0 and M3_VIEW_LOOK = 1.
const M3ViewFunc view_func_tbl[2] = {CameraSubNormal, CameraSubLook};

M3ViewSlot* Cur() { return &work.slot[work.overlay_camera]; }

void SetXYZ(zuFVec* d, const zuFVec* s) {
    d->x = s->x;
    d->y = s->y;
    d->z = s->z;
}

void UnitRotated(zuMat* m, const zuFVec* rot) {
    zuMat u;
    sceVu0UnitMatrix(u.m);
    float r[4] = {rot->x, rot->y, rot->z, 0.0f};
    sceVu0RotMatrix(m->m, u.m, r);
}

}  // namespace

void InitViewMan() {
    std::memset(&work, 0, sizeof work);
    zuSetWorldViewMatrix(&zu_unit_matrix);
    for (int i = 0; i < M3_VIEW_SLOTS; i++) {
        work.overlay_camera = i;
        M3ViewSlot* d = Cur();
        sceVu0UnitMatrix(d->now_matrix.m);
        sceVu0UnitMatrix(d->r_matrix.m);
        d->ref_geom_center = &d->pos;
        d->ref_camera_center = &d->c_pos;
        d->ref_look_center = &d->l_pos;
        d->change_rot = 1;
        // The memset left 0, which is M3_VIEW_NORMAL; with that value CameraLookSwitch(0) would
        // return early and view_func would stay null.
        d->view_type = -1;
        CameraLookSwitch(0);
    }
    work.overlay_camera = 0;
}

void SetM3ViewOverlayCamera(int num) {
    // Slot numbers outside the three slots select slot 0.
    work.overlay_camera = num >= 0 && num < M3_VIEW_SLOTS ? num : 0;
}

void CameraLookSwitch(int flag) {
    // Both links are dropped even when the mode does not change. This comes first because
    // releasing the centre stores the character's position into the point of the mode still in
    // force.
    LinkCenterWithCharacter(nullptr);
    SetCameraLook(nullptr);
    int type = flag ? M3_VIEW_LOOK : M3_VIEW_NORMAL;
    M3ViewSlot* d = Cur();
    if (type == d->view_type) return;
    if (type == M3_VIEW_LOOK)
        RotateToLook();
    else
        LookToRotate();
    setview_type(type);
}

void setview_type(int type) {
    M3ViewSlot* d = Cur();
    int t = type == M3_VIEW_LOOK ? M3_VIEW_LOOK : M3_VIEW_NORMAL;
    d->view_func = view_func_tbl[t];
    d->view_type = static_cast<char>(t);
}

int CameraLookSwitchValue() { return Cur()->view_type; }

void SetCameraComp(int flag) { Cur()->use_comp = static_cast<char>(flag); }

// exec_comp is use_comp as it stood at the last update, so this turns true only after an update
// has run with smoothing on.
int IsCameraComp() { return Cur()->exec_comp && Cur()->use_comp; }

void LinkCenterWithCharacter(SubCharacter* scp) {
    M3ViewSlot* d = Cur();
    if (scp) {
        SetCameraCenter(&scp->pos);
        d->ref_geom_center = &scp->pos;
        d->ref_camera_center = &scp->pos;
        d->link = scp;
        return;
    }
    // The character's last position is copied before the pointers return to the slot's own fields,
    // so the camera stays where it was following.
    if (d->link) SetCameraCenter(&d->link->pos);
    d->ref_geom_center = &d->pos;
    d->ref_camera_center = &d->c_pos;
    d->link = nullptr;
}

void SetCameraLook(SubCharacter* scp) {
    M3ViewSlot* d = Cur();
    if (scp) {
        d->l_pos = scp->pos;
        d->ref_look_center = &scp->pos;
        d->look = scp;
        return;
    }
    if (d->look) d->l_pos = d->look->pos;
    d->ref_look_center = &d->l_pos;
    d->look = nullptr;
}

void NoticeDeleteCharacterForView(SubCharacter* scp) {
    // Every slot lets go: a slot left following a released entry would follow
    // whichever character reuses it.
    int cur = work.overlay_camera;
    for (int i = 0; i < M3_VIEW_SLOTS; i++) {
        work.overlay_camera = i;
        // Letting go reads the character's position one last time, so the notice must come while
        // the entry still holds valid data.
        if (Cur()->link == scp) LinkCenterWithCharacter(nullptr);
        if (Cur()->look == scp) SetCameraLook(nullptr);
    }
    work.overlay_camera = cur;
}

void NoticeMapCloseForView() {}
void NoticeEnterEventForView() {}

void SetCameraCenterXYZ(float x, float y, float z) {
    zuFVec v{x, y, z, 0.0f};
    SetCameraCenter(&v);
}

void SetCameraCenter(const zuFVec* v) {
    M3ViewSlot* d = Cur();
    // The centre means the eye point in look mode and the orbited point otherwise; the w component
    // is left alone.
    SetXYZ(d->view_type == M3_VIEW_LOOK ? &d->c_pos : &d->pos, v);
}

void SetCameraLookCenter(const zuFVec* v) { Cur()->l_pos = *v; }

void SetGeomRot(const zuFVec* r) {
    M3ViewSlot* d = Cur();
    // The comparison is with the stored angles, so ignored small steps still add up until the
    // difference exceeds kEps.
    if (std::fabs(r->x - d->rot.x) > kEps || std::fabs(r->y - d->rot.y) > kEps || std::fabs(r->z - d->rot.z) > kEps) {
        d->rot = *r;
        d->change_rot = 1;
    }
}

void SetGeomRotY(float y) {
    M3ViewSlot* d = Cur();
    if (y != d->rot.y) {
        d->rot.y = y;
        d->change_rot = 1;
    }
}

void AddGeomRot(const zuFVec* r) {
    M3ViewSlot* d = Cur();
    // Small steps are dropped one by one and do not add up: ten calls with 4e-6 leave rot
    // unchanged.
    if (std::fabs(r->x) > kEps || std::fabs(r->y) > kEps || std::fabs(r->z) > kEps) {
        d->rot.x += r->x;
        d->rot.y += r->y;
        d->rot.z += r->z;
        d->rot.w += r->w;
        d->change_rot = 1;
    }
}

void AddGeomRotY(float y) {
    M3ViewSlot* d = Cur();
    if (y != 0.0f) {
        d->rot.y += y;
        d->change_rot = 1;
    }
}

void SetGeomRotateOffset(const zuFVec* v) { Cur()->vec = *v; }
void SetGeomCenterOffset(const zuFVec* v) { Cur()->pos_ofs = *v; }
void SetCameraRoll(float r) { Cur()->roll = r; }
void TouchCamera() { Cur()->change_rot = 1; }
void NoticeChangeForView() { Cur()->change = 1; }

zuMat* CameraNowMatrix() { return &Cur()->now_matrix; }
// Refreshed only when an update publishes, so after a setter this and CameraPos still describe the
// last published camera.
zuMat* CameraMatrixR() { return &Cur()->r_matrix; }
zuFVec* CameraPos() { return &Cur()->r_matrix.v[3]; }
zuFVec* GeomCenter() { return Cur()->ref_geom_center; }
zuFVec* CameraCenter() { return Cur()->ref_camera_center; }
zuFVec* LookCenter() { return Cur()->ref_look_center; }
zuFVec* GeomRotate() { return &Cur()->rot; }
zuFVec* GeomRotateOffset() { return &Cur()->vec; }
zuFVec* GeomCenterOffset() { return &Cur()->pos_ofs; }
float CameraRoll() { return Cur()->roll; }
SubCharacter* LinkCharacter() { return Cur()->link; }
SubCharacter* LookCharacter() { return Cur()->look; }

void CallViewManagerVSync() {
    M3ViewSlot* d = Cur();
    // The previous result is both the starting point of the blend and the reference for the change
    // test below.
    zuMat prev = d->now_matrix;
    // Both points are set because either may be the centre; in look mode LookToRotate replaces pos
    // with the target afterwards.
    if (d->link) d->pos = d->c_pos = d->link->pos;
    if (d->look) d->l_pos = d->look->pos;
    if (d->view_func) d->view_func();
    if (d->exec_comp && d->use_comp) {
        zuQuat q0, q1, q;
        zuVu0MatToQuat(&q0, &prev);
        zuVu0MatToQuat(&q1, &d->now_matrix);
        zuVu0QuatSlerp(&q, &q0, &q1, 0.1f);
        // A quaternion carries no translation, so row 3 is saved and blended separately: from 10
        // towards 20, one update gives 20 * 0.1 + 10 * 0.9 = 11.
        zuFVec t = d->now_matrix.v[3];
        zuVu0QuatToMat(&d->now_matrix, &q);
        const zuFVec& p = prev.v[3];
        d->now_matrix.v[3] = zuFVec{t.x * 0.1f + p.x * 0.9f, t.y * 0.1f + p.y * 0.9f, t.z * 0.1f + p.z * 0.9f,
                                    t.w * 0.1f + p.w * 0.9f};
    }
    // Lags one update behind use_comp, so the first update after switching smoothing on takes the
    // computed camera unblended.
    d->exec_comp = d->use_comp;
    // Without a change request or a visible difference, the inverse and the scene's matrix keep
    // their earlier values.
    if (!d->change && !CmpMatrix(&d->now_matrix, &prev)) return;
    sceVu0InversMatrix(d->r_matrix.m, d->now_matrix.m);
    d->change = 0;
    zuSetWorldViewMatrix(&d->now_matrix);
}

void CameraSubNormal() {
    M3ViewSlot* d = Cur();
    if (d->change_rot) {
        d->change_rot = 0;
        // A copy is normalised, so rot keeps the angles as they were set.
        zuFVec r = d->rot;
        RotateNormal(&r);
        UnitRotated(&d->now_matrix, &r);
        zuMat u;
        sceVu0UnitMatrix(u.m);
        sceVu0RotMatrixX(d->rot_matrix_x.m, u.m, r.x);
    }
    sceVu0RotMatrixZ(d->now_matrix.m, d->now_matrix.m, d->roll);
    zuFVec c{d->pos.x + d->pos_ofs.x, d->pos.y + d->pos_ofs.y, d->pos.z + d->pos_ofs.z, 0.0f};
    zuFVec t;
    zuVu0ApplyMatrixXYZ0(&t, &d->now_matrix, &c);
    // Places the centre at -vec in view space. Without rotation, a centre at z = 100 and vec z =
    // -30 give row z = -70, and the centre is seen at z = 30.
    zuFVec row{-(t.x + d->vec.x), -(t.y + d->vec.y), -(t.z + d->vec.z), 1.0f};
    d->now_matrix.v[3] = row;
    d->rot_matrix_x.v[3] = row;
}

void CameraSubLook() {
    // This raises change_rot each time, so in look mode the rotation is rebuilt at every update.
    LookToRotate();
    CameraSubNormal();
}

void LookToRotate() {
    M3ViewSlot* d = Cur();
    d->pos = d->l_pos;
    // Runs from the eye to the target; pos_ofs shifts the target only.
    zuFVec v{d->l_pos.x + d->pos_ofs.x - d->c_pos.x, d->l_pos.y + d->pos_ofs.y - d->c_pos.y,
             d->l_pos.z + d->pos_ofs.z - d->c_pos.z, 0.0f};
    MakeLookRotation(&d->rot, &v);
    zuMat m;
    UnitRotated(&m, &d->rot);
    // The vector from target back to eye, rotated into view space, becomes vec, which puts the
    // normal-mode camera at the eye point.
    zuFVec nv{-v.x, -v.y, -v.z, 0.0f};
    zuFVec r;
    zuVu0ApplyMatrixXYZ0(&r, &m, &nv);
    SetXYZ(&d->vec, &r);
    d->change_rot = 1;
}

void RotateToLook() {
    M3ViewSlot* d = Cur();
    d->l_pos = d->pos;
    zuMat m, mt;
    UnitRotated(&m, &d->rot);
    // The transpose of a pure rotation is its inverse, so it takes vec back to world space; the
    // eye is then the offset centre plus that vector. Roll takes no part.
    sceVu0TransposeMatrix(mt.m, m.m);
    zuFVec r;
    zuVu0ApplyMatrixXYZ0(&r, &mt, &d->vec);
    d->c_pos.x = d->pos.x + d->pos_ofs.x + r.x;
    d->c_pos.y = d->pos.y + d->pos_ofs.y + r.y;
    d->c_pos.z = d->pos.z + d->pos_ofs.z + r.z;
}

void MakeBillViewMatrix(zuMat* mat, const zuFVec* pos) {
    zuFVec t;
    zuVu0ApplyMatrixXYZ1(&t, &Cur()->now_matrix, pos);
    // With unit axes in view space the object faces the viewer whatever the camera's angles; only
    // its position is transformed.
    sceVu0UnitMatrix(mat->m);
    mat->v[3] = zuFVec{t.x, t.y, t.z, 1.0f};
}

void MakeBillViewMatrixY(zuMat* mat, const zuFVec* pos) {
    zuFVec t;
    zuVu0ApplyMatrixXYZ1(&t, &Cur()->now_matrix, pos);
    *mat = Cur()->rot_matrix_x;
    mat->v[3] = zuFVec{t.x, t.y, t.z, 1.0f};
}

void MakeBillScreenMatrix(zuMat* mat, const zuFVec* pos) {
    zuMat b;
    MakeBillViewMatrix(&b, pos);
    sceVu0MulMatrix(mat->m, zuGetViewScreenMatrix()->m, b.m);
}

void MakeBillScreenMatrixY(zuMat* mat, const zuFVec* pos) {
    zuMat b;
    MakeBillViewMatrixY(&b, pos);
    sceVu0MulMatrix(mat->m, zuGetViewScreenMatrix()->m, b.m);
}

// Row 3, the translation, keeps dest's own value.
void CopyMatrixM(zuMat* dest, const zuMat* src) {
    dest->v[0] = src->v[0];
    dest->v[1] = src->v[1];
    dest->v[2] = src->v[2];
}

// Returns 1 for different and 0 for equal within kEps; a NaN element fails the comparison and
// counts as equal.
int CmpMatrix(const zuMat* a, const zuMat* b) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (std::fabs(a->m[i][j] - b->m[i][j]) > kEps) return 1;
    return 0;
}
