/*
 * Binds stored 2D layouts (a header, then parts, then frame records) to drawing objects from a
 * shared pool, and poses, moves and draws them. One kind of control holds an object for each
 * textured part of a layout; the other shows one selectable part. Binding checks the counts, takes
 * objects and applies frame 0. After that, setting a frame loads shape, scale, texture coordinates
 * and colours into the objects, and drawing packs whatever they hold at that moment. Layout data
 * are read in place, so they must stay in memory while a control is bound, and quitting hands the
 * objects back to the pool.
 */
#include "src/game/g_ctrl2d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/g_2d_sub.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_sprpk.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr int SPR_SIZE = 8192;
u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
const char MSG_NULL[] = "!! GCtrl buffer is NULL!!\n";
const char MSG_NO_OBJECT[] = "!! Cannot allocate memory for \"gObject2d\". !!";

const GCtrl2DParts* parts_of(const void* buf) {
    return reinterpret_cast<const GCtrl2DParts*>(static_cast<const u8*>(buf) + GCTRL2D_HEADER_SIZE);
}

// Whether layout data can be bound: counts in range and, when the data are
// an archive entry, parts and frames inside it.
bool data_ok(const void* buf, int max_parts) {
    // The size means something only for an archive entry. For data from elsewhere the counts are
    // checked but the extent cannot be.
    u_int size = DarDataSizeAt(buf);
    const bool sized = DarDataIsEntry(buf);
    // Refusals name the archive entry when the data are one.
    char name[32] = "";
    if (sized) std::snprintf(name, sizeof name, " of entry %d", DarDataNoAt(buf));
    // This has to come before the counts are read, because they lie in the header itself.
    if (sized && size < GCTRL2D_HEADER_SIZE) {
        std::fprintf(stderr, "!! GCtrl data%s refused: %u bytes\n", name, size);
        return false;
    }
    int n = GetObjectNum(buf), f = GetFrameNum(buf);
    const char* why = nullptr;
    if (n < 1 || n > max_parts) why = "part count";
    else if (f < 1) why = "frame count";
    if (!why) {
        // The sum is done in 64 bits because both counts can reach 32767, which makes over a
        // billion frame records, and their byte size would wrap in 32 bits and pass the check.
        u64 need = GCTRL2D_HEADER_SIZE + static_cast<u64>(n) * sizeof(GCtrl2DParts) +
                   static_cast<u64>(n) * static_cast<u64>(f) * sizeof(GCtrl2DFrame);
        if (sized && need > size) why = "parts and frames beyond the entry";
    }
    if (!why) return true;
    std::fprintf(stderr, "!! GCtrl data%s refused: %s (%d parts, %d frames)\n", name, why, n, f);
    return false;
}

// The extent of a plain part from its vertices.
void measure(const GCtrl2DParts* p, s16* w, s16* h) {
    // Each side keeps the last positive and the last non-positive coordinate met, not a true
    // maximum and minimum. That gives the extent of a rectangle lying around the origin: x from
    // -10 to 30 leaves px 30 and nx -10, so the width is 40.
    int px = 0, nx = 0, py = 0, ny = 0;
    for (int v = 0; v < 4; v++) {
        if (p->vpos[v][0] > 0) px = o2d::ftoi(p->vpos[v][0]);
        else nx = o2d::ftoi(p->vpos[v][0]);
        if (p->vpos[v][1] > 0) py = o2d::ftoi(p->vpos[v][1]);
        else ny = o2d::ftoi(p->vpos[v][1]);
    }
    *w = static_cast<s16>(static_cast<long>(px) - nx);
    *h = static_cast<s16>(static_cast<long>(py) - ny);
}

// Texture coordinates of vertex v; `plus` 1 for the frame's rule, 0 for the
// first set at binding.
void tex_uv(const GCtrl2DParts* p, const GCtrl2DFrame* fr, int v, int plus, int* u, int* vv) {
    // Both the vertex coordinate and the frame's scroll offset are fractions of the crop size.
    // With a crop of 16 to 79 and plus 1 the width is 64, so tex_u 1.0 and offset_u 0.25 give 64 +
    // 16 + 16 = 96. With plus 0 the width would be 63.
    int cw = p->tu_cropmax - p->tu_cropmin + plus, ch = p->tv_cropmax - p->tv_cropmin + plus;
    float ou = fr ? fr->offset_u : 0.0f, ov = fr ? fr->offset_v : 0.0f;
    *u = o2d::sat(static_cast<long>(o2d::ftoi(p->tex_u[v] * cw)) + p->tu_cropmin + o2d::ftoi(ou * cw));
    *vv = o2d::sat(static_cast<long>(o2d::ftoi(p->tex_v[v] * ch)) + p->tv_cropmin + o2d::ftoi(ov * ch));
}

