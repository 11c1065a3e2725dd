/*
 * Plays 2D part animations out of a shared data block. Binding checks the block, lays pointers
 * over its part and frame records and fills their derived fields; an update then turns a time into
 * a frame and points one slot per part at that frame's records. The coordinate queries by time or
 * frame number run the update themselves, while the colour getters do not and answer for the frame
 * selected last. Handles made by name hold references that have to be released, whereas direct and
 * memory handles only borrow their block.
 */
#include "src/game/efct/efct_2d_anim.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_control.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float EFCT_2DO_POS_SCALE = std::bit_cast<float>(0x3DCCCCCCu);   // 0.1
constexpr float EFCT_2DO_INV_255 = std::bit_cast<float>(0x3B808080u);     // 1/255
// Stands for an unknown size. As the largest u32 it also passes the header length test in
// bind_sized.
constexpr u32 SIZE_TRUSTED = 0xFFFFFFFFu;
constexpr int PART_BYTES = sizeof(EfctCtrl2DParts);
constexpr int FRAME_BYTES = sizeof(EfctCtrl2DFrame);

// Smallest power of two >= n, 1 for n <= 1.
int pow2_at_least(int n) {
    // Gives 128 for both 100 and 128. Callers pass at most 65536, a crop span of two s16 limits,
    // so the shift cannot overflow.
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// An int outside the s16 range keeps only its low 16 bits, so 40000 becomes -25536.
s16 trunc16(float f) { return static_cast<s16>(EfctFloatToInt(f)); }


// Needs total_frame of at least 1, or the upper limit would be -1. The wide parameter lets callers
// pass a sum that would overflow an int.
int clamp_frame(const EfctCtrl2DObj* obj, long long frame) {
    if (frame < 0) return 0;
    if (frame >= obj->total_frame) return obj->total_frame - 1;
    return static_cast<int>(frame);
}

EfctCtrl2DFrame* frame_record(const EfctCtrl2DObj* obj, int frame, int part) {
    // Records run frame by frame, each frame holding obj_num of them in part order: with 3 parts,
    // part 1 of frame 2 is record 7. Neither index is checked here.
    return obj->top_pframe + static_cast<long>(frame) * obj->obj_num + part;
}

// The counts decide, not anim alone: a handle whose named data was refused keeps anim for the
// later release but has counts of zero.
bool bound(const EfctCtrl2DObj* obj) { return obj && obj->anim && obj->obj_num > 0 && obj->total_frame > 0; }

// Passing this does not mean a frame was selected: currentPFrame stays null between binding and
// the first update, so code that reads it without updating must test it.
bool slot_ok(const EfctCtrl2DObj* obj, int objNo) { return bound(obj) && objNo >= 0 && objNo < obj->obj_num; }

// Leaves name, tex, anim and list alone, because EfctCtral2DObjClear still needs them to release
// the references. All slots are cleared, not just obj_num of them, so no pointer into an earlier
// block survives.
void unbind(EfctCtrl2DObj* obj) {
    obj->obj_num = 0;
    obj->total_frame = 0;
    obj->currentFrame = -1;
    obj->currentTopFrame = nullptr;
    obj->top_parts = nullptr;
    obj->top_pframe = nullptr;
    for (int i = 0; i < EFCT_CTRL2D_OBJ_MAX; i++) {
        obj->currentParts[i] = nullptr;
        obj->currentPFrame[i] = nullptr;
    }
}

// Binds to a block of `size` bytes (SIZE_TRUSTED: only the counts checked);
// a refused block leaves the object unbound.
int bind_sized(EfctCtrl2DObj* obj, void* buff, u32 size) {
    if (!buff) {
        unbind(obj);
        return 0;
    }
    // Tested before the counts are read, so a shorter block is never looked into.
    if (size < EFCT_2DO_HEADER_SIZE) {
        scePrintf("Efct2DAnim: 2D animation data of %u bytes, refused\n", size);
        unbind(obj);
        return 0;
    }
    const auto* h = static_cast<const Efct2DoHeader*>(buff);
    const u32 need = Efct2DoDataSize(h->objNums, h->frameNums);
    // A need of 0 means counts out of range. For a known size the records must also fit; a larger
    // block is accepted.
    if (!need || (size != SIZE_TRUSTED && need > size)) {
        scePrintf("Efct2DAnim: 2D animation data of %d parts, %d frames in %u bytes, refused\n", h->objNums,
                  h->frameNums, size);
        unbind(obj);
        return 0;
    }
    // Can still return 0, since the alignment is checked only there.
    return EfctCtrl2DDataInit(obj, buff);
}

// f must already be clamped. Unsorted, slot i is part i; sorted, slot i is the part with the i-th
// smallest depth, so a slot number is then no part number.
void fill_slots(EfctCtrl2DObj* obj, int f, int sort) {
    obj->currentTopFrame = frame_record(obj, f, 0);
    int order[EFCT_CTRL2D_OBJ_MAX];
    if (sort) EfctCtrl2DSortObjNo(obj->currentTopFrame, obj->top_parts, order, obj->obj_num);
    for (int i = 0; i < obj->obj_num; i++) {
        const int k = sort ? order[i] : i;
        obj->currentParts[i] = obj->top_parts + k;
        obj->currentPFrame[i] = frame_record(obj, f, k);
    }
}

// x and y place the quad's first corner and z and w give its size. Scaling z and w works because
// binding copied the frame's x and y scale into them.
void part_diff(const EfctCtrl2DParts* p, const EfctCtrl2DFrame* fr, float* diff) {
    diff[0] = p->diff.x * fr->scale.x;
    diff[1] = p->diff.y * fr->scale.y;
    diff[2] = p->diff.z * fr->scale.z;
    diff[3] = p->diff.w * fr->scale.w;
}

void frame_st(const EfctCtrl2DFrame* fr, zuFVec* st) { *st = zuFVec{fr->s1, fr->t1, fr->s2, fr->t2}; }

void frame_crop(const EfctCtrl2DFrame* fr, zuSVec* crop) {
    *crop = zuSVec{trunc16(fr->uvVec.x), trunc16(fr->uvVec.y), trunc16(fr->uvVec.z), trunc16(fr->uvVec.w)};
}

// Stretches the rectangle by whole laps from its first corner: s1 0.25 and s2 0.75 with 3 laps end
// at 0.25 + 0.5 * 3 = 1.75. crop receives masks and fixed bits here, not the texel corners that
// frame_crop writes.
void tiled_st(const EfctCtrl2DFrame* fr, zuFVec* st, zuSVec* crop, int u_lap_nums, int v_lap_nums) {
    *st = zuFVec{fr->s1, fr->t1, fr->s1 + (fr->s2 - fr->s1) * static_cast<float>(u_lap_nums),
                 fr->t1 + (fr->t2 - fr->t1) * static_cast<float>(v_lap_nums)};
    *crop = zuSVec{fr->umask, fr->vmask, fr->ufix, fr->vfix};
}

void uv_anim_data(const EfctCtrl2DObj* obj, int objNo, int* uv, float* diff) {
    const EfctCtrl2DParts* p = obj->currentParts[objNo];
    const EfctCtrl2DFrame* fr = obj->currentPFrame[objNo];
    // Crop limits are inclusive, hence the + 1: 32 to 95 is 64 texels.
    const float W = static_cast<float>(p->tu_cropmax - p->tu_cropmin + 1);
    const float H = static_cast<float>(p->tv_cropmax - p->tv_cropmin + 1);
    // With that crop, a left edge of 0.25 and an offset of 0.5 give 32 + 48 = 80.
    uv[0] = p->tu_cropmin + trunc16((p->tex_u[1] + fr->offset_u) * W);
    uv[1] = p->tv_cropmin + trunc16((p->tex_v[1] + fr->offset_v) * H);
    // A size, not a second corner. The frame offset moves both edges alike and so drops out.
    uv[2] = trunc16((p->tex_u[2] - p->tex_u[1]) * W);
    uv[3] = trunc16((p->tex_v[2] - p->tex_v[1]) * H);
    part_diff(p, fr, diff);
}

}  // namespace

