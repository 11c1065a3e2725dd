/*
 * Chooses which camera record of the bound map blocks applies to a target point, then moves the
 * camera by that record and hands the result to the scene and the view manager. Blocks are checked
 * once when bound and afterwards read in place through casts, so later code relies on that check.
 * Each frame the target position is stored first, then the evaluation picks a record, and the
 * matrix update runs the camera type's routine, limits the distance and eases from the last shown
 * position. The two camera works carry state between frames: one holds the wanted camera, the
 * other what was last shown.
 */
#include "src/game/g_map_camera.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/debug/dd.h"
#include "src/game/g_bspline.h"
#include "src/game/g_map_camera_type.h"
#include "src/game/g_map_element.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/map3d/m3_view.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"

_tagMapCameraManager Manager;
CameraWork CurrentCameraWork;
CameraWork PreCameraWork;

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr float kPi = static_cast<float>(kPiD);
constexpr float kDegToRad = kPi / 180.0f;
// A strip of the debug path restarts after this many vertices.
constexpr int kDrawStripVertices = 63;

// The private copy of a free record while FPS mode or forced pitch limits
// change it.
CameraParameter s_FreeCopy;

// Offsets in a block count bytes, so pointers go through this before anything is added to them.
unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }

const u32* block_offsets(const CameraBlockHeader* block) { return reinterpret_cast<const u32*>(block + 1); }

CameraInfoHeader* block_record(CameraBlockHeader* block, int i) {
    return reinterpret_cast<CameraInfoHeader*>(bytes(block) + block_offsets(block)[i]);
}

// The parameter directly follows its 16-byte info header. gMapCameraGetPath steps back over the
// same distance, so the two must change together.
CameraParameter* record_parameter(CameraInfoHeader* info) { return reinterpret_cast<CameraParameter*>(info + 1); }

bool path_type(int type) {
    return type == MAP_CAMERA_TYPE_PATH || type == MAP_CAMERA_TYPE_FOLLOW_PATH ||
           type == MAP_CAMERA_TYPE_FOLLOW_PATH_AL;
}

// Record `index` counted over the bound blocks in binding order.
CameraParameter* record_at(int index) {
    // The free camera's index (-2) and "none" (-1) both end here as null; callers that accept the
    // free camera test for it first.
    if (index < 0) return nullptr;
    // Each block passed takes its count off the index: with blocks of 3 and 5 records, index 4
    // becomes 1 in the second block.
    for (int b = 0; b < Manager.numCameraBlock; b++) {
        CameraBlockHeader* block = Manager.pBindData[b];
        if (index < block->numCamera) return record_parameter(block_record(block, index));
        index -= block->numCamera;
    }
    return nullptr;
}

// Why a block cannot be bound, or null when every record, focus block and
// path lies inside its `size` bytes on quadword boundaries.
const char* check_block(const unsigned char* top, uint64_t size) {
    if (reinterpret_cast<uintptr_t>(top) % 16 != 0) return "not on a 16-byte boundary";
    // The size must cover the header before the header is copied out, and the same order of test
    // first, read second holds for each later part.
    if (size < sizeof(CameraBlockHeader)) return "shorter than its header";
    CameraBlockHeader head;
    std::memcpy(&head, top, sizeof head);
    // A negative count has to go before the cast to unsigned below, where it would turn into a
    // huge number.
    if (head.numCamera < 0) return "negative record count";
    // The product is taken in 64 bits. In 32 bits a count of 0x40000000 times 4 would wrap to 0
    // and pass.
    if (sizeof head + 4ull * static_cast<uint64_t>(head.numCamera) > size) return "offset table outside it";
    for (int i = 0; i < head.numCamera; i++) {
        u32 off;
        std::memcpy(&off, top + sizeof head + 4u * static_cast<unsigned>(i), 4);
        // Header and parameter take 384 bytes, so in a block of 1024 bytes the last offset
        // accepted is 640.
        if (off % 16 != 0 || off + uint64_t{CAMERA_RECORD_FOCUS_OFFSET} > size) return "record outside it";
        CameraInfoHeader info;
        std::memcpy(&info, top + off, sizeof info);
        CameraParameter param;
        std::memcpy(&param, top + off + sizeof info, sizeof param);
        // Focus data adds 40 bytes straight after the parameter, so such a record needs 424 bytes
        // instead of 384.
        if (param.bExtFocus && off + uint64_t{CAMERA_RECORD_FOCUS_OFFSET} + sizeof(FocusParameter) > size)
            return "focus data outside it";
        // offsetToData is checked for path types only; for the other types it must not be
        // followed.
        if (!path_type(param.typeCamera)) continue;
        if (info.offsetToData < 0 || info.offsetToData % 16 != 0) return "path not on a 16-byte boundary";
        // The path offset counts from the record's info header, not from the block or the
        // parameter.
        const uint64_t at = uint64_t{off} + static_cast<uint64_t>(info.offsetToData);
        if (at + sizeof(BSpline) > size) return "path outside it";
        BSpline path;
        std::memcpy(&path, top + at, sizeof path);
        // This also stops negative counts, which the cast in the next size test depends on.
        if (path.numControlVertex < BSPLINE_MIN_CONTROL_VERTEX) return "path with fewer than four control vertices";
        if (at + sizeof(BSpline) + 16ull * static_cast<uint64_t>(path.numControlVertex) > size) return "path outside it";
    }
    return nullptr;
}

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