// Fills an object's vertices from a part, as binding does.
void fill_object(OBJECT2D_W* obj, const GCtrl2DParts* p) {
    // The object is hidden from here until a frame is set that shows it, so raw, unposed vertices
    // are not displayed in between.
    obj->flag &= ~(O2D_FLAG_DISP | O2D_FLAG_SIMPLE);
    for (int v = 0; v < 4; v++) {
        OBJECT2D_VERTEXINFO& vi = obj->vinfo[v];
        vi.pos = {p->vpos[v][0], p->vpos[v][1], 0.0f, 0.0f};
        // These colours stay in use for as long as the frames applied have a nonzero shading type.
        vi.col = p->vcol[v];
        int u, vv;
        tex_uv(p, nullptr, v, 0, &u, &vv);
        vi.u = static_cast<s16>(u);
        vi.v = static_cast<s16>(vv);
    }
    obj->tinfo.tex_id = static_cast<u32>(p->tex_id);
    gObject2d_SetTextureBe(obj, 1);
}

// The turns are built up in the order X, Y, Z, and Z is negated. Rotations do not commute, so
// changing the order or the sign would pose every tilted part differently.
void rotation(const GCtrl2DFrame* fr, float m[4][4]) {
    sceVu0UnitMatrix(m);
    sceVu0RotMatrixX(m, m, zuNormalizeRadian(fr->rot[0]));
    sceVu0RotMatrixY(m, m, zuNormalizeRadian(fr->rot[1]));
    sceVu0RotMatrixZ(m, m, -zuNormalizeRadian(fr->rot[2]));
}

// The rows of m are the images of the three axes, weighted here by the point's coordinates. The
// fourth row is left out because the matrix holds rotation without translation.
void rotate(const float m[4][4], const float* p, float* out) {
    for (int k = 0; k < 3; k++) out[k] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k];
}

// Texture coordinates and colours of a frame for a textured part.
void frame_uv_col(OBJECT2D_W* obj, const GCtrl2DParts* p, const GCtrl2DFrame* fr, float alpha) {
    for (int v = 0; v < 4; v++) {
        int u, vv;
        tex_uv(p, fr, v, 1, &u, &vv);
        obj->vinfo[v].u = static_cast<s16>(u);
        obj->vinfo[v].v = static_cast<s16>(vv);
        // Other shading types keep the vertex colours, alpha included, so the alpha argument has
        // no effect on them.
        if (fr->shading_type == 0) {
            zuCVec& c = obj->vinfo[v].col;
            // The sum is narrowed to a byte, so the data must keep colour plus ambient at 255 or
            // below.
            c.x = static_cast<u_char>(fr->mcol.x + fr->mamb.x);
            c.y = static_cast<u_char>(fr->mcol.y + fr->mamb.y);
            c.z = static_cast<u_char>(fr->mcol.z + fr->mamb.z);
            // Full opacity is 128, not 255: transparency 1.0 with alpha 1.0 gives 128, and 0.5
            // with 0.5 gives 32.
            c.w = static_cast<u_char>(o2d::ftoi(fr->transparency * alpha * 128.0f));
        }
    }
}

// Clamps instead of wrapping, so running past the end holds the last frame. With 10 frames, 12
// becomes 9 and -3 becomes 0. The total must be at least 1, which binding ensures.
int frame_index(int frame, int total) {
    if (frame < 1) return 0;
    return frame < total ? frame : total - 1;
}

// Shared guard of the per-part functions. A control that was quit has a part count of zero, so
// every index is turned away.
bool part_ok(const GCtrl2DObj* ctrl, int i) { return ctrl && i >= 0 && i < ctrl->obj_num; }

// With show false the display flags are left as they are, which lets a menu keep parts hidden
// while it changes frames.
void set_frame(GCtrl2DObj* ctrl, int frame, bool show) {
    if (!ctrl || !ctrl->top_pframe) return;
    // Records are stored frame by frame with one per part: with 5 parts, frame 3 starts at record
    // 15.
    const GCtrl2DFrame* base = ctrl->top_pframe + frame_index(frame, ctrl->total_frame) * ctrl->obj_num;
    for (int i = 0; i < ctrl->obj_num; i++) {
        const GCtrl2DFrame* fr = &base[i];
        ctrl->pframe[i] = fr;
        OBJECT2D_W* obj = ctrl->p_obj2d[i];
        // A part without an object takes the frame's position directly. A textured part does not:
        // its object stays where it was until GCtrl2DSetObjectOffsetPos is called, so a caller
        // following a moving layout must do that after each frame change.
        if (!obj) {
            ctrl->p_pos[i].x = o2d::ftoi(fr->trans[0]);
            ctrl->p_pos[i].y = o2d::ftoi(fr->trans[1]);
            continue;
        }
        float m[4][4];
        rotation(fr, m);
        if (show) gObject2d_SetDispFlag(obj, 1);
        gObject2d_SetScaleXY(obj, fr->scale[0], fr->scale[1]);
        for (int v = 0; v < 4; v++) {
            float r[3];
            rotate(m, ctrl->parts[i]->vpos[v], r);
            obj->vinfo[v].pos = {static_cast<float>(o2d::ftoi(r[0])), static_cast<float>(o2d::ftoi(r[1])),
                                 static_cast<float>(o2d::ftoi(r[2])), 0.0f};
        }
        frame_uv_col(obj, ctrl->parts[i], fr, 1.0f);
    }
}

