// 2D animation objects of the effects: a handle over one .2do block (cut-out
// parts placed, cropped, scaled and tinted per frame) that selects the frame
// for a time with looping and answers, per part, texture coordinates, GS
// region-repeat values, quad offsets, colour, texture and depth order.
//
// Binding rewrites the computed fields of the shared block in place, so every
// object bound to the same data sees the same records (fake textures too).
// A block is bound only when its counts fit the slot tables (1 to 32 parts,
// at least one frame), it is on a 16-byte boundary and, when its size is
// known, its records lie inside it; an unbound object answers defaults.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctDataList;
struct EfctColorVector;

constexpr int EFCT_CTRL2D_OBJ_MAX = 32;
constexpr int EFCT_2DO_HEADER_SIZE = 16;

struct Efct2DoHeader {
    s16 objNums;
    s16 frameNums;
    s16 isTexture;
    s16 pad;
};
static_assert(sizeof(Efct2DoHeader) == 8);

struct EfctCtrl2DParts {
    s8 is_texture, is_ctrl, is_tiled, is_loop;
    s16 frame_num;
    s16 tex_id;
    s16 tu_repeat, tv_repeat;
    s16 gs_tex_w, gs_tex_h;     // set at binding
    s16 tex_w, tex_h;
    s16 tu_cropmin, tu_cropmax, tv_cropmin, tv_cropmax;
    u32 true_tex_id;            // set at binding; a fake texture replaces it
    float tex_u[4];             // [1] left, [2] right
    float tex_v[4];             // [1] top, [2] bottom
    zuFVec diff;                // set at binding: quad offsets x 0.1
    zuFVec luPos;               // z: the part's depth offset
    zuFVec rdPos;
    zuFVec stDiff;
    zuCVec vcol[4];
};
static_assert(sizeof(EfctCtrl2DParts) == 144);

struct EfctCtrl2DFrame {
    zuFVec trans;               // z: depth
    zuFVec uvVec;               // set at binding: crop in texels
    zuFVec scale;               // z, w set at binding to x, y
    float offset_u, offset_v;
    float transparency;
    s16 shading_type;
    s16 pad0;
    zuCVec mcol;
    s16 umask, vmask;           // set at binding
    float s1, t1;               // set at binding
    zuCVec mamb;
    s16 ufix, vfix;             // set at binding
    float s2, t2;               // set at binding
};
static_assert(sizeof(EfctCtrl2DFrame) == 96);

struct EfctCtrl2DObj {
    s16 obj_num, total_frame;
    s16 tex_w, tex_h, gs_tex_w, gs_tex_h;
    s16 currentFrame;           // -1 after binding
    EfctCtrl2DParts* currentParts[EFCT_CTRL2D_OBJ_MAX];
    EfctCtrl2DFrame* currentPFrame[EFCT_CTRL2D_OBJ_MAX];
    EfctCtrl2DFrame* currentTopFrame;
    EfctCtrl2DParts* top_parts;
    EfctCtrl2DFrame* top_pframe;
    EfctCtrl2DFrame* next_pframe;
    EfctCtrl2DFrame* prev_pframe;
    void* st;
    void* clampRegion;
    char name[128];
    void* tex;
    void* anim;
    EfctDataList* list;
};

// Creation and binding. The Create forms allocate the handle; the name forms
// take references through the control work's texture and animation lists.
EfctCtrl2DObj* EfctCtrl2DObjCreate(const char* animDataName);
void EfctCtrl2DObjInit(EfctCtrl2DObj* obj, const char* animDataName);
EfctCtrl2DObj* EfctCtrl2DObjCreateDirect(int animDataDarID);
int EfctCtrl2DObjInitDirect(EfctCtrl2DObj* obj, int animDataDarID);
// For a trusted block in memory: only its counts are checked.
EfctCtrl2DObj* EfctCtrl2DObjCreateOnMemData(void* animData);
int EfctCtrl2DObjInitOnMemData(EfctCtrl2DObj* obj, void* animData);
// 1 when bound, 0 for a null or refused block (the object then answers
// defaults).
int EfctCtrl2DDataInit(EfctCtrl2DObj* obj, void* buff);
// Releases the references taken by name; the handle stays.
void EfctCtral2DObjClear(EfctCtrl2DObj* obj);
// Destroy pairs with Create, DestroyDirect with the Direct and memory forms;
// both accept null and return the pointer passed.
EfctCtrl2DObj* EfctCtrl2DObjDestroy(EfctCtrl2DObj* obj);
EfctCtrl2DObj* EfctCtrl2DObjDestroyDirect(EfctCtrl2DObj* obj);
// Rebinds the object when its listed data was reloaded.
void EfctCtrl2DCheckRefresh(EfctCtrl2DObj* obj);