float distance3(const zuFVec& a, const zuFVec& b) { return length3(a.x - b.x, a.y - b.y, a.z - b.z); }

// Scores are integers cut toward zero; a score too large for one saturates
// below "no match", and a NaN does not match.
int64_t to_score(float v) {
    if (std::isnan(v)) return MAP_CAMERA_SCORE_NONE;
    // 2147483520 is the largest float below 2^31, so every value that gets past these two limits
    // fits an int.
    if (v >= 2147483520.0f) return MAP_CAMERA_SCORE_NONE - 1;
    if (v <= -2147483520.0f) return -2147483520LL;
    return static_cast<int64_t>(v);
}

// The test is written as "not below zero" so that a point exactly on a plane, or one with a NaN
// coordinate, counts as outside.
bool inside_area(const CameraParameter* r, const zuFVec& p) {
    for (const zuFVec& pl : r->Planes)
        if (!(pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w < 0.0f)) return false;
    return true;
}

int64_t score_fix(const CameraParameter* r, const zuFVec& p) {
    const zuFVec& pos = r->vecPosition;
    zuFVec axis;
    const float angle = fix_camera_angle(r, &p, &axis);
    // Distance along the viewing axis, not straight-line distance; a point behind the camera comes
    // out negative.
    const float depth = axis.x * (p.x - pos.x) + axis.y * (p.y - pos.y) + axis.z * (p.z - pos.z);
    if (depth < r->fNearPlane || depth > r->fFarPlane) return MAP_CAMERA_SCORE_NONE;
    // The lower the score the better, so near and well-centred points win. With fFovy 52 half is
    // about 20: at depth 400 an angle of 0 scores 200, and an angle of 10 about 400.
    const float half = r->fFovy * 0.5f * 0.7692308f;
    return to_score(depth * (angle / half + 0.5f));
}

int64_t score_path(const CameraParameter* r, const zuFVec& p) {
    // The path camera already in use is judged by where the camera is now. Any other path is
    // judged by whichever of its ends lies nearer to the current camera.
    if (CurrentCameraWork.pCameraParameter == r) return to_score(2.0f * distance3(CurrentCameraWork.vecPosition, p));
    const BSpline* path = gMapCameraGetPath(r);
    const zuFVec& cam = CurrentCameraWork.vecPosition;
    const zuFVec& end = distance3(path->vecStart, cam) < distance3(path->vecEnd, cam) ? path->vecStart : path->vecEnd;
    return to_score(2.0f * distance3(end, p));
}