// Walks the whole array, not just the bound parts, so it also serves a binding that stopped
// halfway. Empty slots are passed on as well, so gObject2d_ClearWork has to accept null. Clearing
// each slot keeps a second release from returning an object that has since gone to another user.
void release(GCtrl2DObj* ctrl) {
    for (OBJECT2D_W*& o : ctrl->p_obj2d) {
        gObject2d_ClearWork(o);
        o = nullptr;
    }
}

// Null entries are skipped, since plain parts have no object. A negative ureverse leaves each
// object's own setting alone, while 0 or 1 overwrites it. Packets are flushed object by object and
// executed once at the end.
void draw_objects(OBJECT2D_W* const* objs, int n, int ureverse) {
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    for (int i = 0; i < n; i++) {
        if (!objs[i]) continue;
        if (ureverse >= 0) gObject2d_SetUReverse(objs[i], ureverse);
        gObject2d_MakePacket(objs[i], &pk);
        SprPkFlush();
    }
    SprPkExec();
}

// Finds the selected part's record within a frame: with 4 parts, frame 2 and part 3 give record 2
// * 4 + 3 = 11.
const GCtrl2DFrame* single_record(const GCtrl2DSingleObj* obj, int frame) {
    return obj->top_pframe + frame_index(frame, obj->total_frame) * obj->obj_num + obj->current_obj_no;
}

}  // namespace

// Copying the bytes avoids any demand on the alignment of the data. The count is signed, so a
// stored value above 32767 reads as negative and is refused at binding.
int GetObjectNum(const void* data) {
    s16 n;
    std::memcpy(&n, data, 2);
    return n;
}

int GetFrameNum(const void* data) {
    s16 n;
    std::memcpy(&n, static_cast<const u8*>(data) + 2, 2);
    return n;
}

int GCtrl2DDataInit(GCtrl2DObj* ctrl, const void* buf) {
    if (!ctrl) return 0;
    if (!buf) {
        zulibc::printf("%s", MSG_NULL);
        return 0;
    }
    // This wipes the object pointers without returning the objects to the pool, so a control that
    // is already bound must be quit before it is bound again.
    std::memset(static_cast<void*>(ctrl), 0, sizeof *ctrl);
    // The limit protects the control's per-part arrays, which are filled by index below.
    if (!data_ok(buf, GCTRL2D_PARTS_MAX)) return 0;
    ctrl->obj_num = static_cast<s16>(GetObjectNum(buf));
    ctrl->total_frame = static_cast<s16>(GetFrameNum(buf));
    ctrl->top_parts = parts_of(buf);
    for (int i = 0; i < ctrl->obj_num; i++) {
        const GCtrl2DParts* p = &ctrl->top_parts[i];
        ctrl->parts[i] = p;
        // A texture id of 0 marks a part with nothing to draw. It takes no object from the pool
        // and serves as a position and a size that callers can read.
        if (p->tex_id == 0) {
            measure(p, &ctrl->p_pos_w[i], &ctrl->p_pos_h[i]);
            continue;
        }
        OBJECT2D_W* obj = gObject2d_SearchWork();
        if (!obj) {
            zulibc::printf("%s", MSG_NO_OBJECT);
            // Binding is all or nothing: objects already taken go back when the pool runs out
            // partway.
            release(ctrl);
            return 0;
        }
        ctrl->p_obj2d[i] = obj;
        fill_object(obj, p);
    }
    // Frames follow the last part directly. The pointer is set only once each textured part has
    // its object, so after a failed binding the frame setters find it null and do nothing.
    ctrl->top_pframe = reinterpret_cast<const GCtrl2DFrame*>(ctrl->top_parts + ctrl->obj_num);
    const int zmax = static_cast<int>(zuGraphicBufferZmax());
    for (int i = 0; i < ctrl->obj_num; i++) {
        OBJECT2D_W* obj = ctrl->p_obj2d[i];
        if (!obj) continue;
        obj->pos.x = obj->pos.y = 0;
        // Depth is taken from frame 0 alone, as an offset from just below the largest depth value:
        // a stored -100 gives zmax - 132. Later frames do not change it.
        obj->pos.z = o2d::sat(static_cast<long>(zmax) + o2d::ftoi(ctrl->top_pframe[i].trans[2]) - 32);
    }
    // The frame must be set first, because the offset calls below read the current record that it
    // stores.
    GCtrl2DSetDataFrame(ctrl, 0);
    for (int i = 0; i < ctrl->obj_num; i++) GCtrl2DSetObjectOffsetPos(ctrl, i, 0, 0);
    return 1;
}