int Efct2DAnimFrameOfTime(float time) { return EfctFloatToInt(time * 60.0f); }

void Efct2DAnimCulcFrameSTandFrameCrop(const EfctCtrl2DParts* p, EfctCtrl2DFrame* fr) {
    const float uL = p->tex_u[1] + fr->offset_u, uR = p->tex_u[2] + fr->offset_u;
    const float vT = p->tex_v[1] + fr->offset_v, vB = p->tex_v[2] + fr->offset_v;
    // GW and GH are divisors, so the part's gs_tex_w and gs_tex_h have to be set before this runs.
    // They rescale from the image to its power-of-two texture: u 0.5 of a 96-texel image in a
    // 128-texel texture is 48 / 128 = 0.375.
    const float TW = p->tex_w, TH = p->tex_h, GW = p->gs_tex_w, GH = p->gs_tex_h;
    // A repeat mask needs all its low bits set, so the width is rounded up first: 48 texels become
    // 64 and the mask 63. The frame offset plays no part in it.
    fr->umask = static_cast<s16>(pow2_at_least(trunc16(TW * (p->tex_u[2] - p->tex_u[1]))) - 1);
    fr->vmask = static_cast<s16>(pow2_at_least(trunc16(TH * (p->tex_v[2] - p->tex_v[1]))) - 1);
    // One texel inside the rectangle on each side.
    fr->s1 = uL * TW / GW + 1.0f / GW;
    fr->t1 = vT * TH / GH + 1.0f / GH;
    fr->s2 = uR * TW / GW - 1.0f / GW;
    fr->t2 = vB * TH / GH - 1.0f / GH;
    // Keeps the bits of the left edge above the mask, which the repeat adds back to each masked
    // coordinate: texel 70 with mask 63 gives 64.
    fr->ufix = static_cast<s16>(EfctFloatToInt(uL * TW) & ~fr->umask);
    fr->vfix = static_cast<s16>(EfctFloatToInt(vT * TH) & ~fr->vmask);
    fr->uvVec = zuFVec{uL * TW, vT * TH, uR * TW, vB * TH};
    fr->scale.z = fr->scale.x;
    fr->scale.w = fr->scale.y;
}