int64_t evaluate(int index, const CameraParameter* r, const zuFVec& p) {
    const int type = r->typeCamera;
    // The range test comes before the switch, whose default branch can therefore only see the
    // three path types.
    if (type < 0 || type >= MAP_CAMERA_TYPE_NUM) {
        zulibc::printf("CameraParameter: num %d/%d type %d\n", index, Manager.numCameraTotal, type);
        return MAP_CAMERA_SCORE_NONE;
    }
    if (!inside_area(r, p)) return MAP_CAMERA_SCORE_NONE;
    switch (type) {
    case MAP_CAMERA_TYPE_FIX: return score_fix(r, p);
    case MAP_CAMERA_TYPE_FOLLOW: return to_score(2.0f * distance3(r->vecPosition, p));
    // Minimum plus maximum is twice the middle distance, which matches the doubled distances of
    // the other types: a range of 200 to 600 scores 800, like a follow camera 400 away.
    case MAP_CAMERA_TYPE_FREE: return to_score(r->fminDistanceToChara + r->fmaxDistanceToChara);
    default: return score_path(r, p);
    }
}

// The record that applies to the target point; -1 when none does.
int evaluate_all_camera() {
    // Forcing the free camera skips the scoring altogether, so it also works with no block bound.
    if (Manager.bForceFreeCamera) return MAP_CAMERA_INDEX_FREE;
    int choice = MAP_CAMERA_INDEX_NONE;
    int64_t best = MAP_CAMERA_SCORE_NONE;
    for (int i = 0; i < Manager.numCameraTotal; i++) {
        const CameraParameter* r = record_at(i);
        if (!r) continue;
        int64_t score = evaluate(i, r, Manager.vecTargetPosition);
        // A score of 500 becomes 1073742323, so a priority 0 record loses to any applicable record
        // of other priority that scores less than that. The sum is made in 64 bits and cannot
        // overflow.
        if (score != MAP_CAMERA_SCORE_NONE && r->iPriority == 0) score += MAP_CAMERA_SCORE_LOW_PRIORITY;
        // The strict comparison leaves a tie with the record met first, and a record that does not
        // apply can never beat the starting value.
        if (score < best) {
            best = score;
            choice = i;
        }
    }
    return choice;
}

// The camera held between the minimum and maximum distance from its look-at
// point; a camera too near keeps its height.
void apply_min_max_distance(CameraWork* work, const CameraParameter* r) {
    zuFVec& pos = work->vecPosition;
    const zuFVec& t = work->vecTarget;
    const float d = distance3(pos, t);
    // With the camera on its look-at point there is no direction to scale along; the negated test
    // also catches a NaN distance before the division.
    if (!(d > 0.0f)) return;
    const float ux = (pos.x - t.x) / d, uy = (pos.y - t.y) / d, uz = (pos.z - t.z) / d;
    float c = d;
    if (c > r->fmaxDistanceToChara) c = r->fmaxDistanceToChara;
    // The minimum is applied last and so wins if a record's minimum is larger than its maximum.
    if (c < r->fminDistanceToChara) c = r->fminDistanceToChara;
    pos.x = t.x + ux * c;
    pos.z = t.z + uz * c;
    // With a minimum of 300, a camera 160 across and 120 apart in height (distance 200) moves out
    // to 240 across and stays 120 apart in height.
    if (d >= r->fminDistanceToChara) {
        pos.y = t.y + uy * c;
        pos.w = t.w;
    }
}

// The integer part of a x 255, saturated to the int range.
int fog_power(float a) {
    const float v = a * 255.0f;
    // Converting a NaN or an out-of-range float to int is undefined, hence the tests before the
    // cast. An ordinary value of 0.5 gives 127.
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483520.0f) return -2147483647;
    return static_cast<int>(v);
}