void GCtrl2DDataQuit(GCtrl2DObj* ctrl) {
    if (!ctrl) return;
    release(ctrl);
    std::memset(static_cast<void*>(ctrl), 0, sizeof *ctrl);
}

void GCtrl2DSetDataFrame(GCtrl2DObj* ctrl, int frame) { set_frame(ctrl, frame, true); }
void GCtrl2DSetDataFrameMenu(GCtrl2DObj* ctrl, int frame) { set_frame(ctrl, frame, false); }

void GCtrl2DDrawMain(GCtrl2DObj* ctrl) {
    if (!ctrl) return;
    // Passes 0 or 1, never a negative value, so the control's flag replaces the setting of each
    // object on every draw.
    draw_objects(ctrl->p_obj2d, ctrl->obj_num, ctrl->flag & 1);
}

int GCtrl2DDrawFunc(void* ctrl) {
    GCtrl2DDrawMain(static_cast<GCtrl2DObj*>(ctrl));
    return 0;
}

// The task gets the bare control pointer, so the control must stay in memory for as long as the
// task may run. What is drawn is its state at that time, not at this call.
int GCtrl2DDraw(int level, GCtrl2DObj* ctrl) { return gTaskAdd1(TID_2D, level, GCtrl2DDrawFunc, ctrl); }
int GCtrl2DAddDraw(int level, GCtrl2DObj* ctrl) { return gTaskAdd(TID_2D, level, GCtrl2DDrawFunc, ctrl); }
int GCtrl2DDelDraw(int level, GCtrl2DObj* ctrl) { return gTaskDel(TID_2D, level, GCtrl2DDrawFunc, ctrl); }

// Writes into the layout data themselves. A textured part copies its id when it is bound, so a
// control bound earlier keeps its old texture. The result is 0 only for a null buffer; 1 does not
// tell that anything was written, as an index out of range also gives 1.
int GCtrl2DDataTextureChange(void* buff, int grid_id, int tex_id) {
    if (!buff) {
        zulibc::printf("%s", MSG_NULL);
        return 0;
    }
    // Within the part count and, for an archive entry, within the entry.
    u_int size = DarDataSizeAt(buff);
    const bool sized = DarDataIsEntry(buff);
    if (sized && size < GCTRL2D_HEADER_SIZE) return 1;
    if (grid_id < 0 || grid_id >= GetObjectNum(buff)) return 1;
    // The id's byte position is worked out first so that both of its bytes can be checked against
    // the entry before the write.
    size_t at = GCTRL2D_HEADER_SIZE + static_cast<size_t>(grid_id) * sizeof(GCtrl2DParts) + offsetof(GCtrl2DParts, tex_id);
    if (sized && at + 2 > size) return 1;
    s16 t = static_cast<s16>(tex_id);
    std::memcpy(static_cast<u8*>(buff) + at, &t, 2);
    return 1;
}

int GCtrl2DGetFrameNum(const GCtrl2DObj* ctrl) { return ctrl ? ctrl->total_frame : 0; }
int GCtrl2DGetObjectNum(const GCtrl2DObj* ctrl) { return ctrl ? ctrl->obj_num : 0; }

// The pointer leads into the pool object for a textured part and into the control for a plain one,
// so writes through it take effect directly and it must not be kept after the control is quit.
zuIVec* GCtrl2DGetObjectPos(GCtrl2DObj* ctrl, int i) {
    if (!part_ok(ctrl, i)) return nullptr;
    return ctrl->p_obj2d[i] ? &ctrl->p_obj2d[i]->pos : &ctrl->p_pos[i];
}

void GCtrl2DSetObjectPos(GCtrl2DObj* ctrl, int i, int x, int y) {
    if (zuIVec* p = GCtrl2DGetObjectPos(ctrl, i)) {
        p->x = x;
        p->y = y;
    }
}

