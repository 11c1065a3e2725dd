// 2D layout controls: layout data (parts and frames) bound to 2D objects,
// a frame applied to every part, drawn in one scratchpad packet; and the
// single layout control that shows one part and can animate by itself.
#pragma once
#include "src/game/g_2d.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

// Capacity of the per-part arrays in GCtrl2DObj. Part indices run from 0 to 255, so layout data
// with more parts than this does not fit into one control.
constexpr int GCTRL2D_PARTS_MAX = 256;
constexpr int GCTRL2D_HEADER_SIZE = 16;

// One part of layout data.
struct GCtrl2DParts {
    s8 is_texture;
    s8 anime_type;
    s8 is_tiled;
    s8 is_loop;
    s16 frame_num;
    s16 tex_id;
    s16 tu_repeat;
    s16 tv_repeat;
    // Fills bytes 12 to 15: the four s8 and four s16 fields before it take 4 + 8 = 12 bytes, and
    // tex_w has to start at 16.
    u8 pad[4];
    s16 tex_w, tex_h;
    s16 tu_cropmin, tu_cropmax;
    s16 tv_cropmin, tv_cropmax;
    u8 pad2[4];
    float tex_u[4];
    float tex_v[4];
    float vpos[4][4];
    zuCVec vcol[4];
};
// These asserts fix the byte layout of the data records, so resizing or reordering a field stops
// the build instead of shifting later reads. The size is the 128 bytes before vcol plus four
// colours of 4 bytes, 144 in all.
static_assert(sizeof(GCtrl2DParts) == 144);
static_assert(offsetof(GCtrl2DParts, tex_id) == 6);
static_assert(offsetof(GCtrl2DParts, tu_cropmin) == 20);
static_assert(offsetof(GCtrl2DParts, tex_u) == 32);
static_assert(offsetof(GCtrl2DParts, vpos) == 64);
static_assert(offsetof(GCtrl2DParts, vcol) == 128);

// One part's record of one frame.
struct GCtrl2DFrame {
    float trans[4];
    float rot[4];
    float scale[4];
    float offset_u;
    float offset_v;
    float transparency;
    s16 shading_type;
    s16 pad0;
    zuCVec mcol;
    // The 4 bytes of mcol and these 12 make 16, which puts mamb at 64 + 16 = 80; pad2 rounds the
    // record up to 96 in the same way.
    u8 pad1[12];
    zuCVec mamb;
    u8 pad2[12];
};
static_assert(sizeof(GCtrl2DFrame) == 96);
static_assert(offsetof(GCtrl2DFrame, offset_u) == 48);
static_assert(offsetof(GCtrl2DFrame, shading_type) == 60);
static_assert(offsetof(GCtrl2DFrame, mcol) == 64);
static_assert(offsetof(GCtrl2DFrame, mamb) == 80);

// Entry i in each of the six arrays belongs to the same part, which is why the accessors below
// take a part index i. The arrays have a fixed size, so the control is large even for a layout
// with few parts.
struct GCtrl2DObj {
    int flag;
    s16 obj_num;
    s16 total_frame;
    u8 pad[12];
    // The control stores pointers to part and frame records, not the records themselves, so the
    // memory they refer to has to stay valid for as long as the control is used.
    const GCtrl2DParts* parts[GCTRL2D_PARTS_MAX];
    const GCtrl2DFrame* pframe[GCTRL2D_PARTS_MAX];
    OBJECT2D_W* p_obj2d[GCTRL2D_PARTS_MAX];
    zuIVec p_pos[GCTRL2D_PARTS_MAX];
    s16 p_pos_w[GCTRL2D_PARTS_MAX];
    s16 p_pos_h[GCTRL2D_PARTS_MAX];
    const GCtrl2DParts* top_parts;
    const GCtrl2DFrame* top_pframe;
    const GCtrl2DFrame* next_pframe;
    const GCtrl2DFrame* prev_pframe;
};

// Holds one part, one frame and one 2D object pointer where GCtrl2DObj has arrays of 256, so its
// position and scale accessors take no part index. The number of the current part is kept in
// current_obj_no.
struct GCtrl2DSingleObj {
    s16 obj_num;
    s16 total_frame;
    s16 current_obj_no;
    s16 frame;
    float alpha;
    u8 pad[8];
    const GCtrl2DParts* parts;
    const GCtrl2DFrame* pframe;
    OBJECT2D_W* p_obj2d;
    zuIVec p_pos;
    s16 p_pos_w, p_pos_h;
    const GCtrl2DParts* top_parts;
    const GCtrl2DFrame* top_pframe;
    const GCtrl2DFrame* next_pframe;
    const GCtrl2DFrame* prev_pframe;
};

int GetObjectNum(const void* data);
int GetFrameNum(const void* data);

int GCtrl2DDataInit(GCtrl2DObj* ctrl, const void* buf);
void GCtrl2DDataQuit(GCtrl2DObj* ctrl);
void GCtrl2DSetDataFrame(GCtrl2DObj* ctrl, int frame);
void GCtrl2DSetDataFrameMenu(GCtrl2DObj* ctrl, int frame);
void GCtrl2DDrawMain(GCtrl2DObj* ctrl);
// Has the form of callback that gTaskAdd1 receives in the draw code. The pointer must be a
// GCtrl2DObj, since void* lets other types through unchecked.
int GCtrl2DDrawFunc(void* ctrl);
int GCtrl2DDraw(int level, GCtrl2DObj* ctrl);
int GCtrl2DAddDraw(int level, GCtrl2DObj* ctrl);
int GCtrl2DDelDraw(int level, GCtrl2DObj* ctrl);
// Takes the writable layout buffer and not a control, so a change made there is seen through every
// control whose record pointers lead into that buffer.
int GCtrl2DDataTextureChange(void* buff, int grid_id, int tex_id);