void unit_direction(const CameraWork& w, zuFVec* store) {
    float x = w.vecTarget.x - w.vecPosition.x, y = w.vecTarget.y - w.vecPosition.y, z = w.vecTarget.z - w.vecPosition.z;
    const float len = length3(x, y, z);
    // When position and target coincide the stored direction is the zero vector, as nothing is
    // divided.
    if (len > 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
    *store = {x, y, z, 0.0f};
}

// Position, target and field of view are left as they were. The starting pitch of 0.2617994 is 15
// degrees.
void reset_work(CameraWork* w) {
    w->pCameraParameter = nullptr;
    w->fTimeCount = 0.0f;
    w->fCurrentPointOnPath = 0.0f;
    w->radPitch = 0.2617994f;
    w->radYaw = 0.0f;
    w->addPitchTarget = 0.0f;
    w->addYawTarget = 0.0f;
    w->resultCorrectType = 0;
}

void draw_path(const BSpline* path) {
    static const zuFVec grey = {0.8f, 0.8f, 0.8f, 1.0f};
    static const zuFVec blue = {0.4f, 0.4f, 0.6f, 1.0f};
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    ddSphere(&path->vecStart, 25.0f, &grey, DD_DRAW_WIRE);
    glColor4f(grey.x, grey.y, grey.z, grey.w);
    // Twenty steps for each control vertex, so a path with 4 of them is drawn in steps of 1/80.
    const float step = 1.0f / static_cast<float>(path->numControlVertex * 20);
    zuFVec p;
    int count = 0;
    glBegin(GL_LINE_STRIP);
    for (float t = 0.0f; t < 1.0f; t += step) {
        BSplineGetInterpolatePoint(path, &p, t);
        glVertex3f(p.x, p.y, p.z);
        // The new strip begins with the vertex that ended the old one, which keeps the line
        // unbroken; that vertex already counts as the first of the 63.
        if (++count == kDrawStripVertices) {
            glEnd();
            glBegin(GL_LINE_STRIP);
            glVertex3f(p.x, p.y, p.z);
            count = 1;
        }
    }
    // Adding up float steps need not land on 1, so the end point is drawn on its own.
    BSplineGetInterpolatePoint(path, &p, 1.0f);
    glVertex3f(p.x, p.y, p.z);
    glEnd();
    ddSphere(&path->vecEnd, 25.0f, &blue, DD_DRAW_WIRE);
}

}  // namespace

// Valid only for a path-type record inside a bound block. The free camera's parameter and its
// private copy have no info header in front of them.
const BSpline* gMapCameraGetPath(const CameraParameter* param) {
    const auto* info = reinterpret_cast<const CameraInfoHeader*>(param) - 1;
    return reinterpret_cast<const BSpline*>(reinterpret_cast<const unsigned char*>(info) + info->offsetToData);
}

// ---- set-up

void gMapCameraInit() {
    // Puts all shared state back to its start: update and evaluation on, forced modes off, no
    // camera active and no block bound.
    _tagMapCameraManager& m = Manager;
    m.numCameraTotal = 0;
    m.numCameraBlock = 0;
    m.idxCurrentCamera = MAP_CAMERA_INDEX_NONE;
    m.idxPreCamera = MAP_CAMERA_INDEX_NONE;
    m.bUpdateViewMatrix = 1;
    m.bEvaluateCamera = 1;
    m.bInterpolation = 0;
    m.bForceFreeCamera = 0;
    m.bReverseUpDownForFreeCamera = 0;
    m.bReverseLeftRightForFreeCamera = 0;
    m.bDisableFogPowColor = 0;
    m.bAutoCorrectTargetHeight = 0;
    m.bForceLimitPitchMax = 0;
    m.bForceLimitPitchMin = 0;
    m.bCameraDistanceCorrection = 0;
    // Counted in calls of gMapCameraEvaluateAlgorithm, not in seconds.
    m.timeDisableChangeCamera = 30;
    m.countDisableChangeCamera = 0;
    m.enable_fps_mode = 0;
    m.search_better_position = 0;
    m.fminLimitPitch = 0.0f;
    m.fmaxLimitPitch = 0.0f;
    m.fDistanceCorrectRatio = 0.0f;
    m.fHeightOffsetForFpsCamera = 77.5f;
    m.vecTargetPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    for (CameraBlockHeader*& b : m.pBindData) b = nullptr;
    std::memset(&m.FreeCameraWork, 0, sizeof m.FreeCameraWork);
    reset_work(&CurrentCameraWork);
    reset_work(&PreCameraWork);
    // Has to come after the memset above, which would wipe anything stored in FreeCameraWork
    // before it.
    gMapCameraSetFreeCameraParameters(0);
}