// An object's position is read as signed 16 bits, so 70000 there comes back as 4464, while a plain
// part gives the full value. For a bad index the outputs are left untouched.
void GCtrl2DGetObjectOffsetPos(const GCtrl2DObj* ctrl, int i, int* x, int* y) {
    if (!part_ok(ctrl, i)) return;
    const zuIVec& p = ctrl->p_obj2d[i] ? ctrl->p_obj2d[i]->pos : ctrl->p_pos[i];
    if (x) *x = ctrl->p_obj2d[i] ? static_cast<s16>(p.x) : p.x;
    if (y) *y = ctrl->p_obj2d[i] ? static_cast<s16>(p.y) : p.y;
}

// The offset counts from the current frame's translation, not from the present position, so
// repeated calls do not add up: translation 100 with x 10 gives 110 each time. The sum is made in
// long and saturated.
void GCtrl2DSetObjectOffsetPos(GCtrl2DObj* ctrl, int i, int x, int y) {
    if (!part_ok(ctrl, i) || !ctrl->pframe[i]) return;
    GCtrl2DSetObjectPos(ctrl, i, o2d::sat(static_cast<long>(o2d::ftoi(ctrl->pframe[i]->trans[0])) + x),
                        o2d::sat(static_cast<long>(o2d::ftoi(ctrl->pframe[i]->trans[1])) + y));
}

void GCtrl2DSetObjectOffsetPosAll(GCtrl2DObj* ctrl, int x, int y) {
    for (int i = 0; ctrl && i < ctrl->obj_num; i++) GCtrl2DSetObjectOffsetPos(ctrl, i, x, y);
}

void GCtrl2DGetObjectTrans(const GCtrl2DObj* ctrl, int i, float* x, float* y) {
    if (!part_ok(ctrl, i) || !ctrl->pframe[i]) return;
    if (x) *x = ctrl->pframe[i]->trans[0];
    if (y) *y = ctrl->pframe[i]->trans[1];
}

void GCtrl2DGetObjectScale(const GCtrl2DObj* ctrl, int i, float* sx, float* sy) {
    if (!part_ok(ctrl, i)) return;
    const OBJECT2D_W* o = ctrl->p_obj2d[i];
    if (sx) *sx = o ? o->scale_x : 1.0f;
    if (sy) *sy = o ? o->scale_y : 1.0f;
}

// Lasts until the next frame is set, which loads that frame's own scale.
void GCtrl2DSetObjectScale(GCtrl2DObj* ctrl, int i, float sx, float sy) {
    if (part_ok(ctrl, i)) gObject2d_SetScaleXY(ctrl->p_obj2d[i], sx, sy);
}

// Sizes are measured only for plain parts, so a textured part reports 0.
void GCtrl2DGetObjectSize(const GCtrl2DObj* ctrl, int i, float* w, float* h) {
    if (!part_ok(ctrl, i)) return;
    if (w) *w = ctrl->p_pos_w[i];
    if (h) *h = ctrl->p_pos_h[i];
}

int GCtrl2DGetObjectTexID(const GCtrl2DObj* ctrl, int i) {
    if (!part_ok(ctrl, i) || !ctrl->p_obj2d[i]) return 0;
    return static_cast<int>(ctrl->p_obj2d[i]->tinfo.tex_id);
}

// Changes the object and not the layout data. Frame changes leave the id alone, but binding again
// brings back the stored one.
void GCtrl2DSetObjectTexID(GCtrl2DObj* ctrl, int i, int tex) {
    if (part_ok(ctrl, i) && ctrl->p_obj2d[i]) ctrl->p_obj2d[i]->tinfo.tex_id = static_cast<u32>(tex);
}

// A part hidden here reappears with GCtrl2DSetDataFrame, while GCtrl2DSetDataFrameMenu keeps it
// hidden.
void GCtrl2DSetDisplayFlag(GCtrl2DObj* ctrl, int on) {
    for (int i = 0; ctrl && i < ctrl->obj_num; i++) gObject2d_SetDispFlag(ctrl->p_obj2d[i], on);
}

void GCtrl2DSetObjectDisplayFlag(GCtrl2DObj* ctrl, int i, int on) {
    if (part_ok(ctrl, i)) gObject2d_SetDispFlag(ctrl->p_obj2d[i], on);
}

OBJECT2D_W* GCtrl2DGetObject2DWork(const GCtrl2DObj* ctrl, int i) { return part_ok(ctrl, i) ? ctrl->p_obj2d[i] : nullptr; }

// Takes effect at the next draw, when the bit is handed to the objects.
void GCtrl2DSetUReverse(GCtrl2DObj* ctrl, int on) {
    if (!ctrl) return;
    if (on) ctrl->flag |= 1;
    else ctrl->flag &= ~1;
}