u32 Efct2DoDataSize(int objNums, int frameNums) {
    // The upper limits are the slot table length and the largest s16, the type that holds
    // total_frame.
    if (objNums < 1 || objNums > EFCT_CTRL2D_OBJ_MAX || frameNums < 1 || frameNums > 32767) return 0;
    // 2 parts and 10 frames take 16 + 288 + 1920 = 2224 bytes. At the largest counts the sum is
    // about 100 million, well inside a u32.
    return EFCT_2DO_HEADER_SIZE + static_cast<u32>(objNums) * PART_BYTES +
           static_cast<u32>(objNums) * static_cast<u32>(frameNums) * FRAME_BYTES;
}

// Derived fields are computed only from stored ones, so binding the same block again gives the
// same geometry. It also puts true_tex_id back, which drops fake textures for every object sharing
// the block.
int EfctCtrl2DDataInit(EfctCtrl2DObj* obj, void* buff) {
    if (!obj) return 0;
    unbind(obj);
    if (!buff) return 0;
    const auto* h = static_cast<const Efct2DoHeader*>(buff);
    // The records are read as quadwords: a block off a 16-byte boundary, or of
    // counts the slot tables cannot hold, is not bound.
    if ((reinterpret_cast<std::uintptr_t>(buff) & 15) || !Efct2DoDataSize(h->objNums, h->frameNums)) return 0;
    obj->anim = buff;
    obj->obj_num = h->objNums;
    obj->total_frame = h->frameNums;
    obj->currentFrame = -1;
    obj->top_parts = reinterpret_cast<EfctCtrl2DParts*>(static_cast<char*>(buff) + EFCT_2DO_HEADER_SIZE);
    obj->top_pframe = reinterpret_cast<EfctCtrl2DFrame*>(obj->top_parts + obj->obj_num);
    // Part slots are filled at once, so texture queries work before the first update; frame slots
    // wait for it.
    for (int i = 0; i < obj->obj_num; i++) obj->currentParts[i] = obj->top_parts + i;

    // This pass comes before the frame pass, which divides by the texture sizes set here.
    for (int o = 0; o < obj->obj_num; o++) {
        EfctCtrl2DParts* p = obj->top_parts + o;
        p->gs_tex_w = static_cast<s16>(pow2_at_least(p->tex_w));
        p->gs_tex_h = static_cast<s16>(pow2_at_least(p->tex_h));
        // Sign-extended, so a tex_id of -1 is stored as 0xFFFFFFFF.
        p->true_tex_id = static_cast<u32>(static_cast<int>(p->tex_id));
    }
    for (int f = 0; f < obj->total_frame; f++)
        for (int o = 0; o < obj->obj_num; o++)
            Efct2DAnimCulcFrameSTandFrameCrop(obj->top_parts + o, frame_record(obj, f, o));
    for (int o = 0; o < obj->obj_num; o++) {
        EfctCtrl2DParts* p = obj->top_parts + o;
        // First corner, then size: luPos.x 100 and rdPos.x 300 give an x of 10 and a width of 20.
        const float k = EFCT_2DO_POS_SCALE;
        p->diff = zuFVec{p->luPos.x * k, p->luPos.y * k, (p->rdPos.x - p->luPos.x) * k, (p->rdPos.y - p->luPos.y) * k};
    }
    return 1;
}