void gMapCameraBindBinary(void* data) {
    if (!data) return;
    unsigned char* top = bytes(data);
    // The block's own size is its second word.
    const u32 size = gMapElementLimitAt(data, 4);
    // The slot test comes first, so with a full table the block's contents are not looked at.
    const char* why = Manager.numCameraBlock >= MAP_CAMERA_BLOCK_MAX ? "all 16 block slots in use"
                                                                     : check_block(top, size);
    // A refused block leaves the table and the record total as they were, so the blocks bound
    // earlier keep working.
    if (why) {
        gMapElementRefuse("gMapCameraBindBinary", "camera block", data, size, "%s", why);
        return;
    }
    auto* block = static_cast<CameraBlockHeader*>(data);
    // Only the pointer is kept, so the caller's memory has to stay in place and unchanged in
    // layout until gMapCameraRelease.
    Manager.pBindData[Manager.numCameraBlock++] = block;
    // record_at walks the same counts, so this total must remain their sum.
    Manager.numCameraTotal += block->numCamera;
}

void gMapCameraRelease() {
    for (int i = 0; i < Manager.numCameraBlock; i++) Manager.pBindData[i] = nullptr;
    Manager.numCameraBlock = 0;
    Manager.numCameraTotal = 0;
    // Record indices count over the bound blocks and mean nothing once those are gone. The block
    // memory itself is not freed here.
    Manager.idxCurrentCamera = MAP_CAMERA_INDEX_NONE;
    Manager.idxPreCamera = MAP_CAMERA_INDEX_NONE;
    Manager.countDisableChangeCamera = 0;
    // The works must not keep pointing into the released blocks.
    if (CurrentCameraWork.pCameraParameter != &Manager.FreeCameraWork) CurrentCameraWork.pCameraParameter = nullptr;
    if (PreCameraWork.pCameraParameter != &Manager.FreeCameraWork) PreCameraWork.pCameraParameter = nullptr;
}

// The blocks stay bound. With no previous camera the next activation cuts instead of easing, and
// the cleared counter lets the next evaluation choose at once.
void gMapCameraSceneReset() {
    Manager.idxCurrentCamera = MAP_CAMERA_INDEX_NONE;
    Manager.idxPreCamera = MAP_CAMERA_INDEX_NONE;
    Manager.countDisableChangeCamera = 0;
}

void gMapCameraEvaluateAlgorithm() {
    if (!Manager.bEvaluateCamera) return;
    if (Manager.numCameraTotal == 0 && !Manager.bForceFreeCamera) return;
    // After a change the hold is 30 calls long by default: 30 calls only count down and the 31st
    // scores the records again. This stops quick flipping where areas meet.
    if (Manager.countDisableChangeCamera > 0) {
        Manager.countDisableChangeCamera--;
        return;
    }
    const int choice = evaluate_all_camera();
    // When no record applies, the active camera simply stays.
    if (choice != MAP_CAMERA_INDEX_NONE && choice != Manager.idxCurrentCamera) {
        gMapCameraSetActive(choice);
        Manager.countDisableChangeCamera = Manager.timeDisableChangeCamera;
    }
}

void gMapCameraSetActive(int idx) {
    // An index without a record, -1 included, gives null, and the call then changes nothing.
    CameraParameter* r = idx == MAP_CAMERA_INDEX_FREE ? &Manager.FreeCameraWork : record_at(idx);
    if (!r) return;
    if (idx == Manager.idxPreCamera) return;
    Manager.idxCurrentCamera = idx;
    // Easing needs a previously shown camera to start from, and a record with bChangeQuick set
    // asks for a straight cut.
    Manager.bInterpolation = Manager.idxPreCamera != MAP_CAMERA_INDEX_NONE && r->bChangeQuick == 0;
    CurrentCameraWork.pCameraParameter = r;
    CurrentCameraWork.fFovy = r->fFovy * kDegToRad;
}

int gMapCameraGetActive() { return Manager.idxCurrentCamera; }

