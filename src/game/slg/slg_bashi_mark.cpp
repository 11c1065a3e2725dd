/*
 * Shows a flash effect for each blow, run by one task that changes its function as the mark goes
 * through its life: _slgbashi_init creates the effect, _slgbashi_wait follows the attacker's swing
 * until the blow's frame and then places and starts it, and _slgbashi_exec destroys it when its
 * time is up. The pool record is the only state the steps share, and its `be` field tells whether
 * it is taken. Placing a mark depends on the flags set in SlgBashi_Start, turning it on the flags
 * and the rotate type.
 */
#include "src/game/slg/slg_bashi_mark.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/slg/slg_bashi_mark_data.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"

namespace {

constexpr int kSwingNull = 8;
constexpr float kShowTime = 4.0f;
constexpr float kCellRaise = 50.0f;
constexpr float kPi = 3.14159265358979f;

SLG_BASHI_WORK bashi_work[SLG_BASHI_WORK_NUM];

zuFVec sub(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A zero vector stays zero instead of being divided by its length.
zuFVec normalize(const zuFVec& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l <= 0.0f) return zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    return zuFVec{v.x / l, v.y / l, v.z / l, 0.0f};
}

// Gives the translation row of the null's matrix. Callers must look at `found`, since a missing
// null gives the origin, which is no real position.
zuFVec null8(SubCharacter* scp, bool* found) {
    zuMat m;
    *found = scp && EfctSCGetNullMat(&m, scp, kSwingNull) != 0;
    return *found ? m.v[3] : zuFVec{};
}

float radius_of(const SubCharacter* scp) { return scp ? static_cast<float>(scp->radius) : 0.0f; }

// Zeroing the record also clears `be`, which returns it to the pool.
void free_work(SLG_BASHI_WORK* w) { std::memset(static_cast<void*>(w), 0, sizeof(*w)); }

// A mark's effect and its data go; the record is freed.
void destroy_mark(SLG_BASHI_WORK* w) {
    if (w->efct_header) {
        // The instance was created from the loaded data, so it is destroyed before that data is
        // detached.
        EfctBasicDestroy(w->efct_header, 1, 0);
        EfctLoadingDataHeaderDetachAllData(w->efct_id);
    }
    free_work(w);
}

// The attacker's matrix turned first by the rotation of the unit matrix by
// `rot` (x, y, z radians), so the turn acts in the attacker's local frame.
void local_turn(zuMat* out, const zuMat& a, float rx, float ry, float rz) {
    zuMat r;
    sceVu0UnitMatrix(r.m);
    const float rot[4] = {rx, ry, rz, 0.0f};
    sceVu0RotMatrix(r.m, r.m, rot);
    sceVu0MulMatrix(out->m, a.m, r.m);
}

// Rewrites the three axis rows of the effect's matrix and leaves its position row as it was. The
// source character must not be null; the caller checks this. Marks on a cell keep the orientation
// they were created with.
void orient(SLG_BASHI_WORK* w, zuMat* m) {
    if (w->bashi_flag & SLG_BASHI_FLAG_ON_CELL) return;
    zuFVec& X = m->v[0];
    zuFVec& Y = m->v[1];
    zuFVec& Z = m->v[2];
    const zuMat& A = w->source_scp->mat;
    if (w->bashi_flag & SLG_BASHI_FLAG_RANGED) {
        const zuFVec t = w->target_scp ? w->target_scp->pos : zuFVec{};
        // Y points along the flight from attacker to target, and X is world up crossed with Y. For
        // an attacker at the origin and a target at (0, 0, 10), Y is (0, 0, 1), X is (1, 0, 0) and
        // Z is (0, -1, 0).
        Y = normalize(sub(t, w->source_scp->pos));
        X = cross(zuFVec{0.0f, 1.0f, 0.0f, 0.0f}, Y);
        Z = cross(X, Y);
    } else {
        int type = w->rotateType;
        // The angle table below has rows for types 4 to 6 only, so larger values must not get that
        // far. Type 2 leaves the matrix untouched.
        if (type > 6) type = 0;
        if (type == 2) return;
        bool found = false;
        const zuFVec now = null8(w->source_scp, &found);
        // The way the null has moved since the last position stored while waiting, used as the
        // direction of the swing.
        const zuFVec d = sub(now, w->pre_pos);
        // Types 0, 1 and 3 are built from the swing; without the null they fall back to a fixed
        // turn of the attacker's matrix. Types 4 to 6 never use the swing.
        if (!found && (type == 0 || type == 1 || type == 3)) {
            const zuFVec keep = m->v[3];
            if (type == 0)
                local_turn(m, A, -kPi / 2.0f, 0.0f, kPi);
            else
                local_turn(m, A, 0.0f, 0.0f, kPi);
            // local_turn writes the whole matrix, so the position row is put back.
            m->v[3] = keep;
        } else {
            switch (type) {
            case 0:
                // X follows the swing, and Y is square to both the swing and the attacker's X
                // axis. Cases 1 and 3 do the same with Y or Z along the swing and the attacker's Z
                // axis as the second direction.
                X = normalize(d);
                Y = normalize(cross(d, A.v[0]));
                Z = cross(X, Y);
                break;
            case 1:
                Y = normalize(d);
                X = normalize(cross(d, A.v[2]));
                Z = cross(X, Y);
                break;
            case 3:
                Z = normalize(d);
                X = normalize(cross(d, A.v[2]));
                Y = cross(X, Z);
                break;
            default: {
                // Turns in radians for types 4, 5 and 6: 90, 15 and 75 degrees about X, the last
                // with 5 more about Z.
                static const float angles[3][3] = {
                    {kPi / 2.0f, 0.0f, 0.0f}, {0.261799f, 0.0f, 0.0f}, {1.309f, 0.0f, 0.0872665f}};
                const float* r = angles[type - 4];
                const zuFVec keep = m->v[3];
                local_turn(m, A, r[0], r[1], r[2]);
                m->v[3] = keep;
                break;
            }
            }
        }
    }
    // The attacker's matrix may carry a scale, and a cross product of vectors that are not at
    // right angles is shorter than 1. Unit rows keep both from changing the size of the mark.
    X = normalize(X);
    Y = normalize(Y);
    Z = normalize(Z);
}

// A record the module has already cleared (SlgBashi_Quit) ends its task.
bool gone(SLG_BASHI_WORK* w) { return !w->be || !w->efct_header; }

// Counts from the moment of the start, since the waiting step sets the timer back to 0 before it
// hands over.
int _slgbashi_exec(void* data) {
    SLG_BASHI_WORK* w = static_cast<SLG_BASHI_WORK*>(data);
    if (gone(w)) return 1;
    w->timer += gGetDT();
    if (w->timer < kShowTime) return 0;
    destroy_mark(w);
    return 1;
}

int _slgbashi_wait(void* data) {
    SLG_BASHI_WORK* w = static_cast<SLG_BASHI_WORK*>(data);
    if (gone(w)) return 1;
    w->timer += gGetDT();
    bool found = false;
    if (w->timer < gGetFtoT(w->start_frame)) {
        const zuFVec p = null8(w->source_scp, &found);
        // Stored only when the null was found, so a failed lookup does not replace the last good
        // position with the origin.
        if (found) w->pre_pos = p;
        return 0;
    }
    w->timer = 0.0f;
    zuFVec pos{};
    // The cell flag is tested first because a thrower's extra-effect mark carries both flags and
    // belongs on the cell.
    if (w->bashi_flag & SLG_BASHI_FLAG_ON_CELL) {
        SlgUnit_GetGridCenterWorldPos(w->target_index, &pos);
        if (!(w->bashi_flag & SLG_BASHI_FLAG_NO_RAISE)) pos.y += kCellRaise;
    } else if (w->bashi_flag & SLG_BASHI_FLAG_RANGED) {
        SlgBashiGetArrowTypePos2(&pos, w->source_index, w->target_index);
    } else {
        SlgBashiGetNormalPos(&pos, w->source_scp, &w->diff_pos);
    }
    // In front of the target, towards the viewer.
    const zuMat* cam = CameraMatrixR();
    const float r = -radius_of(w->target_scp);
    if (cam) {
        pos.x += cam->v[2].x * r;
        pos.y += cam->v[2].y * r;
        pos.z += cam->v[2].z * r;
    }
    zuMat* m = EfctFrameGetMatrix(w->efct_header->frame);
    // Position and orientation are both set before the start, so the effect does not begin in the
    // pose it was created with.
    if (m && w->source_scp) orient(w, m);
    EfctBasicSetLocalPos(w->efct_header, &pos);
    EfctBasicStart(w->efct_header);
    EfctBasicStartInst(w->efct_header);
    // The same task goes on with the same record; returning 0 keeps it alive for the next
    // function.
    SlgTask_ChangeFuncMain(_slgbashi_exec, "_slgbashi_exec");
    return 0;
}

// A mark whose effect cannot be made is freed at once: every later step
// works on the effect instance.
int _slgbashi_init(void* data) {
    SLG_BASHI_WORK* w = static_cast<SLG_BASHI_WORK*>(data);
    EfctInitData* init = w->efct_id ? EfctLoadingDataHeaderAttachAllData(w->efct_id) : nullptr;
    if (init) w->efct_header = EfctBasicCreate(init);
    if (!w->efct_header) {
        // The data was attached but no instance came of it, so destroy_mark will never run for
        // this record and the data is let go here.
        if (init) EfctLoadingDataHeaderDetachAllData(w->efct_id);
        free_work(w);
        return 1;
    }
    w->timer = 0.0f;
    w->source_scp = SlgUnit_GetSCP(w->source_index, 0);
    w->target_scp = SlgUnit_GetSCP(w->target_index, 0);
    bool found = false;
    const zuFVec p = null8(w->source_scp, &found);
    // Gives the swing a starting point even if the blow's frame is reached on the first waiting
    // call.
    if (found) w->pre_pos = p;
    SlgTask_ChangeFuncMain(_slgbashi_wait, "_slgbashi_wait");
    return 0;
}

}  // namespace