void EfctCtrl2DObjInit(EfctCtrl2DObj* obj, const char* animDataName) {
    if (!obj || !animDataName) return;
    // Wipes the handle without releasing anything, so one that still holds references must be
    // cleared first.
    std::memset(obj, 0, sizeof *obj);
    unbind(obj);
    // A long name is cut to 127 characters. Loading and releasing both use this stored copy, so
    // they agree on the name.
    std::snprintf(obj->name, sizeof obj->name, "%s", animDataName);
    obj->tex = EfctBasicControlWorkLoadTexData(obj->name);
    void* anim = EfctBasicControlWorkLoadAnimDataWithList(obj->name, &obj->list);
    // The reference is released by name, bound or not.
    obj->anim = anim;
    if (anim) bind_sized(obj, anim, DarDataSizeAt(anim));
}

EfctCtrl2DObj* EfctCtrl2DObjCreate(const char* animDataName) {
    auto* obj = static_cast<EfctCtrl2DObj*>(EfctControlWorkAlloc(sizeof(EfctCtrl2DObj), __func__));
    if (!obj) return nullptr;
    // Done here as well because EfctCtrl2DObjInit returns early for a null name; the caller then
    // still gets an unbound handle that can be destroyed.
    std::memset(obj, 0, sizeof *obj);
    unbind(obj);
    EfctCtrl2DObjInit(obj, animDataName);
    return obj;
}

// Returns 1 once the data is found, even when the block is then refused and the object left
// unbound. On 0 the object is untouched. The name stays empty, which marks a handle without
// references.
int EfctCtrl2DObjInitDirect(EfctCtrl2DObj* obj, int animDataDarID) {
    if (!obj || !animDataDarID) return 0;
    void* data = DarDataAddress(static_cast<u_int>(animDataDarID));
    if (!data) return 0;
    std::memset(obj, 0, sizeof *obj);
    bind_sized(obj, data, DarDataSize(static_cast<u_int>(animDataDarID)));
    return 1;
}

EfctCtrl2DObj* EfctCtrl2DObjCreateDirect(int animDataDarID) {
    auto* obj = static_cast<EfctCtrl2DObj*>(EfctControlWorkAlloc(sizeof(EfctCtrl2DObj), __func__));
    if (!obj) return nullptr;
    if (!EfctCtrl2DObjInitDirect(obj, animDataDarID)) {
        // The handle is not bound to anything yet, so freeing its memory is enough.
        EfctControlWorkFree(obj);
        return nullptr;
    }
    return obj;
}

int EfctCtrl2DObjInitOnMemData(EfctCtrl2DObj* obj, void* animData) {
    if (!obj) return 0;
    std::memset(obj, 0, sizeof *obj);
    // No size is known, but counts and the 16-byte alignment are still checked.
    return bind_sized(obj, animData, SIZE_TRUSTED);
}

// Null means only that the allocation failed; a refused block still gives a handle, unbound.
EfctCtrl2DObj* EfctCtrl2DObjCreateOnMemData(void* animData) {
    auto* obj = static_cast<EfctCtrl2DObj*>(EfctControlWorkAlloc(sizeof(EfctCtrl2DObj), __func__));
    if (!obj) return nullptr;
    EfctCtrl2DObjInitOnMemData(obj, animData);
    return obj;
}

