/*
 * Runs the battle map camera: it follows a grid cell, orbits it by pitch and yaw, and blends
 * between three framings read from the map's camera records. All state lives in one CameraWork, w;
 * the setters mostly store values or raise request flags, and SlgCamera_Exec, added as a task by
 * SlgCamera_Init, acts on them. In automatic mode it loads the blended framing, then
 * SlgCamera_ExecViewOnAuto works out look-at point and eye, and _exec_common hands them to the
 * view. The manual mode takes angles, distance and look-at point as given. SlgCamera_SetUp must
 * follow SlgCamera_Init once the map's camera records can be read.
 */
#include "src/game/slg/slg_camera.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/g_focus.h"
#include "src/game/g_map_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/map3d/m3_view.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_system.h"

// The map camera has a record of the same name; the battle camera's lives in
// its own namespace.
namespace slgcam {

// The framing in force when a mode change was requested; load_param_blend starts from it.
struct TmpCameraWork {
    float gakaku, near_clip, far_clip;
    zuFVec cam_dir;
    float distance, pitchmin, pitchmax, yawmin, yawmax, fog_near, fog_far;
    zuFVec fog_color;
    zuFVec at_vec;
    float mode_rate;
};

// SlgCamera_Quit clears this with memset, so every member must accept all-zero bytes as its empty
// state.
struct CameraWork {
    s8 mode;
    u8 old_mode;
    // The mode to return to after an effect, or -1 when no effect has changed it.
    s8 pre_efct_mode;
    // 1 for the automatic camera, 0 for the manual one.
    u32 bAutoCam : 1;
    // A ground move is running; bKeyMoveY is its counterpart for height.
    u32 bKeyMove : 1;
    u32 bFog : 1;
    // A mode blend is running, and dist_value_now holds its progress.
    u32 bKeyDist : 1;
    // Follow the cursor's cell; when off, follow view_gpos.
    u32 bCursorViewMode : 1;
    u32 bPosOffset : 1;
    u32 bDistOffset : 1;
    // A mode change waits for SlgCamera_Exec; cleared when its blend starts.
    u32 bModeChangeSet : 1;
    u32 bPitchOffset : 1;
    u32 bYawOffset : 1;
    // Forces both moves to start even though the target cell equals the stored one.
    u32 bCursorSet : 1;
    u32 bUserMode : 1;
    // Lets the target wander a few cells from gpos_cursor before the camera follows.
    u32 bCursorMarginMode : 1;
    u32 bCameraMarginMode : 1;
    u32 bKeyDistOffset : 1;
    u32 bKeyTransOffset : 1;
    // One-shot request to start the move toward offset_dist; bTransOffsetSet does the same for the
    // translation.
    u32 bDistOffsetSet : 1;
    u32 bTransOffsetSet : 1;
    u32 bTransOffsetMode : 1;
    // The next ground move takes view_move_time instead of a time worked out from its length.
    u32 bCameraViewTimeSet : 1;
    u32 bKeyMoveY : 1;
    u32 bDebugCam : 1;
    u32 bNoUpdate : 1;
    u32 bPadLock : 1;
    // A margin setting is waiting for the camera's next change of cell; bCursorMarginReserveMode
    // holds its value.
    u32 bCursorMarginReserve : 1;
    u32 bCursorMarginReserveMode : 1;
    u32 bRestorePreEfctCamModeReserve : 1;
    zuFVec cam_pos;
    zuFVec at_pos;
    float at_height_diff;
    // In degrees; converted when the projection is set.
    float gakaku;
    float projection, min_dist, max_dist;
    float angle;
    float near_clip, far_clip;
    zuFVec cam_dir;
    zuFVec cam_rot;
    SlgCamera_Preset* preset;
    // The cell the ground move heads for or rests on. In margin mode it can differ from the target
    // cell.
    SLGGRID_POS gpos_cursor;
    // The cell whose height was last followed, kept apart because height ignores the cursor
    // margin.
    SLGGRID_POS gpos_y;
    gKeyControl* move_key;
    gKeyControl* move_y_key;
    gKeyControl* dist_key;
    // Blend weight of the new mode: 0 shows the saved framing, 1 the new one.
    float dist_value_now;
    // Radians, both relative to the framing's own direction in cam_rot.
    float pitch, yaw;
    float pitch_manual, yaw_manual, distance_manual;
    zuFVec at_pos_manual;
    float distance;
    // The pitch limits are radians but the yaw limits are degrees, which is why yaw is converted
    // back and forth.
    float pitchmin, pitchmax, yawmin, yawmax;
    float fog_near, fog_far;
    // Scaled to 0-255 for the fog calls; tmp_fog_color keeps the unscaled values, which are the
    // ones blended.
    zuFVec fog_color;
    zuFVec tmp_fog_color;
    CameraParameter* cam_param;
    int cam_index;
    void* test_cam;
    // The look-at point before the bounding planes push it back; after_at_pos is the result of
    // that push.
    zuFVec g_at_pos;
    // The look-at point at the start of a mode change, from which at_pos is blended.
    zuFVec old_at_pos;
    zuFVec after_at_pos;
    SLGGRID_POS view_gpos;
    zuFVec offset_pos;
    // In units of kDistanceUnit.
    float offset_dist;
    float offset_pitch, offset_yaw;
    float new_mode_time;
    // The mode as a fraction from 0 to 2, so 1.5 is halfway between modes 1 and 2.
    float mode_rate;
    zuFVec at_vec;
    gKeyControl* offset_dist_key;
    float offset_dist_time;
    float offset_dist_now;
    gKeyControl* offset_trans_key;
    float offset_trans_time;
    zuFVec offset_trans_pos;
    zuFVec offset_trans_now;
    float view_move_time;
    TmpCameraWork tmp_camera_work;
};

}  // namespace slgcam