// Only zeroes the records and destroys no effect, so with marks running SlgBashi_Quit has to do
// the work.
void SlgBashi_Init() { std::memset(static_cast<void*>(bashi_work), 0, sizeof(bashi_work)); }

void SlgBashi_Quit() {
    for (SLG_BASHI_WORK& w : bashi_work)
        if (w.be) destroy_mark(&w);
    SlgBashi_Init();
}

// Claims the first free record and queues its task; the effect itself is made when that task first
// runs. A null diff_pos means no offset, and hit_count chooses the look of attackers whose blows
// vary.
void SlgBashi_Start(int source_index, int target_index, int start_frame, const zuFVec* diff_pos, int bashi_type,
                    int hit_count) {
    if (bashi_type == SLG_BASHI_TYPE_NONE) return;
    SLG_BASHI_WORK* w = nullptr;
    for (SLG_BASHI_WORK& b : bashi_work) {
        if (!b.be) {
            w = &b;
            break;
        }
    }
    if (!w) return;
    // The flags are only ever added to below, and _slgbashi_init takes a non-null efct_header as
    // success, so both must start at zero.
    free_work(w);
    w->be = 1;
    w->source_index = static_cast<short>(source_index);
    w->target_index = static_cast<short>(target_index);
    w->start_frame = start_frame;
    if (diff_pos) w->diff_pos = *diff_pos;
    const int id = SlgUnit_GetCharaID(source_index, 0);
    // For monsters this lookup can step a shared counter, so it is made once per mark.
    w->efct_id = SlgBashiMarkGetDataID(id, bashi_type, hit_count);
    w->rotateType = static_cast<unsigned char>(SlgBashiMarkGetRotateType(id, bashi_type, hit_count));
    if (SlgUnit_IsThrowWeapon(source_index)) w->bashi_flag |= SLG_BASHI_FLAG_RANGED;
    if ((bashi_type >= SLG_BASHI_TYPE_ADD_EFFECT && bashi_type <= SLG_BASHI_TYPE_ADD_EFFECT_END) ||
        bashi_type == SLG_BASHI_TYPE_NARCY)
        w->bashi_flag |= SLG_BASHI_FLAG_ON_CELL;
    if (bashi_type == SLG_BASHI_TYPE_NARCY) w->bashi_flag |= SLG_BASHI_FLAG_NO_RAISE;
    // Without a task nothing would ever release the record, so it goes back to the pool here.
    if (!SlgTask_AddTaskMain(SLG_BASHI_TASK_PRIORITY, _slgbashi_init, w, "_slgbashi_init")) free_work(w);
}