void EfctCtral2DObjClear(EfctCtrl2DObj* obj) {
    if (!obj) return;
    // Only the name forms fill the name, so a borrowed block is never released here. The pointers
    // are nulled afterwards, which makes a second call harmless.
    if (obj->name[0]) {
        if (obj->tex) EfctBasicControlWorkDeleteTexData(obj->tex, obj->name);
        if (obj->anim) EfctBasicControlWorkDeleteAnimData(obj->anim, obj->name);
    }
    obj->tex = nullptr;
    obj->anim = nullptr;
    obj->list = nullptr;
    unbind(obj);
}

// The pointer returned has already been freed and must not be dereferenced.
EfctCtrl2DObj* EfctCtrl2DObjDestroy(EfctCtrl2DObj* obj) {
    if (!obj) return obj;
    EfctCtral2DObjClear(obj);
    EfctControlWorkFree(obj);
    return obj;
}

// Skips the clear, so a handle made by name would keep its texture and animation references.
EfctCtrl2DObj* EfctCtrl2DObjDestroyDirect(EfctCtrl2DObj* obj) {
    if (obj) EfctControlWorkFree(obj);
    return obj;
}

void EfctCtrl2DCheckRefresh(EfctCtrl2DObj* obj) {
    // Only the name forms set list, so borrowed blocks are left as they are.
    if (!obj || !obj->list) return;
    if (EfctDataListCheckInvalidData(obj->list)) EfctDataListRefreshData(obj->list);
    void* data = EfctDataListGetData(obj->list);
    if (data && data != obj->anim) {
        // Rebinding resets currentFrame and empties the frame slots, so the next update selects
        // from the new block. anim follows the data even if the block was refused, as in
        // EfctCtrl2DObjInit.
        bind_sized(obj, data, DarDataSizeAt(data));
        obj->anim = data;
    }
}

int GetLoopedFrame(EfctCtrl2DObj* obj, int, float time, int loopNums, float loopStartTime, float loopEndTime) {
    const int frame = Efct2DAnimFrameOfTime(time);
    if (!obj || loopNums == 0) return frame;
    const long long startF = static_cast<s16>(Efct2DAnimFrameOfTime(loopStartTime));
    const long long endF =
        static_cast<s16>(loopEndTime >= 0.0f ? obj->total_frame : Efct2DAnimFrameOfTime(loopEndTime));
    // Frames up to the loop start play as they are, including negative ones.
    if (frame <= startF) return frame;
    // An end before the start (a negative loop end) counts as a loop of one
    // frame: the remainder below then never divides by zero.
    long long len = endF - startF;
    if (len <= 0) len = 1;
    const long long x = frame - startF;
    long long r;
    if (loopNums > 0) {
        // y counts from the end of the last lap and is negative while laps remain. With start 10,
        // end 40 and 2 loops it is x - 90: frame 99 gives 39, frame 100 gives 40, and frame 105
        // plays on to 45. The remainder of a negative y lies between -len and 0, which keeps the
        // result inside the loop.
        const long long y = x - (static_cast<long long>(loopNums) + 1) * len;
        r = y >= 0 ? endF + y : startF + len + y % (len + 1);
    } else {
        // Both ends belong to the loop, hence len + 1: with start 10 and len 30, frame 40 stays 40
        // and frame 41 returns to 10.
        r = startF + x % (len + 1);
    }
    // A negative loop start can push the sum beyond the int range.
    return r > 2147483647 ? 2147483647 : static_cast<int>(r);
}

int EfctCtrl2DObjUpdate(EfctCtrl2DObj* obj, float time, int loopNums, float loopStartTime, float loopEndTime,
                        int sort) {
    if (!bound(obj)) return 0;
    const int frame = GetLoopedFrame(obj, 0, time, loopNums, loopStartTime, loopEndTime);
    // A fresh binding's frame -1 has no slots yet, though a time just before
    // the start selects it.
    if (frame == obj->currentFrame && obj->currentTopFrame) return 1;
    // Slots show the nearest real frame while the result is judged on the unclamped one: with 60
    // frames, frame 75 shows 59 and returns 0.
    const int f = clamp_frame(obj, frame);
    obj->currentFrame = static_cast<s16>(f);
    fill_slots(obj, f, sort);
    return frame < obj->total_frame ? 1 : 0;
}