// Playback: frames at 60 a second; the loop arguments are loopNums (0 none,
// negative endless), loopStartTime and loopEndTime (negative: the last frame).
// The looped frame depends on the time only through its frame number here.
int Efct2DAnimFrameOfTime(float time);
int GetLoopedFrame(EfctCtrl2DObj* obj, int obj_no, float time, int loopNums, float loopStartTime,
                   float loopEndTime);
// 1 while the frame is inside the animation, 0 at or past its end.
int EfctCtrl2DObjUpdate(EfctCtrl2DObj* obj, float time, int loopNums, float loopStartTime, float loopEndTime,
                        int sort);
int EfctCtrl2DObjUpdateByFrameNo(EfctCtrl2DObj* obj, int frame, int loopNums, float loopStartTime,
                                 float loopEndTime, int sort);
EfctCtrl2DFrame* EfctCtrl2DObjGetTopFrame(EfctCtrl2DObj* obj, int frame);

// Queries of part objNo at a time; each runs the update first and returns its
// result, writing nothing for objNo out of range.
int EfctCtrl2DGetUVAnimData(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                            float loopEndTime, int* uv, float* diff);
int EfctCtrl2DGetUVAnimDataByFrameNo(EfctCtrl2DObj* obj, int objNo, int frame, int loopNums, float loopStartTime,
                                     float loopEndTime, int* uv, float* diff);
int EfctCtrl2DGetSTAnimData(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                            float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop);
int EfctCtrl2DGetSTAnimData2(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop);
int EfctCtrl2DGetSTAnimData2_1(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                               float loopEndTime, zuFVec* st, zuSVec* crop);
int EfctCtrl2DGetSTAnimData3(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop, int u_lap_nums,
                             int v_lap_nums);
int EfctCtrl2DGetSTAnimData3_1(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                               float loopEndTime, zuFVec* st, zuSVec* crop, int u_lap_nums, int v_lap_nums);
int EfctCtrl2DGetSTAnimData4(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st);
// Slots 0 to objNums - 1 in depth order.
int EfctCtrl2DGetSTAnimDatas(EfctCtrl2DObj* obj, int objNums, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop);
// st[i] of part objNo in frame startFrame + i (frames clamped), no update.
void EfctCtrl2DGetSTAnimDataByFrame(EfctCtrl2DObj* obj, int objNo, int startFrame, int nums, zuFVec* st);

// Colour of part objNo in the current frame; out of range: grey 128.
void EfctCtrl2DGetCurrentColorAnimData(EfctCtrl2DObj* obj, int objNo, u8* color, u8 alpha);
void EfctCtrl2DGetCurrentColorAnimDataTag(EfctCtrl2DObj* obj, int objNo, u32* rgba, u8 alpha);
void EfctCtrl2DGetCurrentEfctColorAnimData(EfctCtrl2DObj* obj, int objNo, EfctColorVector* color);

// Textures.
u32 EfctCtrl2DGetObjectTexID(EfctCtrl2DObj* obj, int obj_no);
u32 EfctCtrl2DGetObjectTexIDs(EfctCtrl2DObj* obj, u32* texIDTable, int nums);
int EfctCtrl2DSetFakeTex(EfctCtrl2DObj* obj, int objNo, u32 fakeTexNo);
u32 EfctCtrl2DResetFakeTex(EfctCtrl2DObj* obj, int objNo);

// Other.
float Efct2DAnimGetLastFrameTime(EfctCtrl2DObj* obj);
int Efct2DoGetObjectNum(void* buff);
int Efct2DoGetFrameNum(void* buff);
// The binding's frame pass for frame record fr of part p: ST one texel
// inside the crop, region-repeat masks and fixed bits, the crop in texels,
// the scale copied into z and w.
void Efct2DAnimCulcFrameSTandFrameCrop(const EfctCtrl2DParts* p, EfctCtrl2DFrame* fr);
// Bytes a block of these counts takes (0 for counts that cannot be bound).
u32 Efct2DoDataSize(int objNums, int frameNums);
// "works/conv/menu/NAME/NAME.2do" (at most 128 bytes, cut short beyond).
char* Efct2DAnimAnimDataFileFullPassName(const char* name, char* file);
// "works/conv/dar/NAME_2do.dar" (at most 128 bytes).
char* Efct2DAnimTexDataFileFullPassName(const char* name, char* file);
// The part numbers of the frame from the smallest depth to the largest; equal
// depths keep index order.
void EfctCtrl2DSortObjNo(EfctCtrl2DFrame* frame, EfctCtrl2DParts* parts, int* objNoTable, int objNums);