// Does nothing unless a camera is active and updating is on. The order inside matters: work out
// the wanted camera, limit its distance, ease, pass on the lens and fog values, remember what is
// shown, and only then set the view.
void gMapCameraUpdateMatrix() {
    if (Manager.numCameraTotal == 0 && !Manager.bForceFreeCamera) return;
    if (!Manager.bUpdateViewMatrix || Manager.idxCurrentCamera == MAP_CAMERA_INDEX_NONE) return;
    const CameraParameter* r = CurrentCameraWork.pCameraParameter;
    if (!r) return;
    CameraLookSwitch(1);

    // The overrides go into a copy, so the record itself stays unchanged and its own values apply
    // again as soon as the modes are switched off.
    if (r->typeCamera == MAP_CAMERA_TYPE_FREE &&
        (Manager.enable_fps_mode || Manager.bForceLimitPitchMax || Manager.bForceLimitPitchMin)) {
        s_FreeCopy = *r;
        if (Manager.enable_fps_mode) {
            // Equal limits pin the camera exactly 5 units from its look-at point, by way of the
            // distance step further down. The pitch limits are 60 degrees either way.
            s_FreeCopy.fminDistanceToChara = 5.0f;
            s_FreeCopy.fmaxDistanceToChara = 5.0f;
            s_FreeCopy.fminLimitPitch = -1.0471976f;
            s_FreeCopy.fmaxLimitPitch = 1.0471976f;
            s_FreeCopy.fOffsetTargetHeight = Manager.fHeightOffsetForFpsCamera;
            s_FreeCopy.fAgility = 25.0f;
            s_FreeCopy.fSpeed = 600.0f;
        }
        // Set after the FPS values, so a forced limit replaces the 60 degrees too.
        if (Manager.bForceLimitPitchMax) s_FreeCopy.fmaxLimitPitch = Manager.fmaxLimitPitch;
        if (Manager.bForceLimitPitchMin) s_FreeCopy.fminLimitPitch = Manager.fminLimitPitch;
        r = &s_FreeCopy;
    }

    zuFVec t = Manager.vecTargetPosition;
    // A positive offset lowers y. The change is made to a copy, so the stored target does not
    // drift from frame to frame.
    t.y -= r->fOffsetTargetHeight;

    CameraWork* w = &CurrentCameraWork;
    switch (r->typeCamera) {
    case MAP_CAMERA_TYPE_FIX: exec_fix_camera(w, r, &t); break;
    case MAP_CAMERA_TYPE_PATH: exec_path_camera(w, r, &t); break;
    case MAP_CAMERA_TYPE_FOLLOW: exec_follow_camera(w, r, &t); break;
    case MAP_CAMERA_TYPE_FOLLOW_PATH: exec_follow_path_camera(w, r, &t); break;
    case MAP_CAMERA_TYPE_FOLLOW_PATH_AL: exec_follow_path_camera_al(w, r, &t); break;
    case MAP_CAMERA_TYPE_FREE:
        if (Manager.enable_fps_mode) {
            exec_fps_camera(w, r, &t);
        } else {
            // Yaw or pitch corrections still waiting always select the second free routine.
            const bool pending = w->addYawTarget != 0.0f || w->addPitchTarget != 0.0f;
            // Measured on the last shown camera: with distances of 200 and 600 the bound is 0.75 *
            // 400 = 300. Within that bound, or with a look-at point less than 2.5 from the last
            // one, the first routine is used.
            const bool near = distance3(PreCameraWork.vecPosition, PreCameraWork.vecTarget) <=
                              0.75f * (r->fmaxDistanceToChara - r->fminDistanceToChara);
            const bool still = distance3(t, PreCameraWork.vecTarget) < 2.5f;
            if (!pending && (near || still)) exec_free_camera1(w, r, &t);
            else exec_free_camera2(w, r, &t);
        }
        break;
    default: zulibc::printf("error camera type %d\n", r->typeCamera); break;
    }

    // Applied to the wanted position before easing, so the eased position on the way there may lie
    // outside the limits.
    apply_min_max_distance(w, r);

    const float wanted_fovy = r->fFovy * kDegToRad;
    float fovy = wanted_fovy;
    zuFVec shown = w->vecPosition;
    if (Manager.bInterpolation) {
        const float d = distance3(w->vecPosition, PreCameraWork.vecPosition);
        // The share of the remaining way covered this frame: 20 units of travel against 100 still
        // to go give 0.2. A distance of zero counts as arrived, which avoids the division.
        const float ratio = d > 0.0f ? r->fSpeed * gGetDT() / d : 1.0f;
        if (ratio < 1.0f) {
            const zuFVec& pre = PreCameraWork.vecPosition;
            shown.x = pre.x + (w->vecPosition.x - pre.x) * ratio;
            shown.y = pre.y + (w->vecPosition.y - pre.y) * ratio;
            shown.z = pre.z + (w->vecPosition.z - pre.z) * ratio;
            w->fFovy += (wanted_fovy - w->fFovy) * ratio;
            fovy = w->fFovy;
            // The shown position differs from the wanted one, so yaw and pitch are taken again
            // from it to match the view on screen.
            const float vx = shown.x - w->vecTarget.x, vy = shown.y - w->vecTarget.y, vz = shown.z - w->vecTarget.z;
            const float yaw = std::atan2(vx, vz);
            // Turning the offset by its own yaw leaves its horizontal length, which the pitch
            // needs as its second side.
            const float vz2 = vx * std::sin(yaw) + vz * std::cos(yaw);
            w->radYaw = yaw;
            w->radPitch = -std::atan2(vy, vz2);
        } else {
            // The wanted position is within one frame's reach, so it is shown as it is and easing
            // ends until something requests it again.
            Manager.bInterpolation = 0;
            w->fFovy = wanted_fovy;
        }
    }

    zuSetFieldOfViewInY(fovy);
    zuSetNearClip(r->fNearPlane);
    zuSetFarClip(r->fFarPlane);
    zuSetFogNearFar(r->fFogNear, r->fFogFar);
    // The flag holds back fog colour and power only; the fog distances above are set regardless.
    if (!Manager.bDisableFogPowColor) {
        if (r->bFog) {
            zuSetFogColor(r->ftblFogColor.x * 255.0f, r->ftblFogColor.y * 255.0f, r->ftblFogColor.z * 255.0f);
            zuSetFogPower(fog_power(r->ftblFogColor.w));
        } else {
            zuSetFogPower(0);
        }
    }
    SetCameraRoll(static_cast<float>(static_cast<double>(r->fdegRoll) * kPiD / 180.0));

    // From here gMapCameraIsChanged answers 0 until another camera is made active.
    Manager.idxPreCamera = Manager.idxCurrentCamera;
    PreCameraWork = *w;
    // Keeping the shown position, not the wanted one, is what makes the next frame's easing carry
    // on from where this one stopped.
    PreCameraWork.vecPosition = shown;

    SetCameraCenterXYZ(shown.x, shown.y, shown.z);
    SetCameraLookCenter(&w->vecTarget);
    CallViewManagerVSync();
}