// The loop arguments are ignored; frame is taken as already looped.
int EfctCtrl2DObjUpdateByFrameNo(EfctCtrl2DObj* obj, int frame, int, float, float, int sort) {
    if (!bound(obj)) return 0;
    if (frame == obj->currentFrame && obj->currentTopFrame) return 1;
    obj->currentFrame = static_cast<s16>(frame);
    fill_slots(obj, clamp_frame(obj, frame), sort);
    return frame >= obj->total_frame ? 0 : 1;
}

// Gives the first of obj_num consecutive records without changing the current frame or the slots.
EfctCtrl2DFrame* EfctCtrl2DObjGetTopFrame(EfctCtrl2DObj* obj, int frame) {
    if (!bound(obj)) return nullptr;
    return frame_record(obj, clamp_frame(obj, frame), 0);
}

int EfctCtrl2DGetUVAnimData(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                            float loopEndTime, int* uv, float* diff) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    // Checked after the update because an unbound object has no slots. uv must hold four ints and
    // diff four floats.
    if (slot_ok(obj, objNo)) uv_anim_data(obj, objNo, uv, diff);
    return r;
}

int EfctCtrl2DGetUVAnimDataByFrameNo(EfctCtrl2DObj* obj, int objNo, int frame, int loopNums, float loopStartTime,
                                     float loopEndTime, int* uv, float* diff) {
    const int r = EfctCtrl2DObjUpdateByFrameNo(obj, frame, loopNums, loopStartTime, loopEndTime, 0);
    if (slot_ok(obj, objNo)) uv_anim_data(obj, objNo, uv, diff);
    return r;
}

int EfctCtrl2DGetSTAnimData(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                            float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    if (!slot_ok(obj, objNo)) return r;
    const EfctCtrl2DParts* p = obj->currentParts[objNo];
    const EfctCtrl2DFrame* fr = obj->currentPFrame[objNo];
    // Works from the part's crop rectangle on each call instead of the ST stored at binding, and
    // without the one-texel inset.
    const float W = static_cast<float>(p->tu_cropmax - p->tu_cropmin + 1);
    const float H = static_cast<float>(p->tv_cropmax - p->tv_cropmin + 1);
    const float PW = static_cast<float>(pow2_at_least(static_cast<int>(W)));
    const float PH = static_cast<float>(pow2_at_least(static_cast<int>(H)));
    const float uL = p->tex_u[1] + fr->offset_u, uR = p->tex_u[2] + fr->offset_u;
    const float vT = p->tex_v[1] + fr->offset_v, vB = p->tex_v[2] + fr->offset_v;
    // A crop of 48 texels in a 96-texel image, padded to 64, gives 0.5 * 0.75 = 0.375 per unit of
    // u.
    const float su = (W / p->tex_w) * (W / PW), sv = (H / p->tex_h) * (H / PH);
    *st = zuFVec{uL * su, vT * sv, uR * su, vB * sv};
    *crop = zuSVec{trunc16(uL * W), trunc16(vT * H), trunc16(uR * W), trunc16(vB * H)};
    const float k = EFCT_2DO_POS_SCALE;
    *diff = zuFVec{p->luPos.x * k * fr->scale.x, p->luPos.y * k * fr->scale.y,
                   (p->rdPos.x - p->luPos.x) * k * fr->scale.x, (p->rdPos.y - p->luPos.y) * k * fr->scale.y};
    return r;
}

int EfctCtrl2DGetSTAnimData2(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    if (!slot_ok(obj, objNo)) return r;
    frame_st(obj->currentPFrame[objNo], st);
    frame_crop(obj->currentPFrame[objNo], crop);
    // part_diff writes four floats starting at x, so zuFVec must keep x, y, z and w in a row.
    part_diff(obj->currentParts[objNo], obj->currentPFrame[objNo], &diff->x);
    return r;
}

int EfctCtrl2DGetSTAnimData2_1(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                               float loopEndTime, zuFVec* st, zuSVec* crop) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    if (!slot_ok(obj, objNo)) return r;
    frame_st(obj->currentPFrame[objNo], st);
    frame_crop(obj->currentPFrame[objNo], crop);
    return r;
}