// ---- Single layout controls ---------------------------------------------------

int GCtrl2DSingleDataInit(GCtrl2DSingleObj* obj, const void* buff) {
    if (!obj) return 0;
    if (!buff) {
        zulibc::printf("%s", MSG_NULL);
        return 0;
    }
    std::memset(static_cast<void*>(obj), 0, sizeof *obj);
    // This control keeps one part at a time instead of arrays, so the count is limited just by its
    // 16-bit type.
    if (!data_ok(buff, 0x7FFF)) return 0;
    // Must come after the clearing and before the first frame is set, or that frame would be given
    // an alpha of zero.
    obj->alpha = 1.0f;
    obj->obj_num = static_cast<s16>(GetObjectNum(buff));
    obj->total_frame = static_cast<s16>(GetFrameNum(buff));
    obj->top_parts = obj->parts = parts_of(buff);
    if (obj->parts->tex_id != 0) {
        OBJECT2D_W* o = gObject2d_SearchWork();
        if (!o) {
            zulibc::printf("%s", MSG_NO_OBJECT);
            return 0;
        }
        obj->p_obj2d = o;
        fill_object(o, obj->parts);
    } else {
        measure(obj->parts, &obj->p_pos_w, &obj->p_pos_h);
    }
    obj->top_pframe = reinterpret_cast<const GCtrl2DFrame*>(obj->top_parts + obj->obj_num);
    if (obj->p_obj2d) {
        obj->p_obj2d->pos.x = obj->p_obj2d->pos.y = 0;
        obj->p_obj2d->pos.z =
            o2d::sat(static_cast<long>(zuGraphicBufferZmax()) + o2d::ftoi(obj->top_pframe->trans[2]) - 32);
    }
    obj->pframe = single_record(obj, 0);
    GCtrl2DSingleSetDataFrame(obj, 0);
    GCtrl2DSingleSetObjectOffsetPos(obj, 0, 0);
    return 1;
}

// A negative id is treated as missing data and never reaches the archive lookup.
int GCtrl2DSingleInitByDarID(GCtrl2DSingleObj* obj, int darID) {
    const void* p = darID < 0 ? nullptr : DarDataAddress(static_cast<u_int>(darID));
    if (p && DarDataSize(static_cast<u_int>(darID)) < GCTRL2D_HEADER_SIZE) {
        std::fprintf(stderr, "!! GCtrl data of entry %d refused: %u bytes\n", darID,
                     DarDataSize(static_cast<u_int>(darID)));
        return 0;
    }
    if (!p) {
        zulibc::printf("%s darID:%d data not found", "GCtrl2DSingleInitByDarID", darID);
        return 0;
    }
    return GCtrl2DSingleDataInit(obj, p);
}

// Gives back the object but keeps the pointers into the layout data, unlike GCtrl2DDataQuit.
// Setting a frame afterwards still reads those data.
void GCtrl2DSingleDataQuit(GCtrl2DSingleObj* obj) {
    if (!obj) return;
    gObject2d_ClearWork(obj->p_obj2d);
    obj->p_obj2d = nullptr;
}

namespace {

// Returns 0 on every path, so the result says nothing about success.
int single_frame(GCtrl2DSingleObj* obj, int frame, bool with_rot) {
    if (!obj || !obj->top_pframe) return 0;
    const GCtrl2DFrame* fr = single_record(obj, frame);
    obj->pframe = fr;
    // For a plain part just the position is kept. The message is printed even though such a part
    // has no object by design, and binding one goes through here too.
    if (!obj->p_obj2d) {
        obj->p_pos.x = o2d::ftoi(fr->trans[0]);
        obj->p_pos.y = o2d::ftoi(fr->trans[1]);
        zulibc::printf("%s", MSG_NO_OBJECT);
        return 0;
    }
    OBJECT2D_W* o = obj->p_obj2d;
    gObject2d_SetDispFlag(o, 1);
    gObject2d_SetScaleXY(o, fr->scale[0], fr->scale[1]);
    float m[4][4];
    if (with_rot) rotation(fr, m);
    for (int v = 0; v < 4; v++) {
        const float* p = obj->parts->vpos[v];
        // With rotation, vertices turn about the part's own origin and the frame's translation is
        // left to the object's position. Without it, the translation goes into the vertices:
        // translation 100 and vertex x -16 give 84.
        if (with_rot) {
            float r[3];
            rotate(m, p, r);
            o->vinfo[v].pos = {static_cast<float>(o2d::ftoi(r[0])), static_cast<float>(o2d::ftoi(r[1])),
                               static_cast<float>(o2d::ftoi(r[2])), 0.0f};
        } else {
            o->vinfo[v].pos = {static_cast<float>(o2d::ftoi(fr->trans[0] + p[0])),
                               static_cast<float>(o2d::ftoi(fr->trans[1] + p[1])), static_cast<float>(o2d::ftoi(p[2])),
                               0.0f};
        }
    }
    // The control's alpha enters the colours here, so a new value from GCtrl2DSingleSetAlpha shows
    // after the next frame is set.
    frame_uv_col(o, obj->parts, fr, obj->alpha);
    gObject2d_SetZTestType(o, 1);
    return 0;
}

}  // namespace