// ---- record access

CameraBlockHeader* gdMapCameraGetBlockHeader(int index) {
    return index >= 0 && index < Manager.numCameraBlock ? Manager.pBindData[index] : nullptr;
}

CameraParameter* gdMapCameraGetParameter(int index) {
    if (index == MAP_CAMERA_INDEX_FREE) return &Manager.FreeCameraWork;
    return record_at(index);
}

FocusParameter* gdMapCameraGetFocusParameter(int index) {
    CameraParameter* r = gdMapCameraGetParameter(index);
    if (!r || !r->bExtFocus) return nullptr;
    // The focus data starts right behind the parameter; binding has checked that it fits when
    // bExtFocus is set.
    return reinterpret_cast<FocusParameter*>(r + 1);
}

int gMapCameraIsExistExtendData(int index, int extend_data_type) {
    // Type 0, the focus data, is the only kind known here; other types answer 0.
    return extend_data_type == 0 && gdMapCameraGetFocusParameter(index) ? 1 : 0;
}

void gMapCameraGetFocusParameter(int index, int level, int* num, float* distance) {
    const FocusParameter* f = gdMapCameraGetFocusParameter(index);
    // The table has four levels, 0 to 3. On a bad level or missing focus data the outputs are left
    // unwritten, so callers should set them beforehand.
    if (!f || level < 0 || level > 3) return;
    if (num) *num = f->table[level].numFilter;
    if (distance) *distance = f->table[level].fDistance;
}

int gMapCameraGetContextNum() { return Manager.numCameraTotal; }

int gMapCameraGetType(int handle) {
    if (handle == MAP_CAMERA_INDEX_FREE) return Manager.FreeCameraWork.typeCamera;
    // Out-of-range handles answer -1, which is not a camera type.
    if (handle < 0 || handle >= Manager.numCameraTotal) return -1;
    const CameraParameter* r = record_at(handle);
    return r ? r->typeCamera : -1;
}