int EfctCtrl2DGetSTAnimData3(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop, int u_lap_nums,
                             int v_lap_nums) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    if (!slot_ok(obj, objNo)) return r;
    tiled_st(obj->currentPFrame[objNo], st, crop, u_lap_nums, v_lap_nums);
    part_diff(obj->currentParts[objNo], obj->currentPFrame[objNo], &diff->x);
    return r;
}

int EfctCtrl2DGetSTAnimData3_1(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                               float loopEndTime, zuFVec* st, zuSVec* crop, int u_lap_nums, int v_lap_nums) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    if (!slot_ok(obj, objNo)) return r;
    tiled_st(obj->currentPFrame[objNo], st, crop, u_lap_nums, v_lap_nums);
    return r;
}

int EfctCtrl2DGetSTAnimData4(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 0);
    if (!slot_ok(obj, objNo)) return r;
    frame_st(obj->currentPFrame[objNo], st);
    return r;
}

int EfctCtrl2DGetSTAnimDatas(EfctCtrl2DObj* obj, int objNums, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop) {
    const int r = EfctCtrl2DObjUpdate(obj, time, loopNums, loopStartTime, loopEndTime, 1);
    if (!bound(obj)) return r;
    // Asking for more parts than exist leaves the rest of the arrays unwritten, so callers must
    // not read past obj_num entries.
    const int n = objNums < obj->obj_num ? objNums : obj->obj_num;
    for (int i = 0; i < n; i++) {
        frame_st(obj->currentPFrame[i], st + i);
        frame_crop(obj->currentPFrame[i], crop + i);
        part_diff(obj->currentParts[i], obj->currentPFrame[i], &diff[i].x);
    }
    return r;
}

void EfctCtrl2DGetSTAnimDataByFrame(EfctCtrl2DObj* obj, int objNo, int startFrame, int nums, zuFVec* st) {
    if (!slot_ok(obj, objNo) || !st) return;
    // With 60 frames, 4 entries from frame 58 come from 58, 59, 59 and 59. The widened sum cannot
    // overflow. Records are addressed by part number, so a sorted slot order has no effect.
    for (int i = 0; i < nums; i++)
        frame_st(frame_record(obj, clamp_frame(obj, static_cast<long long>(startFrame) + i), objNo), st + i);
}

void EfctCtrl2DGetCurrentColorAnimData(EfctCtrl2DObj* obj, int objNo, u8* color, u8 alpha) {
    if (!color) return;
    const EfctCtrl2DFrame* fr = slot_ok(obj, objNo) ? obj->currentPFrame[objNo] : nullptr;
    // Also taken by a bound object that has not been updated yet. Grey 128 comes with alpha scaled
    // from 0..255 to 0..128.
    if (!fr) {
        color[0] = color[1] = color[2] = 128;
        color[3] = static_cast<u8>(128 * alpha / 255);
        return;
    }
    color[0] = static_cast<u8>(fr->mcol.x + fr->mamb.x);
    color[1] = static_cast<u8>(fr->mcol.y + fr->mamb.y);
    color[2] = static_cast<u8>(fr->mcol.z + fr->mamb.z);
    // Transparency 1 with alpha 255 comes to about 128, the same scale as the default above.
    color[3] = static_cast<u8>(EfctFloatToInt(fr->transparency * EFCT_2DO_INV_255 * (alpha * 128.0f)));
}

void EfctCtrl2DGetCurrentColorAnimDataTag(EfctCtrl2DObj* obj, int objNo, u32* rgba, u8 alpha) {
    if (!rgba) return;
    u8 c[4];
    // Bytes 10, 20, 30 and 80 hex pack to 0x80302010, red lowest. An object without a current
    // frame yields the packed grey.
    EfctCtrl2DGetCurrentColorAnimData(obj, objNo, c, alpha);
    *rgba = c[0] | c[1] << 8 | c[2] << 16 | static_cast<u32>(c[3]) << 24;
}

void EfctCtrl2DGetCurrentEfctColorAnimData(EfctCtrl2DObj* obj, int objNo, EfctColorVector* color) {
    if (!color) return;
    const EfctCtrl2DFrame* fr = slot_ok(obj, objNo) ? obj->currentPFrame[objNo] : nullptr;
    if (!fr) {
        *color = EfctColorVector{128, 128, 128, 128};
        return;
    }
    // Sums are kept as shorts, not cut to a byte as in the u8 form. Alpha comes from transparency
    // alone, with 1 giving 128.
    color->r = static_cast<short>(fr->mcol.x + fr->mamb.x);
    color->g = static_cast<short>(fr->mcol.y + fr->mamb.y);
    color->b = static_cast<short>(fr->mcol.z + fr->mamb.z);
    color->a = static_cast<short>(EfctFloatToS16(fr->transparency * 128.0f));
}