int GCtrl2DSingleSetDataFrame(GCtrl2DSingleObj* obj, int frame) { return single_frame(obj, frame, false); }
int GCtrl2DSingleSetDataFrameWithRot(GCtrl2DSingleObj* obj, int frame) { return single_frame(obj, frame, true); }

void GCtrl2DSingleDrawMain(GCtrl2DSingleObj* obj) {
    if (!obj) return;
    // The lone pointer is passed as an array of one. A null object is skipped there, and -1 keeps
    // the object's own U reverse setting.
    draw_objects(&obj->p_obj2d, 1, -1);
}

int GCtrl2DSingleDrawFunc(void* obj) {
    GCtrl2DSingleDrawMain(static_cast<GCtrl2DSingleObj*>(obj));
    return 0;
}

int GCtrl2DSingleDraw(int level, GCtrl2DSingleObj* obj) { return gTaskAdd1(TID_2D, level, GCtrl2DSingleDrawFunc, obj); }
int GCtrl2DSingleAddDraw(int level, GCtrl2DSingleObj* obj) { return gTaskAdd(TID_2D, level, GCtrl2DSingleDrawFunc, obj); }
int GCtrl2DSingleDelDraw(int level, GCtrl2DSingleObj* obj) { return gTaskDel(TID_2D, level, GCtrl2DSingleDrawFunc, obj); }

// Poses the object and steps the frame but draws nothing, so a draw task is needed beside it.
int GCtrl2DSingleDrawAutoAnimeFunc(void* p) {
    auto* obj = static_cast<GCtrl2DSingleObj*>(p);
    // Bound data always have a frame; an unbound control does nothing.
    if (!obj || obj->total_frame < 1) return 0;
    GCtrl2DSingleSetDataFrame(obj, obj->frame);
    // Advancing after the pose lets the starting frame be seen. The remainder makes the animation
    // loop and keeps any overshoot: with 30 frames, 29 plus a step of 2 gives 1.
    obj->frame = static_cast<s16>((obj->frame + gGetDF() * gGetIPF()) % obj->total_frame);
    return 0;
}

int GCtrl2DSingleDrawAutoAnime(int level, GCtrl2DSingleObj* obj) {
    return gTaskAdd1(TID_2D, level, GCtrl2DSingleDrawAutoAnimeFunc, obj);
}
int GCtrl2DSingleAddDrawAutoAnime(int level, GCtrl2DSingleObj* obj) {
    return gTaskAdd(TID_2D, level, GCtrl2DSingleDrawAutoAnimeFunc, obj);
}
int GCtrl2DSingleDelDrawAutoAnime(int level, GCtrl2DSingleObj* obj) {
    return gTaskDel(TID_2D, level, GCtrl2DSingleDrawAutoAnimeFunc, obj);
}

void GCtrl2DSingleSetAlpha(GCtrl2DSingleObj* obj, float alpha) {
    if (obj) obj->alpha = alpha;
}

// Returns 1 when the selection changed, even if no object was free for it, and 0 when it was
// refused or already current. The current record still belongs to the former part, so a frame must
// be set before positions are read from it.
int GCtrl2DSingleSetObjectNo(GCtrl2DSingleObj* obj, int obj_no) {
    if (!obj || !obj->top_parts || obj_no == obj->current_obj_no || obj_no < 0 || obj_no >= obj->obj_num) return 0;
    obj->current_obj_no = static_cast<s16>(obj_no);
    obj->parts = &obj->top_parts[obj_no];
    if (obj->parts->tex_id == 0) {
        // The object goes back to the pool rather than being lost.
        gObject2d_ClearWork(obj->p_obj2d);
        obj->p_obj2d = nullptr;
        measure(obj->parts, &obj->p_pos_w, &obj->p_pos_h);
        return 1;
    }
    if (!obj->p_obj2d) {
        obj->p_obj2d = gObject2d_SearchWork();
        if (!obj->p_obj2d) {
            zulibc::printf("%s", MSG_NO_OBJECT);
            return 1;
        }
    }
    // Refilling hides the object again; setting a frame brings it back with the new part's shape.
    fill_object(obj->p_obj2d, obj->parts);
    return 1;
}