namespace {

using slgcam::CameraWork;

CameraWork w;

constexpr float kRadToDeg = 57.2958f;
constexpr float kPitchMargin = 0.05f;
constexpr float kYawMarginDeg = 2.86479f;     // 0.05 radians
// 0.0008 per world unit: a move of 500 takes 0.4, and the cap of 0.8 is reached at 1000.
constexpr float kMoveTimePerUnit = 0.01f * 0.08f;
constexpr float kMoveTimeMax = 0.8f;
constexpr float kAutoHeightDiff = -50.0f;
constexpr float kDistanceUnit = 50.0f;
// Also serves as the test for a move time of practically zero.
constexpr float kStickDead = 0.000005f;
constexpr int kKeyFuncCameraMode = 5;
constexpr int kFocusCameraManual = 2;

// Cells the target may be away from the camera's cell in each mode.
const int _cursor_move_margin[SLG_CAMERA_MODE_NUM] = {1, 1, 2};
// Upper limits of the ground move time in each mode while the cursor is changing cells.
const float _cursor_move_max_time[SLG_CAMERA_MODE_NUM] = {0.08f, 0.14f, 0.15f};

const SlgCamera_Preset cam_preset = {
    {-1400.0f, -1550.0f, 1400.0f, 1.0f}, {-1100.0f, -870.0f, 1010.0f, 1.0f}, 30.0f};

bool valid_mode(int mode) { return mode >= 0 && mode < SLG_CAMERA_MODE_NUM; }

float deg_to_rad(float deg) { return deg * (static_cast<float>(M_PI) / 180.0f); }

float length3(const zuFVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A zero vector comes back as zero instead of dividing by its length.
zuFVec normalize3(const zuFVec& v) {
    const float l = length3(v);
    if (l <= 0.0f) return zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    return zuFVec{v.x / l, v.y / l, v.z / l, 0.0f};
}

// d is the weight of `now`: 30 against a saved 50 at d = 0.25 gives 45.
float blend(float now, float saved, float d) { return now * d + saved * (1.0f - d); }

zuFVec blend3(const zuFVec& now, const zuFVec& saved, float d) {
    return zuFVec{blend(now.x, saved.x, d), blend(now.y, saved.y, d), blend(now.z, saved.z, d),
                  blend(now.w, saved.w, d)};
}

bool same_cell(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

zuFVec cell_centre(const SLGGRID_POS& pos) {
    zuFVec c{};
    SlgGrid_GetCenterWorldPos(&c, &pos);
    return c;
}

// Record n of the map's camera block, provided it holds at least three.
CameraParameter* camera_record(int n) {
    const CameraBlockHeader* h = gdMapCameraGetBlockHeader(0);
    if (!h || h->numCamera < SLG_CAMERA_MODE_NUM) return nullptr;
    return gdMapCameraGetParameter(n);
}

// Base rotation of a target-to-position vector: yaw about the vertical axis,
// then the pitch of the vector turned back by that yaw.
void base_rotation(const zuFVec& dir, const zuFVec& v, float* rot_x, float* rot_y) {
    const float ry = std::atan2(dir.x, dir.z);
    const float s = std::sin(ry), c = std::cos(ry);
    // The horizontal part of v along the yaw direction. For v = (1, -1.414, 1) the yaw is 45
    // degrees, this is 1.414, and the resulting pitch is +45 degrees.
    const float vz = v.x * s + v.z * c;
    *rot_y = ry;
    *rot_x = -std::atan2(v.y, vz);
}

// Starts a two-key move of `n` elements from `from` to `to` over `time`.
// Key 0 takes tangents in0/out0, key 1 `tan1` both ways.
void key_start(gKeyControl* key, const float* from, const float* to, int n, float time, u8 in0, u8 out0,
               u8 tan1) {
    gKeyControlSetGlide(key, from, to, n, time, in0, out0, tan1, tan1);
}

// Advances a move by the frame time: 1 while it runs, with its value in
// `out`; 0 on the frame it reaches its end (the caller takes the goal).
int key_advance(gKeyControl* key, float* out) {
    // A missing key counts as finished, so the caller goes straight to its goal.
    if (!key) return 0;
    // `out` is not written on the last frame; callers must supply the end value themselves.
    if (!gKeyControlUpdate(key, gGetDT()) || (key->flag & G_KEY_END)) return 0;
    gKeyControlGetCurrentKeyValue(key, out);
    return 1;
}

// Clears the caller's pointer too, so a repeated quit finds nothing left to destroy.
void key_destroy(gKeyControl** key) {
    if (*key) gKeyControlDestroy(*key);
    *key = nullptr;
}

// Copies the values in force, blended or not, so a mode change made during a blend continues from
// the current framing.
void _save_tmp_camera_work() {
    slgcam::TmpCameraWork& t = w.tmp_camera_work;
    t.gakaku = w.gakaku;
    t.near_clip = w.near_clip;
    t.far_clip = w.far_clip;
    t.cam_dir = w.cam_dir;
    t.distance = w.distance;
    t.pitchmin = w.pitchmin;
    t.pitchmax = w.pitchmax;
    t.yawmin = w.yawmin;
    t.yawmax = w.yawmax;
    t.fog_near = w.fog_near;
    t.fog_far = w.fog_far;
    // Takes the unscaled colour, because load_param_blend mixes it before multiplying by 255.
    t.fog_color = w.tmp_fog_color;
    t.at_vec = w.at_vec;
    t.mode_rate = w.mode_rate;
}

// Applies one record's four focus levels, or focus mode 0 if the record has no extended data.
void focus_single(int camera) {
    if (!gMapCameraIsExistExtendData(camera, 0)) {
        gSetFocusMode(0);
        return;
    }
    gSetFocusMode(2);
    for (int level = 0; level < 4; level++) {
        int count = 0;
        float dist = 0.0f;
        gMapCameraGetFocusParameter(camera, level, &count, &dist);
        gSetFocusSwaps(level, count);
        gFocusSetByView(level, dist);
    }
}

// Mixes the focus levels of two neighbouring records by the fraction of mode_rate: 1.25 between 1
// and 2 gives f = 0.25. Both records need extended data.
void focus_blend(int lo, int hi) {
    // Reached at mode_rate 2, where both indices are 2 and the division below would be by zero.
    if (hi == lo) return focus_single(lo);
    if (!gMapCameraIsExistExtendData(lo, 0) || !gMapCameraIsExistExtendData(hi, 0)) {
        gSetFocusMode(0);
        return;
    }
    gSetFocusMode(2);
    const float f = (w.mode_rate - static_cast<float>(lo)) / static_cast<float>(std::abs(hi - lo));
    for (int level = 0; level < 4; level++) {
        int lo_count = 0, hi_count = 0;
        float lo_dist = 0.0f, hi_dist = 0.0f;
        gMapCameraGetFocusParameter(lo, level, &lo_count, &lo_dist);
        gMapCameraGetFocusParameter(hi, level, &hi_count, &hi_dist);
        // Equal counts are taken as they are, so rounding down the mixed floats cannot lose one.
        const int count = lo_count == hi_count
                              ? hi_count
                              : static_cast<int>(static_cast<float>(hi_count) * f +
                                                 static_cast<float>(lo_count) * (1.0f - f));
        gSetFocusSwaps(level, count);
        gFocusSetByView(level, hi_dist * f + lo_dist * (1.0f - f));
    }
}

// Stores the colour twice, unscaled for later blending and scaled for output.
void set_fog_from(const CameraParameter* p) {
    w.bFog = p->bFog > 0;
    w.fog_near = p->fFogNear;
    w.fog_far = p->fFogFar;
    w.tmp_fog_color = p->ftblFogColor;
    w.fog_color = zuFVec{w.tmp_fog_color.x * 255.0f, w.tmp_fog_color.y * 255.0f, w.tmp_fog_color.z * 255.0f,
                         w.tmp_fog_color.w * 255.0f};
}

// The mode's framing at once, without blending.
void load_param() {
    // The manual camera uses record 0 for its lens and fog but the focus of record 2.
    const int n = w.bAutoCam ? w.mode : 0;
    const int focus_camera = w.bAutoCam ? w.mode : kFocusCameraManual;
    CameraParameter* p = camera_record(n);
    // Stored even when null; the bounding-plane step tests it before use.
    w.cam_param = p;
    if (!p) return;
    if (w.bAutoCam) {
        w.mode_rate = static_cast<float>(w.mode);
        const zuFVec v{p->vecPosition.x - p->vecTarget.x, p->vecPosition.y - p->vecTarget.y,
                       p->vecPosition.z - p->vecTarget.z, 0.0f};
        w.cam_dir = normalize3(v);
        w.at_vec = v;
        base_rotation(w.cam_dir, v, &w.cam_rot.x, &w.cam_rot.y);
        w.cam_rot.z = w.cam_rot.w = 0.0f;
    } else {
        // With no base rotation the manual pitch and yaw become absolute angles.
        w.cam_rot = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    }
    w.gakaku = p->fFovy;
    gMapCameraEnableUpdate(0);
    w.near_clip = p->fNearPlane;
    w.far_clip = p->fFarPlane;
    // The record's field names do not match their use here: fSpeed holds the distance, fAgility
    // the lower yaw limit and fDistanceTolerance the upper one, the first and last scaled by 0.2.
    w.distance = p->fSpeed * 0.2f;
    w.pitchmin = p->fminLimitPitch;
    w.pitchmax = p->fmaxLimitPitch;
    w.yawmin = p->fAgility;
    w.yawmax = p->fDistanceTolerance * 0.2f;
    set_fog_from(p);
    focus_single(focus_camera);
}

// The mode's framing blended with the saved one by dist_value_now.
void load_param_blend() {
    // Runs every automatic frame. With dist_value_now at 1 the saved framing has no weight and the
    // result is the mode's own record.
    CameraParameter* p = camera_record(w.mode);
    w.cam_param = p;
    if (!p) return;
    const float d = w.dist_value_now;
    const slgcam::TmpCameraWork& t = w.tmp_camera_work;
    w.mode_rate = zuClampFloat(blend(static_cast<float>(w.mode), t.mode_rate, d), 0.0f, 2.0f);
    // The two neighbouring modes for the focus blend: 1.25 gives 1 and 2, and 2.0 gives 2 and 2.
    int lo = static_cast<int>(w.mode_rate);
    if (lo < 0) lo = 0;
    int hi = static_cast<int>(w.mode_rate) + 1;
    if (hi > 2) hi = 2;
    const zuFVec v{p->vecPosition.x - p->vecTarget.x, p->vecPosition.y - p->vecTarget.y,
                   p->vecPosition.z - p->vecTarget.z, 0.0f};
    // The blend is not normalised again; base_rotation uses only angles, which do not depend on
    // length.
    w.cam_dir = blend3(normalize3(v), t.cam_dir, d);
    w.at_vec = blend3(v, t.at_vec, d);
    base_rotation(w.cam_dir, w.at_vec, &w.cam_rot.x, &w.cam_rot.y);
    w.cam_rot.z = w.cam_rot.w = 0.0f;
    w.gakaku = blend(p->fFovy, t.gakaku, d);
    gMapCameraEnableUpdate(0);
    w.near_clip = blend(p->fNearPlane, t.near_clip, d);
    w.far_clip = blend(p->fFarPlane, t.far_clip, d);
    w.distance = blend(p->fSpeed * 0.2f, t.distance, d);
    w.pitchmin = blend(p->fminLimitPitch, t.pitchmin, d);
    w.pitchmax = blend(p->fmaxLimitPitch, t.pitchmax, d);
    w.yawmin = blend(p->fAgility, t.yawmin, d);
    w.yawmax = blend(p->fDistanceTolerance * 0.2f, t.yawmax, d);
    // Sets the unblended fog first; the blended values below must follow or they would be
    // overwritten. The fog switch itself changes at once.
    set_fog_from(p);
    w.fog_near = blend(p->fFogNear, t.fog_near, d);
    w.fog_far = blend(p->fFogFar, t.fog_far, d);
    w.tmp_fog_color = blend3(p->ftblFogColor, t.fog_color, d);
    w.fog_color = zuFVec{w.tmp_fog_color.x * 255.0f, w.tmp_fog_color.y * 255.0f, w.tmp_fog_color.z * 255.0f,
                         w.tmp_fog_color.w * 255.0f};
    focus_blend(lo, hi);
}

// The turned Z axis of the unit matrix rotated about X, then Y, then Z.
zuFVec orbit_dir(float rx, float ry) {
    // Only the direction is returned; callers multiply it by their distance.
    zuMat m;
    sceVu0UnitMatrix(m.m);
    sceVu0RotMatrixX(m.m, m.m, rx);
    sceVu0RotMatrixY(m.m, m.m, ry);
    sceVu0RotMatrixZ(m.m, m.m, 0.0f);
    return normalize3(m.v[2]);
}

// The distance offset in force (advances its move).
void advance_dist_offset() {
    // Starts from the offset now in force, so a new goal given during a move does not make the
    // camera jump.
    if (w.bDistOffsetSet) {
        w.bDistOffsetSet = 0;
        w.bKeyDistOffset = 1;
        key_start(w.offset_dist_key, &w.offset_dist_now, &w.offset_dist, 1, w.offset_dist_time, G_TAN_LINEAR,
                  G_TAN_LINEAR, G_TAN_LINEAR);
    }
    float value = w.offset_dist;
    // When the move ends the exact goal replaces the last key value.
    if (w.bKeyDistOffset && !key_advance(w.offset_dist_key, &value)) {
        w.bKeyDistOffset = 0;
        value = w.offset_dist;
    }
    w.offset_dist_now = value;
}

// Turns the stored eye and look-at point into the final view. The offsets go to local copies, so
// at_pos and cam_pos stay clean for the next frame's calculation.
void _exec_common() {
    if (w.bFog) {
        zuSetFogNearFar(w.fog_near, w.fog_far);
        zuSetFogColor(w.fog_color.x, w.fog_color.y, w.fog_color.z);
        zuSetFogPower(static_cast<int>(w.fog_color.w));
    } else {
        zuSetFogPower(0);
    }
    SlgCamera_SetProjection();
    zuFVec look = w.at_pos;
    if (w.bTransOffsetMode) {
        // The eye already contains this translation from SlgCamera_ExecViewOnAuto; adding it here
        // too slides the view without turning it.
        look.x += w.offset_trans_now.x;
        look.y += w.offset_trans_now.y;
        look.z += w.offset_trans_now.z;
    }
    zuFVec eye = w.cam_pos;
    if (w.bDistOffset) {
        const zuFVec to = normalize3(zuFVec{look.x - eye.x, look.y - eye.y, look.z - eye.z, 0.0f});
        // A positive offset brings the eye nearer the look-at point: 2 means 100 world units.
        const float k = w.offset_dist_now * kDistanceUnit;
        eye.x += to.x * k;
        eye.y += to.y * k;
        eye.z += to.z * k;
    }
    // Set before the position offset and height difference are added, so those two tilt the view
    // and leave the eye in place.
    SetCameraCenter(&eye);
    if (w.bPosOffset) {
        look.x += w.offset_pos.x;
        look.y += w.offset_pos.y;
        look.z += w.offset_pos.z;
    }
    look.y += w.at_height_diff;
    SetCameraLookCenter(&look);
    CallViewManagerVSync();
}

// The cell the automatic camera aims at.
SLGGRID_POS target_cell() {
    if (w.bCursorViewMode) {
        const SLGGRID_POS* c = SlgCursor_GetPos();
        // Without a cursor position the stored view cell is used.
        if (c) return *c;
    }
    return w.view_gpos;
}

// The ground cell for a target, limited by the cursor margin of a mode when
// margin mode is on; *moved tells whether it differs from gpos_cursor.
SLGGRID_POS margin_cell(const SLGGRID_POS& target, int mode, bool* moved) {
    // Without margin mode the camera goes to the target cell itself.
    if (!w.bCursorMarginMode) {
        *moved = !same_cell(target, w.gpos_cursor);
        return target;
    }
    const int m = SlgCamera_GetCursorMoveMargin(mode);
    // Starts from the present cell, so an axis within its margin does not move.
    SLGGRID_POS r = w.gpos_cursor;
    *moved = false;
    const int dv = w.gpos_cursor.v - target.v, dh = w.gpos_cursor.h - target.h;
    if (std::abs(dv) > m) {
        // Stops short of the target by the margin: from 5 to target 8 with margin 1 the cell
        // becomes 7.
        r.v = static_cast<s8>(dv >= 0 ? target.v + m : target.v - m);
        *moved = true;
    }
    if (std::abs(dh) > m) {
        r.h = static_cast<s8>(dh >= 0 ? target.h + m : target.h - m);
        *moved = true;
    }
    return r;
}

// Measured from g_at_pos, the point reached so far, so a move redirected halfway is timed by what
// remains.
float move_time_to(const zuFVec& goal) {
    const float dist = length3(zuFVec{goal.x - w.g_at_pos.x, goal.y - w.g_at_pos.y, goal.z - w.g_at_pos.z, 0.0f});
    const float t = dist * kMoveTimePerUnit;
    return t > kMoveTimeMax ? kMoveTimeMax : t;
}

// Pitch limits (radians) and yaw limits (degrees), narrowed in margin mode.
void limits(float* pmin, float* pmax, float* ymin, float* ymax) {
    // The margins narrow the range from both ends, 0.05 radians each, with yaw expressed in
    // degrees.
    const float pm = w.bCameraMarginMode ? kPitchMargin : 0.0f;
    const float ym = w.bCameraMarginMode ? kYawMarginDeg : 0.0f;
    *pmin = w.pitchmin + pm;
    *pmax = w.pitchmax - pm;
    *ymin = w.yawmin + ym;
    *ymax = w.yawmax - ym;
}

}  // namespace

// ---- life cycle and frame ---------------------------------------------------

void SlgCamera_Init() {
    // Frees the keys of an earlier run and zeroes the state, so only non-zero defaults are set
    // below.
    SlgCamera_Quit();
    w.bAutoCam = 1;
    // Two-key moves with three values for positions and one for height, blend or distance.
    w.move_key = gKeyControlCreate(2, 3);
    w.move_y_key = gKeyControlCreate(2, 1);
    w.dist_key = gKeyControlCreate(2, 1);
    w.offset_dist_key = gKeyControlCreate(2, 1);
    w.offset_trans_key = gKeyControlCreate(2, 3);
    w.mode = 1;
    w.old_mode = 1;
    w.dist_value_now = 1.0f;
    // Needed because the zero left by memset would name mode 0 as the one to restore.
    w.pre_efct_mode = -1;
    w.angle = -2.61799f;
    w.bCursorViewMode = 1;
    w.bUserMode = 1;
    w.bCursorMarginMode = 1;
    w.bCameraMarginMode = 1;
    SetCameraRoll(0.0f);
    CameraLookSwitch(1);
    gSetFoggingFlagForSky(0);
    // Provides a view until load_param replaces the field of view and the first automatic frame
    // the positions.
    SlgCamera_Reset(&cam_preset);
    SlgTask_AddTaskMain(0, SlgCamera_Exec, nullptr, "SlgCamera_Exec");
}

void SlgCamera_InitView() { SlgCamera_Init(); }

void SlgCamera_SetUp() {
    // Loaded without blending and then saved, so that the first blend has a valid starting
    // framing.
    load_param();
    _save_tmp_camera_work();
    SlgCamera_ExecViewOnAuto(1);
}

// The keys are destroyed before the memset, which would otherwise lose their pointers.
void SlgCamera_Quit() {
    key_destroy(&w.move_key);
    key_destroy(&w.move_y_key);
    key_destroy(&w.dist_key);
    key_destroy(&w.offset_dist_key);
    key_destroy(&w.offset_trans_key);
    std::memset(static_cast<void*>(&w), 0, sizeof(w));
}

void SlgCamera_QuitView() { SlgCamera_Quit(); }

int SlgCamera_Exec(void*) {
    // Only the automatic camera uses a height difference, so it is cleared for the other paths.
    w.at_height_diff = 0.0f;
    // Leaves the view untouched: no movement, no output.
    if (w.bNoUpdate) return 0;
    if (w.bDebugCam) {
        _exec_common();
        return 0;
    }
    if (!w.bAutoCam) {
        // Reloaded every frame because the manual camera has no blend.
        load_param();
        SlgCamera_ExecViewOnManual(0);
        SlgUnit_SetModelScaleAllLinear(0.0f);
        return 0;
    }
    int mode_is_changed = w.bModeChangeSet;
    // The button is ignored while a change is waiting or a blend is running.
    if (!mode_is_changed && gPadPushF(0, kKeyFuncCameraMode) && w.bUserMode && !w.bKeyDist) {
        // Cycles 0, 1, 2 and back to 0, with a blend time of 0.5.
        SlgCamera_SetCameraMode((w.mode + 1) % SLG_CAMERA_MODE_NUM, 0.5f);
        // The player's choice wins: a later restore after an effect will not undo it.
        w.pre_efct_mode = -1;
        mode_is_changed = 1;
    }
    if (w.bUserMode && !w.bPadLock) {
        const float sy = gPadRStickY(0), sx = gPadRStickX(0);
        // Scaled by frame time; SlgCamera_ExecViewOnAuto clamps the sum to the limits.
        if (std::fabs(sy) > kStickDead) w.pitch += sy * gGetDT();
        if (std::fabs(sx) > kStickDead) w.yaw += sx * gGetDT();
    }
    // Must precede load_param_blend, or the new framing would show at full weight for one frame
    // before the blend begins.
    if (mode_is_changed) w.dist_value_now = 0.0f;
    load_param_blend();
    w.at_height_diff = kAutoHeightDiff;
    SlgCamera_ExecViewOnAuto(mode_is_changed);
    SlgUnit_SetModelScaleAllLinear(w.mode_rate);
    return 0;
}

// Computes one automatic frame in the numbered order below. Pass non-zero to begin a mode blend
// from the present look-at point.
void SlgCamera_ExecViewOnAuto(int mode_is_changed) {
    // 1. Limits and the effective angles.
    float pmin, pmax, ymin, ymax;
    limits(&pmin, &pmax, &ymin, &ymax);
    // Stored clamped, so holding the stick at a limit builds up nothing to unwind.
    w.pitch = zuClampFloat(w.pitch, pmin, pmax);
    // The offset affects only this frame's angle and is clamped to the full limits, without the
    // margin.
    const float pitch = w.bPitchOffset ? zuClampFloat(w.pitch + w.offset_pitch, w.pitchmin, w.pitchmax) : w.pitch;
    // Radians are turned into degrees for the comparison, then stored as radians again.
    const float yaw_deg_clamped = zuClampFloat(w.yaw * kRadToDeg, ymin, ymax);
    w.yaw = yaw_deg_clamped / kRadToDeg;
    const float yaw_deg = w.bYawOffset ? zuClampFloat((w.yaw + w.offset_yaw) * kRadToDeg, w.yawmin, w.yawmax)
                                       : yaw_deg_clamped;

    // 2. Eye offset on the orbit.
    const float rx = w.cam_rot.x - pitch;
    const float ry = zuNormalizeRadian((w.cam_rot.y * kRadToDeg - yaw_deg) / kRadToDeg);
    const zuFVec dir = orbit_dir(rx, ry);
    const float eye_dist = w.distance * kDistanceUnit;
    const zuFVec eye_off{dir.x * eye_dist, dir.y * eye_dist, dir.z * eye_dist, 0.0f};

    // 3. Target cell.
    SLGGRID_POS target = target_cell();
    // A waiting margin setting takes effect once the cursor has left the camera's cell.
    if (w.bCursorViewMode) slgCamera_ExecCursurMarginSetReserve(&target);
    const int kind = SlgGrid_GetGridKind(&target);
    const bool path2 = kind == SLG_MAP_TYPE_PATH2;
    // Cells of the PATH2 kind never start a height move; step 9 holds the height over them.
    const bool height_changed = !same_cell(target, w.gpos_y) && !path2;

    // 4. Ground cell.
    bool moved = false;
    const SLGGRID_POS ground = margin_cell(target, w.mode, &moved);

    // 5. Ground move.
    float t = 0.0f;
    // bCursorSet is left set here because the height move below needs it as well.
    if (moved || w.bCursorSet) {
        w.bKeyMove = 1;
        const zuFVec goal = cell_centre(ground);
        // A time given by a setter is used once and replaces both the computed time and the cursor
        // limits.
        if (w.bCameraViewTimeSet) {
            w.bCameraViewTimeSet = 0;
            t = w.view_move_time;
        } else {
            t = move_time_to(goal);
            if (SlgCursor_IsPosChange() && valid_mode(w.mode) && t > _cursor_move_max_time[w.mode])
                t = _cursor_move_max_time[w.mode];
        }
        const float from[3] = {w.g_at_pos.x, w.g_at_pos.y, w.g_at_pos.z};
        const float to[3] = {goal.x, goal.y, goal.z};
        // Starts from the present point, so changing target during a move causes no jump.
        key_start(w.move_key, from, to, 3, t, G_TAN_LINEAR, G_TAN_LINEAR, G_TAN_SLOW);
        w.gpos_cursor = ground;
        // A restore waiting for the camera to move on is released with the ground move.
        execSlgCamera_RestorePreEfctCameraMode();
    }

    // 6. Height move.
    target = target_cell();
    if (height_changed || w.bCursorSet) {
        w.bKeyMoveY = 1;
        w.gpos_y = target;
        const zuFVec goal = cell_centre(target);
        // With no ground move the height gets its own time; otherwise both share t and arrive
        // together. A forced set keeps its time, even zero.
        if (std::fabs(t) <= kStickDead && !w.bCursorSet) t = move_time_to(goal);
        // Cleared only after both moves have used it.
        w.bCursorSet = 0;
        key_start(w.move_y_key, &w.g_at_pos.y, &goal.y, 1, t, G_TAN_LINEAR, G_TAN_LINEAR, G_TAN_SLOW);
    }

    // 7. A mode change blends from the look-at point in force.
    const float y0 = w.g_at_pos.y;
    if (mode_is_changed) {
        w.old_at_pos = w.at_pos;
        // Puts the point on the cell centre at once; the change of look-at point is hidden by the
        // blend from old_at_pos. The height was kept in y0 beforehand.
        w.g_at_pos = cell_centre(w.gpos_cursor);
    }

    // 8. Ground move.
    if (w.bKeyMove) {
        float v[3];
        if (key_advance(w.move_key, v)) {
            w.g_at_pos.x = v[0];
            w.g_at_pos.y = v[1];
            w.g_at_pos.z = v[2];
        } else {
            w.bKeyMove = 0;
            // Takes the centre itself, so no error from the key remains at rest.
            w.g_at_pos = cell_centre(w.gpos_cursor);
        }
    }

    // 9. Height.
    float y = y0;
    if (w.bKeyMoveY) {
        float v = y0;
        if (key_advance(w.move_y_key, &v)) {
            y = v;
        } else {
            w.bKeyMoveY = 0;
            y = cell_centre(target).y;
        }
    }
    // Keeps the last height over PATH2 cells, even if a height move was running.
    if (path2) y = y0;
    // Replaces the height written by the ground move or the snap above, so height follows its own
    // key.
    w.g_at_pos.y = y;

    // 10. Mode blend.
    if (mode_is_changed) {
        // The request is used up here; from now on bKeyDist carries the change.
        w.bModeChangeSet = 0;
        w.bKeyDist = 1;
        const float from = 0.0f, to = 1.0f;
        key_start(w.dist_key, &from, &to, 1, w.new_mode_time, G_TAN_LINEAR, G_TAN_SLOW, G_TAN_SLOW);
    }
    if (w.bKeyDist) {
        float v = 1.0f;
        if (key_advance(w.dist_key, &v)) {
            w.dist_value_now = v;
        } else {
            w.bKeyDist = 0;
        }
    }
    // Full weight once the blend is over, so later frames show the plain mode.
    if (!w.bKeyDist) w.dist_value_now = 1.0f;

    // 11. Bounding planes: the point is pushed back onto each of the first
    // three planes it lies outside.
    w.after_at_pos = w.g_at_pos;
    if (w.cam_param) {
        int noted = 0;
        // Non-negative distances count as outside. For plane (1, 0, 0, -100) and x = 130 the
        // distance is 30 and x becomes 100. Each distance is measured from the unpushed point, and
        // the push ends on the plane only for normals of unit length.
        for (int i = 0; i < 6 && noted < 3; i++) {
            const zuFVec& pl = w.cam_param->Planes[i];
            const float s = pl.x * w.g_at_pos.x + pl.y * w.g_at_pos.y + pl.z * w.g_at_pos.z + pl.w;
            if (s < 0.0f) continue;
            noted++;
            w.after_at_pos.x -= pl.x * s;
            w.after_at_pos.y -= pl.y * s;
            w.after_at_pos.z -= pl.z * s;
        }
    }

    // 12. Look-at point.
    if (w.bKeyDist) {
        const float d = w.dist_value_now;
        // Moves from the old look-at point to the new one at the same rate as the framing.
        w.at_pos = blend3(w.after_at_pos, w.old_at_pos, d);
    } else {
        w.at_pos = w.after_at_pos;
    }

    // 13. Distance offset.
    if (w.bDistOffset) advance_dist_offset();

    // 14. Eye.
    if (w.bTransOffsetMode) {
        if (w.bTransOffsetSet) {
            w.bTransOffsetSet = 0;
            w.bKeyTransOffset = 1;
            // Starts from the offset now in force, as the distance offset does.
            const float from[3] = {w.offset_trans_now.x, w.offset_trans_now.y, w.offset_trans_now.z};
            const float to[3] = {w.offset_trans_pos.x, w.offset_trans_pos.y, w.offset_trans_pos.z};
            key_start(w.offset_trans_key, from, to, 3, w.offset_trans_time, G_TAN_LINEAR, G_TAN_LINEAR,
                      G_TAN_LINEAR);
        }
        // The goal is the default, used when no move is running or the move has just ended.
        zuFVec now = w.offset_trans_pos;
        if (w.bKeyTransOffset) {
            float v[3];
            if (key_advance(w.offset_trans_key, v)) {
                now = zuFVec{v[0], v[1], v[2], 0.0f};
            } else {
                w.bKeyTransOffset = 0;
            }
        }
        w.offset_trans_now = now;
        // The same translation is added to the look-at point in _exec_common, so eye and target
        // shift together.
        w.cam_pos = zuFVec{w.at_pos.x + now.x + eye_off.x, w.at_pos.y + now.y + eye_off.y,
                           w.at_pos.z + now.z + eye_off.z, w.at_pos.w};
    } else {
        w.cam_pos = zuFVec{w.at_pos.x + eye_off.x, w.at_pos.y + eye_off.y, w.at_pos.z + eye_off.z, w.at_pos.w};
    }

    // 15. Output.
    SetCameraRoll(0.0f);
    _exec_common();
}

// Places the eye from the manual values without clamping them; the limits are available from the
// Manual Max and Min getters below.
void SlgCamera_ExecViewOnManual(int) {
    const float pitch = w.pitch_manual + (w.bPitchOffset ? w.offset_pitch : 0.0f);
    const float yaw = w.yaw_manual + (w.bYawOffset ? w.offset_yaw : 0.0f);
    // cam_rot is zero after load_param in manual mode, so these are absolute angles.
    const zuFVec dir = orbit_dir(w.cam_rot.x - pitch, zuNormalizeRadian(w.cam_rot.y - yaw));
    float distance = w.distance_manual;
    if (w.bDistOffset) {
        advance_dist_offset();
        distance = w.distance_manual + w.offset_dist_now;
    }
    w.at_pos = w.at_pos_manual;
    w.cam_pos = zuFVec{w.at_pos.x + dir.x * distance, w.at_pos.y + dir.y * distance, w.at_pos.z + dir.z * distance,
                       w.at_pos.w};
    _exec_common();
}

// Replaces only eye, look-at point and field of view; a null preset changes nothing.
void SlgCamera_Reset(const SlgCamera_Preset* preset) {
    if (!preset) return;
    w.cam_pos = preset->cam_pos;
    w.at_pos = preset->at_pos;
    w.gakaku = preset->gakaku;
}

void SlgCamera_SetProjection() {
    zuSetFieldOfViewInY(deg_to_rad(w.gakaku));
    zuSetNearClip(w.near_clip);
    zuSetFarClip(w.far_clip);
}

// ---- modes ------------------------------------------------------------------

void SlgCamera_SetCameraMode(int mode, float time) {
    if (!valid_mode(mode)) return;
    // Asking for the current mode starts no blend and leaves old_mode alone.
    if (mode != w.mode) {
        w.old_mode = static_cast<u8>(w.mode);
        w.mode = static_cast<s8>(mode);
        w.bModeChangeSet = 1;
        w.new_mode_time = time;
        // Taken when the change is requested, before the next load overwrites the framing.
        _save_tmp_camera_work();
    }
    // Any valid mode request cancels a waiting restore, even for the same mode.
    w.bRestorePreEfctCamModeReserve = 0;
}

// Remembers only the first mode, so several effects in a row still return to the one before them.
void SlgCamera_SetCameraModeFromEfct(int mode, float time) {
    if (!valid_mode(mode)) return;
    if (w.pre_efct_mode == -1) w.pre_efct_mode = w.mode;
    SlgCamera_SetCameraMode(mode, time);
}

// Since the change stores the current mode as the old one, calling this twice goes back again.
void SlgCamera_RestoreOldCameraMode(float time) { SlgCamera_SetCameraMode(w.old_mode, time); }

void SlgCamera_RestorePreEfctCameraMode() {
    if (w.pre_efct_mode == -1) return;
    const int steps = std::abs(w.pre_efct_mode - w.mode);
    // 0.5 per step, so returning from mode 2 to mode 0 takes 1.0.
    SlgCamera_SetCameraMode(w.pre_efct_mode, 0.5f * static_cast<float>(steps));
    w.pre_efct_mode = -1;
}

// The restore waits for the next ground move, a new view cell or cursor following being switched
// on.
void SlgCamera_ReserveRestorePreEfctCameraMode() { w.bRestorePreEfctCamModeReserve = 1; }

void execSlgCamera_RestorePreEfctCameraMode() {
    if (!w.bRestorePreEfctCamModeReserve) return;
    w.bRestorePreEfctCamModeReserve = 0;
    SlgCamera_RestorePreEfctCameraMode();
}

// Switches at once, without a blend, and returns the mode in force; an invalid value leaves it
// unchanged. Saving the new framing means a later blend starts from it.
short SlgCamera_SetViewMode(short mode) {
    if (valid_mode(mode)) {
        w.mode = static_cast<s8>(mode);
        load_param();
        _save_tmp_camera_work();
    }
    return w.mode;
}

int SlgCamera_GetViewMode() { return w.mode; }
int SlgCamera_GetDistMode() { return w.mode; }
int SlgCamera_GetCameraMode() { return w.mode; }
float SlgCamera_GetCameraModeRate() { return w.mode_rate; }
// 1.0, 0.75 and 0.5 for modes 0, 1 and 2, sliding between them during a blend.
float SlgCamera_GetCamera2DRate() { return 1.0f - w.mode_rate * 0.25f; }
// Falls half as fast: 1.0, 0.875 and 0.75.
float SlgCamera_GetCamera2DRateLarge() { return 1.0f - w.mode_rate * 0.125f; }
float SlgCamera_GetDistance() { return w.distance * kDistanceUnit; }

int SlgCamera_GetCursorMoveMargin(int mode) { return valid_mode(mode) ? _cursor_move_margin[mode] : 0; }

// ---- target cell --------------------------------------------------------------

void SlgCamera_SetViewGrid(const SLGGRID_POS* view_gpos) {
    if (!view_gpos) return;
    w.view_gpos = *view_gpos;
    // Null means unconditional: a waiting margin setting is applied now, not when the cell
    // changes.
    slgCamera_ExecCursurMarginSetReserve(nullptr);
    execSlgCamera_RestorePreEfctCameraMode();
}

void SlgCamera_SetViewGridByTime(const SLGGRID_POS* view_gpos, float time) {
    if (!view_gpos) return;
    SlgCamera_SetViewGrid(view_gpos);
    w.view_move_time = time;
    // Stays set until a ground move uses it, so if the cell does not change the time goes to a
    // later move.
    w.bCameraViewTimeSet = 1;
}

// Puts the camera on a cell with zero move time. The stored cells already equal the target
// afterwards, so bCursorSet is what makes the next frame start its moves.
void SlgCamera_SetViewGridForce(const SLGGRID_POS* gpos) {
    if (!gpos) return;
    w.gpos_cursor = *gpos;
    w.gpos_y = *gpos;
    w.view_gpos = *gpos;
    w.view_move_time = 0.0f;
    w.bCursorSet = 1;
    w.bCameraViewTimeSet = 1;
    // Dropped first, because SlgCamera_SetViewGrid would otherwise apply the waiting setting.
    w.bCursorMarginReserve = 0;
    SlgCamera_SetViewGrid(gpos);
}

// Points into the camera state, so writing through it changes the target cell.
SLGGRID_POS* SlgCamera_GetViewGrid() { return &w.view_gpos; }

void SlgCamera_SetViewCursorMode(int onoff) {
    w.bCursorViewMode = onoff ? 1 : 0;
    // Returning to the cursor also releases a waiting restore.
    if (onoff) execSlgCamera_RestorePreEfctCameraMode();
}

int SlgCamera_GetViewCursorMode() { return w.bCursorViewMode; }

void SlgCamera_SetViewCursorModeByTime(int onoff, float time) {
    SlgCamera_SetViewCursorMode(onoff);
    w.view_move_time = time;
    w.bCameraViewTimeSet = 1;
}

// Predicts the length-based time to reach a cell with the margin of the given mode, and 0 if the
// camera would stay. Cursor limits and times set by the caller are not considered.
float SlgCamera_GetViewMoveTime(const SLGGRID_POS* gpos, int mode) {
    if (!gpos) return 0.0f;
    bool moved = false;
    const SLGGRID_POS cell = margin_cell(*gpos, mode, &moved);
    if (same_cell(cell, w.gpos_cursor)) return 0.0f;
    return move_time_to(cell_centre(cell));
}

void SlgCamera_SetCursorMarginMode(int onoff) {
    w.bCursorMarginMode = onoff ? 1 : 0;
    // A direct setting overrides one that is still waiting.
    w.bCursorMarginReserve = 0;
}

void SlgCamera_ReserveCursorMarginModeSet(int onoff) {
    w.bCursorMarginReserveMode = onoff ? 1 : 0;
    w.bCursorMarginReserve = 1;
}

// With a cell given, waits until it differs from the camera's; with null, applies the waiting
// setting at once.
void slgCamera_ExecCursurMarginSetReserve(const SLGGRID_POS* gpos) {
    if (!w.bCursorMarginReserve) return;
    if (gpos && same_cell(*gpos, w.gpos_cursor)) return;
    w.bCursorMarginMode = w.bCursorMarginReserveMode;
    w.bCursorMarginReserve = 0;
}

int SlgCamera_GetCursorMarginMode() { return w.bCursorMarginMode; }

// ---- angles and offsets ------------------------------------------------------

void SlgCamera_SetViewPitch(float pitch) {
    float pmin, pmax, ymin, ymax;
    limits(&pmin, &pmax, &ymin, &ymax);
    w.pitch = zuClampFloat(pitch, pmin, pmax);
}

void SlgCamera_SetViewYaw(float yaw) {
    float pmin, pmax, ymin, ymax;
    limits(&pmin, &pmax, &ymin, &ymax);
    // Takes radians but clamps in degrees, the unit of the limits.
    w.yaw = zuClampFloat(yaw * kRadToDeg, ymin, ymax) / kRadToDeg;
}

float SlgCamera_GetViewPitch() { return w.pitch; }
float SlgCamera_GetViewYaw() { return w.yaw; }

// Reads the record of the given mode, not the blended limits in force; an invalid mode or missing
// record gives 0.
float SlgCamera_GetViewPitchMax(int mode) {
    const CameraParameter* p = valid_mode(mode) ? camera_record(mode) : nullptr;
    if (!p) return 0.0f;
    return p->fmaxLimitPitch - (w.bCameraMarginMode ? kPitchMargin : 0.0f);
}

float SlgCamera_GetViewPitchMin(int mode) {
    const CameraParameter* p = valid_mode(mode) ? camera_record(mode) : nullptr;
    if (!p) return 0.0f;
    return p->fminLimitPitch + (w.bCameraMarginMode ? kPitchMargin : 0.0f);
}

float SlgCamera_GetViewYawMax(int mode) {
    const CameraParameter* p = valid_mode(mode) ? camera_record(mode) : nullptr;
    if (!p) return 0.0f;
    // Converted to radians first, so the 0.05 radian margin fits yaw as well.
    return deg_to_rad(p->fDistanceTolerance * 0.2f) - (w.bCameraMarginMode ? kPitchMargin : 0.0f);
}

float SlgCamera_GetViewYawMin(int mode) {
    const CameraParameter* p = valid_mode(mode) ? camera_record(mode) : nullptr;
    if (!p) return 0.0f;
    return deg_to_rad(p->fAgility) + (w.bCameraMarginMode ? kPitchMargin : 0.0f);
}

// Has no effect until the matching offset mode is switched on; the same holds for yaw.
void SlgCamera_SetViewPitchOffset(float offset) { w.offset_pitch = offset; }
void SlgCamera_SetViewYawOffset(float offset) { w.offset_yaw = offset; }
float SlgCamera_GetViewPitchOffset() { return w.offset_pitch; }
float SlgCamera_GetViewYawOffset() { return w.offset_yaw; }
void SlgCamera_SetViewPitchOffsetMode(int onoff) { w.bPitchOffset = onoff ? 1 : 0; }
void SlgCamera_SetViewYawOffsetMode(int onoff) { w.bYawOffset = onoff ? 1 : 0; }

void SlgCamera_SetViewGridOffset(const zuFVec* vec) {
    if (vec) w.offset_pos = *vec;
}

zuFVec* SlgCamera_GetViewGridOffset() { return &w.offset_pos; }
void SlgCamera_SetViewPosOffsetMode(int onoff) { w.bPosOffset = onoff ? 1 : 0; }

void SlgCamera_SetViewDistOffset(float d) { SlgCamera_SetViewDistOffsetbyTime(d, 0.0f); }

// Only records the goal; the move starts on the next frame that has the offset mode on.
void SlgCamera_SetViewDistOffsetbyTime(float d, float time) {
    w.offset_dist = d;
    w.offset_dist_time = time;
    w.bDistOffsetSet = 1;
}

float SlgCamera_GetViewDistOffset() { return w.offset_dist; }
void SlgCamera_SetViewDistOffsetMode(int onoff) { w.bDistOffset = onoff ? 1 : 0; }

// The move starts in the next automatic frame with translation mode on.
void SlgCamera_SetTranslationOffsetbyTime(const zuFVec* vec, float time) {
    if (!vec) return;
    w.offset_trans_pos = *vec;
    w.offset_trans_time = time;
    w.bTransOffsetSet = 1;
}

zuFVec* SlgCamera_GetTranslationOffset() { return &w.offset_trans_pos; }
void SlgCamera_SetTranslationOffsetMode(int onoff) { w.bTransOffsetMode = onoff ? 1 : 0; }

// Points at live state that the framing load rewrites, so changes made through it or by
// SlgCamera_SetViewRot do not last.
zuFVec* SlgCamera_GetViewRot() { return &w.cam_rot; }

zuFVec* SlgCamera_SetViewRot(const zuFVec* rot) {
    if (rot) w.cam_rot = *rot;
    return &w.cam_rot;
}

void SlgCamera_SetAngle(float angle) { w.angle = angle; }

// ---- manual camera -------------------------------------------------------------

void SlgCamera_LockSwitch(int onoff) { w.bAutoCam = onoff ? 1 : 0; }
void SlgCamera_SetViewPitchManual(float pitch) { w.pitch_manual = pitch; }
void SlgCamera_SetViewYawManual(float yaw) { w.yaw_manual = yaw; }
// In world units, not multiplied by kDistanceUnit as the automatic distance is.
void SlgCamera_SetViewDistanceManual(float distance) { w.distance_manual = distance; }

void SlgCamera_SetAtPosManual(const zuFVec* pos) {
    if (pos) w.at_pos_manual = *pos;
}

float SlgCamera_GetViewPitchManual() { return w.pitch_manual; }
float SlgCamera_GetViewYawManual() { return w.yaw_manual; }
float SlgCamera_GetViewDistanceManual() { return w.distance_manual; }
zuFVec* SlgCamera_GetAtPosManual() { return &w.at_pos_manual; }

namespace {

// The automatic limits as absolute manual angles, interpolated by distance
// between the near (mode 0) and far (mode 2) records. `pitch` picks pitch or
// yaw, `max` the upper or lower limit.
float manual_limit(float distance, bool pitch, bool max) {
    // Both records are needed; without them each limit is 0.
    const CameraParameter* n = camera_record(0);
    const CameraParameter* f = camera_record(2);
    if (!n || !f) return 0.0f;
    const float near_d = n->fSpeed * 0.2f, far_d = f->fSpeed * 0.2f;
    // With distances 10 and 30 the span is 1000, so a manual distance of 1000 gives r = 0.5. r is
    // not clamped, and distances outside the two records extrapolate.
    const float span = (far_d - near_d) * kDistanceUnit;
    // Two records at one distance: the near limits hold.
    const float r = span != 0.0f ? (distance - near_d * kDistanceUnit) / span : 0.0f;
    float nrx, nry, frx, fry;
    const zuFVec nv{n->vecPosition.x - n->vecTarget.x, n->vecPosition.y - n->vecTarget.y,
                    n->vecPosition.z - n->vecTarget.z, 0.0f};
    const zuFVec fv{f->vecPosition.x - f->vecTarget.x, f->vecPosition.y - f->vecTarget.y,
                    f->vecPosition.z - f->vecTarget.z, 0.0f};
    base_rotation(normalize3(nv), nv, &nrx, &nry);
    base_rotation(normalize3(fv), fv, &frx, &fry);
    float a, b;
    if (pitch) {
        // The automatic orbit uses base rotation minus pitch, the manual one zero minus pitch, so
        // subtracting the base rotation gives the same view.
        a = (max ? n->fmaxLimitPitch : n->fminLimitPitch) - nrx;
        b = (max ? f->fmaxLimitPitch : f->fminLimitPitch) - frx;
        return a + (b - a) * r;
    }
    // Worked in degrees like the limits, and converted to radians on return.
    a = (max ? n->fDistanceTolerance * 0.2f : n->fAgility) - nry * kRadToDeg;
    b = (max ? f->fDistanceTolerance * 0.2f : f->fAgility) - fry * kRadToDeg;
    return deg_to_rad(a + (b - a) * r);
}

}  // namespace

float SlgCamera_GetViewPitchManualMax(float distance) { return manual_limit(distance, true, true); }
float SlgCamera_GetViewPitchManualMin(float distance) { return manual_limit(distance, true, false); }
float SlgCamera_GetViewYawManualMax(float distance) { return manual_limit(distance, false, true); }
float SlgCamera_GetViewYawManualMin(float distance) { return manual_limit(distance, false, false); }

// The distance of the farthest framing, mode 2, in world units.
float SlgCamera_GetDistanceManualMax() {
    const CameraParameter* f = camera_record(2);
    return f ? f->fSpeed * 0.2f * kDistanceUnit : 0.0f;
}

// ---- switches -------------------------------------------------------------------

void SlgCamera_SetUserMode(int onoff) { w.bUserMode = onoff ? 1 : 0; }
// Blocks only the stick rotation; the mode button still works while user mode is on.
void SlgCamera_LockPadChange(int onoff) { w.bPadLock = onoff ? 1 : 0; }
void SlgCamera_SetCameraMarginMode(int onoff) { w.bCameraMarginMode = onoff ? 1 : 0; }
void SlgCamera_SetNoUpdateMode(int onoff) { w.bNoUpdate = onoff ? 1 : 0; }
void SlgCamera_DebugCamSwitch(int) { w.bDebugCam = 0; }

// ---- other views ------------------------------------------------------------------

void SlgCamera_StageIntroductionInit() {
    // Uses record 3 where the map has at least four, otherwise record 1.
    const int n = gMapCameraGetContextNum() >= 4 ? 3 : 1;
    const CameraParameter* p = gdMapCameraGetParameter(n);
    if (!p) return;
    // These values go straight to the view and not into w, so the next normal camera frame
    // replaces them.
    zuSetFieldOfViewInY(deg_to_rad(p->fFovy));
    zuSetNearClip(p->fNearPlane);
    zuSetFarClip(p->fFarPlane);
    zuSetFogNearFar(p->fFogNear, p->fFogFar);
    if (p->bFog == 0) {
        zuSetFogPower(0);
    } else {
        zuSetFogColor(p->ftblFogColor.x * 255.0f, p->ftblFogColor.y * 255.0f, p->ftblFogColor.z * 255.0f);
        zuSetFogPower(static_cast<int>(p->ftblFogColor.w * 255.0f));
    }
    focus_single(n);
}

void SlgCamera_SetMessageCamera(int chara_id) {
    const int unit = SlgUnit_GetUnitIndexCheckModelIDAll(chara_id);
    // An absent character, or turn step 13, leaves the cursor where it is.
    if (unit < 0 || SlgPTurn_GetStep() == 13) return;
    // Moves the cursor, not the camera, which follows only in cursor view mode.
    SlgCursor_SetUnitPos(unit);
}

// ---- suspend ----------------------------------------------------------------------

void SlgCamera_MakeSuspendData() {
    SlgCameraSaveData* s = SlgSavedataGetCamera();
    if (!s) return;
    // Clears the whole record, so bytes not filled below have a fixed value.
    std::memset(s, 0, sizeof(*s));
    s->mode = static_cast<u_char>(w.mode);
    s->old_mode = w.old_mode;
    s->gpos_cursor = w.gpos_cursor;
    s->pitch = w.pitch;
    s->yaw = w.yaw;
    s->g_at_pos = w.g_at_pos;
}

void SlgCamera_ResumeData() {
    const SlgCameraSaveData* s = SlgSavedataGetCamera();
    if (!s) return;
    // A cell from the save is later used for grid lookups, so it must lie on the grid.
    const bool cell_ok = s->gpos_cursor.v >= 0 && s->gpos_cursor.v < SLGGRID_NUM && s->gpos_cursor.h >= 0 &&
                         s->gpos_cursor.h < SLGGRID_NUM;
    // One NaN or infinite value would spread through every later camera position.
    const bool finite = std::isfinite(s->pitch) && std::isfinite(s->yaw) && std::isfinite(s->g_at_pos.x) &&
                        std::isfinite(s->g_at_pos.y) && std::isfinite(s->g_at_pos.z) &&
                        std::isfinite(s->g_at_pos.w);
    // All tests come before the first assignment, so a bad record changes nothing.
    if (!cell_ok || !valid_mode(s->old_mode) || !finite) {
        zulibc::printf("SlgCamera_ResumeData: bad camera record\n");
        return;
    }
    w.old_mode = s->old_mode;
    w.pitch = s->pitch;
    w.gpos_cursor = s->gpos_cursor;
    w.yaw = s->yaw;
    w.g_at_pos = s->g_at_pos;
    // Comes last and loads the framing without a blend. An invalid mode keeps the current one,
    // while the rest of the record is still restored.
    if (valid_mode(s->mode)) SlgCamera_SetViewMode(static_cast<short>(s->mode));
}