int SlgBashi_GetNums() {
    int n = 0;
    for (const SLG_BASHI_WORK& w : bashi_work) n += w.be ? 1 : 0;
    return n;
}

// Each offset component runs along one axis row of the character. With Z row (1, 0, 0), position
// (100, 0, 0) and offset (0, 0, 10) the result is (110, 0, 0). A null argument leaves pos
// unchanged.
void SlgBashiGetNormalPos(zuFVec* pos, SubCharacter* source_scp, const zuFVec* diff) {
    if (!pos || !source_scp || !diff) return;
    // The rotation of the world matrix (its scale taken out).
    const zuMat& m = source_scp->mat;
    const zuFVec x = normalize(m.v[0]), y = normalize(m.v[1]), z = normalize(m.v[2]);
    pos->x = diff->x * x.x + diff->y * y.x + diff->z * z.x + source_scp->pos.x;
    pos->y = diff->x * x.y + diff->y * y.y + diff->z * z.y + source_scp->pos.y;
    pos->z = diff->x * x.z + diff->y * y.z + diff->z * z.z + source_scp->pos.z;
    pos->w = 1.0f;
}

// Steps from the target towards the attacker by the target's radius, but no further than the
// attacker. With 100 between them and a radius of 30 the mark is 30 from the target; with 20
// between them it is 20. Without a target character the radius and the height are both 0.
void SlgBashiGetArrowTypePos2(zuFVec* dest, int source_index, int target_index) {
    if (!dest) return;
    SubCharacter* target = SlgUnit_GetSCP(target_index, 0);
    zuFVec t{}, s{};
    if (SlgUnit_IsMoveProtect(target_index))
        SlgUnit_GetWorldPos(target_index, 0, &t);
    else
        SlgUnit_GetGridCenterWorldPos(target_index, &t);
    SlgUnit_GetGridCenterWorldPos(source_index, &s);
    // Heights are dropped so that distance and direction are measured on the ground plane; dest
    // takes its height from the skeleton below.
    t.y = 0.0f;
    s.y = 0.0f;
    const zuFVec d = sub(s, t);
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float r = radius_of(target);
    const float k = len < r ? len : r;
    const zuFVec n = normalize(d);
    *dest = zuFVec{t.x + n.x * k, 0.0f, t.z + n.z * k, 1.0f};
    if (target) {
        zuFVec top{};
        SCGetTopSkeletonPos(target, &top);
        dest->y = top.y;
    }
}

void SlgBashiGetArrowTypePos(zuFVec* pos, SubCharacter* target_scp) {
    if (!pos || !target_scp) return;
    zuFVec top{};
    SCGetTopSkeletonPos(target_scp, &top);
    // Half the radius along the target's own Z axis, so 20 for a radius of 40. The lines after it
    // move the point from the character's position to its top skeleton point.
    const zuFVec off{0.0f, 0.0f, radius_of(target_scp) * 0.5f, 0.0f};
    SlgBashiGetNormalPos(pos, target_scp, &off);
    pos->x += top.x - target_scp->pos.x;
    pos->y += top.y - target_scp->pos.y;
    pos->z += top.z - target_scp->pos.z;
}