u32 EfctCtrl2DGetObjectTexID(EfctCtrl2DObj* obj, int obj_no) {
    return slot_ok(obj, obj_no) ? obj->currentParts[obj_no]->true_tex_id : 0;
}

u32 EfctCtrl2DGetObjectTexIDs(EfctCtrl2DObj* obj, u32* texIDTable, int nums) {
    if (!bound(obj)) return 0;
    const int n = nums < obj->obj_num ? nums : obj->obj_num;
    for (int i = 0; i < n; i++) texIDTable[i] = obj->currentParts[i]->true_tex_id;
    // The result is the first slot's texture, even when nums is 0 and the table stays unwritten.
    return obj->currentParts[0]->true_tex_id;
}

int EfctCtrl2DSetFakeTex(EfctCtrl2DObj* obj, int objNo, u32 fakeTexNo) {
    // Texture 0 is refused, since 0 is what the getters return for no part.
    if (!fakeTexNo || !slot_ok(obj, objNo)) return 0;
    EfctCtrl2DParts* p = obj->currentParts[objNo];
    p->true_tex_id = fakeTexNo;
    // Returns the part's own texture from the data, not a fake one set earlier.
    return p->tex_id;
}

u32 EfctCtrl2DResetFakeTex(EfctCtrl2DObj* obj, int objNo) {
    if (!slot_ok(obj, objNo)) return 0;
    EfctCtrl2DParts* p = obj->currentParts[objNo];
    // Returns the texture that was in use; without a fake one set, that is the part's own.
    const u32 was = p->true_tex_id;
    if (!was) return 0;
    p->true_tex_id = static_cast<u32>(static_cast<int>(p->tex_id));
    return was;
}

float Efct2DAnimGetLastFrameTime(EfctCtrl2DObj* obj) { return obj ? gGetFtoT(obj->total_frame) : 0.0f; }

// Reads the raw header, so the count may be one that binding would refuse.
int Efct2DoGetObjectNum(void* buff) { return buff ? static_cast<Efct2DoHeader*>(buff)->objNums : 0; }

int Efct2DoGetFrameNum(void* buff) { return buff ? static_cast<Efct2DoHeader*>(buff)->frameNums : 0; }

char* Efct2DAnimAnimDataFileFullPassName(const char* name, char* file) {
    if (!name) name = "";
    // file needs room for 128 bytes. The name goes in twice, so names up to 53 characters fit
    // whole.
    std::snprintf(file, 128, "works/conv/menu/%s/%s.2do", name, name);
    return file;
}

char* Efct2DAnimTexDataFileFullPassName(const char* name, char* file) {
    if (!name) name = "";
    file[0] = '\0';
    // The name goes in once here, so up to 104 characters fit.
    std::snprintf(file, 128, "works/conv/dar/%s_2do.dar", name);
    return file;
}

void EfctCtrl2DSortObjNo(EfctCtrl2DFrame* frame, EfctCtrl2DParts* parts, int* objNoTable, int objNums) {
    // Keeps key within bounds; objNoTable then receives no more than 32 entries.
    if (objNums > EFCT_CTRL2D_OBJ_MAX) objNums = EFCT_CTRL2D_OBJ_MAX;
    float key[EFCT_CTRL2D_OBJ_MAX];
    int n = 0;
    // Insertion in index order before the first greater key: equal keys keep
    // index order.
    for (int i = 0; i < objNums; i++) {
        // Frame depth plus the part's own offset: sums of 5, 2 and 5 give the order 1, 0, 2.
        const float k = frame[i].trans.z + parts[i].luPos.z;
        int at = 0;
        while (at < n && !(key[at] > k)) at++;
        // Shifts from the back so that no entry is overwritten before it has moved.
        for (int j = n; j > at; j--) {
            key[j] = key[j - 1];
            objNoTable[j] = objNoTable[j - 1];
        }
        key[at] = k;
        objNoTable[at] = i;
        n++;
    }
}