int GCtrl2DSingleGetFrameNum(const GCtrl2DSingleObj* obj) { return obj ? obj->total_frame : 0; }
int GCtrl2DSingleGetObjectNum(const GCtrl2DSingleObj* obj) { return obj ? obj->obj_num : 0; }

// Which store holds the position depends on whether the part has an object, so fetch the pointer
// again after GCtrl2DSingleSetObjectNo.
zuIVec* GCtrl2DSingleGetObjectPos(GCtrl2DSingleObj* obj) {
    if (!obj) return nullptr;
    return obj->p_obj2d ? &obj->p_obj2d->pos : &obj->p_pos;
}

void GCtrl2DSingleSetObjectPos(GCtrl2DSingleObj* obj, int x, int y) {
    if (zuIVec* p = GCtrl2DSingleGetObjectPos(obj)) {
        p->x = x;
        p->y = y;
    }
}

void GCtrl2DSingleGetObjectOffsetPos(const GCtrl2DSingleObj* obj, int* out_x, int* out_y) {
    if (!obj) return;
    const zuIVec& p = obj->p_obj2d ? obj->p_obj2d->pos : obj->p_pos;
    if (out_x) *out_x = obj->p_obj2d ? static_cast<s16>(p.x) : p.x;
    if (out_y) *out_y = obj->p_obj2d ? static_cast<s16>(p.y) : p.y;
}

void GCtrl2DSingleSetObjectOffsetPos(GCtrl2DSingleObj* obj, int x, int y) {
    if (!obj || !obj->pframe) return;
    GCtrl2DSingleSetObjectPos(obj, o2d::sat(static_cast<long>(o2d::ftoi(obj->pframe->trans[0])) + x),
                              o2d::sat(static_cast<long>(o2d::ftoi(obj->pframe->trans[1])) + y));
}

void GCtrl2DSingleGetObjectTrans(const GCtrl2DSingleObj* obj, float* out_x, float* out_y) {
    if (!obj || !obj->pframe) return;
    if (out_x) *out_x = obj->pframe->trans[0];
    if (out_y) *out_y = obj->pframe->trans[1];
}

// Replaces the depth chosen at binding. Setting a frame leaves it alone.
void GCtrl2DSingleSetObjectZ(GCtrl2DSingleObj* obj, int z) {
    if (zuIVec* p = GCtrl2DSingleGetObjectPos(obj)) p->z = z;
}

void GCtrl2DSingleGetObjectScale(const GCtrl2DSingleObj* obj, float* out_x, float* out_y) {
    if (!obj) return;
    if (out_x) *out_x = obj->p_obj2d ? obj->p_obj2d->scale_x : 1.0f;
    if (out_y) *out_y = obj->p_obj2d ? obj->p_obj2d->scale_y : 1.0f;
}

void GCtrl2DSingleSetObjectScale(GCtrl2DSingleObj* obj, float in_x, float in_y) {
    if (obj) gObject2d_SetScaleXY(obj->p_obj2d, in_x, in_y);
}

// This is the size of the last plain part selected, or 0 if there was none, since textured parts
// are not measured.
void GCtrl2DSingleGetObjectSize(const GCtrl2DSingleObj* obj, float* out_w, float* out_h) {
    if (!obj) return;
    if (out_w) *out_w = obj->p_pos_w;
    if (out_h) *out_h = obj->p_pos_h;
}

int GCtrl2DSingleGetObjectTexID(const GCtrl2DSingleObj* obj) {
    return obj && obj->p_obj2d ? static_cast<int>(obj->p_obj2d->tinfo.tex_id) : 0;
}

void GCtrl2DSingleSetObjectTexID(GCtrl2DSingleObj* obj, int tex_no) {
    if (obj && obj->p_obj2d) obj->p_obj2d->tinfo.tex_id = static_cast<u32>(tex_no);
}

void GCtrl2DSingleSetDisplayFlag(GCtrl2DSingleObj* obj, int on_off) {
    if (obj) gObject2d_SetDispFlag(obj->p_obj2d, on_off);
}

// The part index is ignored, as the control has a single object to show or hide.
void GCtrl2DSingleSetObjectDisplayFlag(GCtrl2DSingleObj* obj, int, int on_off) {
    GCtrl2DSingleSetDisplayFlag(obj, on_off);
}

// The object still belongs to the control, and quitting or selecting a plain part returns it to
// the pool.
OBJECT2D_W* GCtrl2DSingleGetObject2DWork(const GCtrl2DSingleObj* obj) { return obj ? obj->p_obj2d : nullptr; }