// ---- state

void gMapCameraSetTargetPosition(const zuFVec* pos) { Manager.vecTargetPosition = *pos; }
void gMapCameraGetTargetPosition(zuFVec* pos) { *pos = Manager.vecTargetPosition; }
int gMapCameraGetUpdateFlag() { return Manager.bUpdateViewMatrix; }
// Only the lowest bit counts, here and in the other masked setters: 1 turns the flag on, but 2
// turns it off.
void gMapCameraEnableUpdate(int true_or_flase) { Manager.bUpdateViewMatrix = true_or_flase & 1; }
int gMapCameraGetEvaluateFlag() { return Manager.bEvaluateCamera; }
void gMapCameraEnableEvaluate(int true_or_flase) { Manager.bEvaluateCamera = true_or_flase & 1; }
// Answers 1 between the activation of a different camera and the next completed matrix update.
int gMapCameraIsChanged() { return Manager.idxCurrentCamera != Manager.idxPreCamera ? 1 : 0; }
void gMapCameraGetDirection(zuFVec* store) { unit_direction(CurrentCameraWork, store); }
void gMapPreCameraGetDirection(zuFVec* store) { unit_direction(PreCameraWork, store); }
void gMapCameraForceFreeType(int true_or_false) { Manager.bForceFreeCamera = true_or_false & 1; }
int gMapCameraIsForcedFreeType() { return Manager.bForceFreeCamera; }
void gMapCameraCrossFade(int, float) {}
void gMapCameraReverseUpDown(int flag) { Manager.bReverseUpDownForFreeCamera = flag & 1; }
void gMapCameraReverseLeftRight(int flag) { Manager.bReverseLeftRightForFreeCamera = flag & 1; }
void gMapCameraSetCameraYaw(float yaw) { CurrentCameraWork.radYaw = yaw; }
void gMapCameraSetCameraPitch(float pitch) { CurrentCameraWork.radPitch = pitch; }
void gMapCameraForceFpsMode(int true_or_false) {
    Manager.enable_fps_mode = true_or_false;
    // Easing is requested on entering and on leaving the mode, so the view glides both ways.
    Manager.bInterpolation = 1;
}
int gMapCameraIsForcedFpsMode() { return Manager.enable_fps_mode; }
void gMapCameraSearchBetterPosition(int true_or_false) { Manager.search_better_position = true_or_false; }
void gMapCameraForceInterpolation() { Manager.bInterpolation = 1; }
int gMapCameraIsInterpolationNow() { return Manager.bInterpolation; }
void gMapCameraSetDisableFogFlag(int true_or_false) { Manager.bDisableFogPowColor = true_or_false & 1; }
int gMapCameraGetDisableFogFlag() { return Manager.bDisableFogPowColor; }
void gMapCameraForceLimitPitchMode(int enable_max, int enable_min) {
    // The limits themselves are set separately below and take effect only while the active record
    // is of the free type.
    Manager.bForceLimitPitchMax = enable_max & 1;
    Manager.bForceLimitPitchMin = enable_min & 1;
}
int gMapCameraGetForceLimitPitchModeMax() { return Manager.bForceLimitPitchMax; }
int gMapCameraGetForceLimitPitchModeMin() { return Manager.bForceLimitPitchMin; }
void gMapCameraForceLimitPitchMin(float rad_min) { Manager.fminLimitPitch = rad_min; }
void gMapCameraForceLimitPitchMax(float rad_max) { Manager.fmaxLimitPitch = rad_max; }
void gMapCameraCorrectCameraDistance() { Manager.bCameraDistanceCorrection = 1; }
void gMapCameraSetHeightOffsetForFPS(float height) { Manager.fHeightOffsetForFpsCamera = height; }

// ---- debug drawing

void gdMapCameraDrawAll() {
    for (int b = 0; b < Manager.numCameraBlock; b++) {
        CameraBlockHeader* block = Manager.pBindData[b];
        for (int i = 0; i < block->numCamera; i++) {
            const CameraParameter* r = record_parameter(block_record(block, i));
            // The type test is needed because other records hold no checked path to follow.
            if (path_type(r->typeCamera)) draw_path(gMapCameraGetPath(r));
        }
    }
}