int GCtrl2DGetFrameNum(const GCtrl2DObj* ctrl);
int GCtrl2DGetObjectNum(const GCtrl2DObj* ctrl);
zuIVec* GCtrl2DGetObjectPos(GCtrl2DObj* ctrl, int i);
void GCtrl2DSetObjectPos(GCtrl2DObj* ctrl, int i, int x, int y);
void GCtrl2DGetObjectOffsetPos(const GCtrl2DObj* ctrl, int i, int* x, int* y);
void GCtrl2DSetObjectOffsetPos(GCtrl2DObj* ctrl, int i, int x, int y);
void GCtrl2DSetObjectOffsetPosAll(GCtrl2DObj* ctrl, int x, int y);
void GCtrl2DGetObjectTrans(const GCtrl2DObj* ctrl, int i, float* x, float* y);
void GCtrl2DGetObjectScale(const GCtrl2DObj* ctrl, int i, float* sx, float* sy);
void GCtrl2DSetObjectScale(GCtrl2DObj* ctrl, int i, float sx, float sy);
void GCtrl2DGetObjectSize(const GCtrl2DObj* ctrl, int i, float* w, float* h);
int GCtrl2DGetObjectTexID(const GCtrl2DObj* ctrl, int i);
void GCtrl2DSetObjectTexID(GCtrl2DObj* ctrl, int i, int tex);
void GCtrl2DSetDisplayFlag(GCtrl2DObj* ctrl, int on);
void GCtrl2DSetObjectDisplayFlag(GCtrl2DObj* ctrl, int i, int on);
OBJECT2D_W* GCtrl2DGetObject2DWork(const GCtrl2DObj* ctrl, int i);
void GCtrl2DSetUReverse(GCtrl2DObj* ctrl, int on);

int GCtrl2DSingleDataInit(GCtrl2DSingleObj* obj, const void* buff);
int GCtrl2DSingleInitByDarID(GCtrl2DSingleObj* obj, int darID);
void GCtrl2DSingleDataQuit(GCtrl2DSingleObj* obj);
int GCtrl2DSingleSetDataFrame(GCtrl2DSingleObj* obj, int frame);
int GCtrl2DSingleSetDataFrameWithRot(GCtrl2DSingleObj* obj, int frame);
void GCtrl2DSingleDrawMain(GCtrl2DSingleObj* obj);
int GCtrl2DSingleDrawFunc(void* obj);
int GCtrl2DSingleDraw(int level, GCtrl2DSingleObj* obj);
int GCtrl2DSingleAddDraw(int level, GCtrl2DSingleObj* obj);
int GCtrl2DSingleDelDraw(int level, GCtrl2DSingleObj* obj);
// The argument must be a GCtrl2DSingleObj and not a GCtrl2DObj: both convert to void* silently,
// but their members lie at different offsets.
int GCtrl2DSingleDrawAutoAnimeFunc(void* obj);
int GCtrl2DSingleDrawAutoAnime(int level, GCtrl2DSingleObj* obj);
int GCtrl2DSingleAddDrawAutoAnime(int level, GCtrl2DSingleObj* obj);
int GCtrl2DSingleDelDrawAutoAnime(int level, GCtrl2DSingleObj* obj);
void GCtrl2DSingleSetAlpha(GCtrl2DSingleObj* obj, float alpha);
int GCtrl2DSingleSetObjectNo(GCtrl2DSingleObj* obj, int obj_no);

int GCtrl2DSingleGetFrameNum(const GCtrl2DSingleObj* obj);
int GCtrl2DSingleGetObjectNum(const GCtrl2DSingleObj* obj);
zuIVec* GCtrl2DSingleGetObjectPos(GCtrl2DSingleObj* obj);
void GCtrl2DSingleSetObjectPos(GCtrl2DSingleObj* obj, int x, int y);
void GCtrl2DSingleGetObjectOffsetPos(const GCtrl2DSingleObj* obj, int* out_x, int* out_y);
void GCtrl2DSingleSetObjectOffsetPos(GCtrl2DSingleObj* obj, int x, int y);
void GCtrl2DSingleGetObjectTrans(const GCtrl2DSingleObj* obj, float* out_x, float* out_y);
void GCtrl2DSingleSetObjectZ(GCtrl2DSingleObj* obj, int z);
void GCtrl2DSingleGetObjectScale(const GCtrl2DSingleObj* obj, float* out_x, float* out_y);
void GCtrl2DSingleSetObjectScale(GCtrl2DSingleObj* obj, float in_x, float in_y);
void GCtrl2DSingleGetObjectSize(const GCtrl2DSingleObj* obj, float* out_w, float* out_h);
int GCtrl2DSingleGetObjectTexID(const GCtrl2DSingleObj* obj);
void GCtrl2DSingleSetObjectTexID(GCtrl2DSingleObj* obj, int tex_no);
void GCtrl2DSingleSetDisplayFlag(GCtrl2DSingleObj* obj, int on_off);
void GCtrl2DSingleSetObjectDisplayFlag(GCtrl2DSingleObj* obj, int obj_no, int on_off);
OBJECT2D_W* GCtrl2DSingleGetObject2DWork(const GCtrl2DSingleObj* obj);
