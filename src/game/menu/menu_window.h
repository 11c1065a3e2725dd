// Menu window framework: window records and their parts, the global window
// list, creation, freeing and ordering, and the open, close and slide steps.
// Records live in the engine heap and hold host pointers: they are never
// stored or read from files.
#pragma once
#include "src/game/g_2d.h"
#include "src/game/g_ctrl2d.h"
#include "zu/zu_types.h"

// Role of a window, held in win_func. It also tells which of a parent's lists the window is in:
// NORMAL is in the child list, the others are in the cursor list. A new kind is treated as a
// cursor window by the freeing code unless that test is extended.
enum {
    WINDOW_FUNC_NORMAL = 0,
    WINDOW_FUNC_CURSOR = 1,
    // Parent of texture cursors. Its win_type and tex_type hold texture ids and must not be
    // compared with the WINDOW_TYPE values.
    WINDOW_FUNC_DUMMY = 2,
    // Assigned after the window has been created as WINDOW_FUNC_CURSOR, so both values have to
    // lead to the same parent list.
    WINDOW_FUNC_TEXTURE_CURSOR = 3,
    WINDOW_FUNC_WINDOW_CURSOR = 4,
};

// Form of a window, held in win_type. Numbering starts at 1, so a freshly cleared record matches
// none of them.
enum {
    WINDOW_TYPE_NORMAL = 1,
    WINDOW_TYPE_TILE = 2,
    WINDOW_TYPE_FRAME = 3,
    WINDOW_TYPE_FRAME_TILE = 4,
    // Set together with a layout object in ctrl2d_window. Freeing a window releases that object
    // only when it finds this value and a non-null pointer.
    WINDOW_TYPE_CTRL2D = 5,
    // Given to texture cursors, whose tex_type is then the texture id taken from their parent.
    WINDOW_TYPE_TEXTURE = 6,
};

// Number of layout kinds of the layout table.
constexpr int WINDOW_TEX_MAX = 112;

// Declared ahead because the part records point back to the window that owns them, while the
// window record comes after them.
struct _MenuWindowData;

// A cursor cell of a window, kept in the list that runs from the owner's cursor_data_top to
// cursor_data. It is a lighter alternative to a cursor window, with no contents or sub-windows of
// its own.
typedef struct _MenuWindowDataCur {
    // Set to 1 when the record is handed out; the other fields start at zero.
    u8 be;
    s16 tex_type;
    float x, y;
    float w, h;
    u8 pos_type;
    float rx, ry;
    s16 r, g, b, a;
    s16 a_bk;
    // Cell of the owner's cursor grid that this record stands for.
    s8 cursor_y_no, cursor_x_no;
    s8 cursor_lock;
    s8 current_cursor;
    // Named differently from the links of the other records, so the shared unlink code goes
    // through a separate accessor for this type.
    _MenuWindowDataCur* prev_data;
    _MenuWindowDataCur* next_data;
    // CurDataFree0 finds the list to repair through this pointer, so it has to be set once the
    // record is linked.
    _MenuWindowData* root_window;
} MenuWindowDataCur;

// A picture in a window, kept in the list from tex_window_top to tex_window. The same record
// serves plain textures, scroll bars and faces, and disp_type tells which.
typedef struct _MenuWindowDataTex {
    u8 be;
    // Takes the WINTEX_ values. A cleared record therefore reads as WINTEX_1.
    s8 disp_type;
    // Takes the WINTEX_FADE_ values; zero means no faded edge.
    s8 fade_type;
    s8 base_type;
    OBJECT2D_TEXINFO tex_type;
    s8 prio;
    u8 pos_type;
    float rx, ry;
    float dw, dh;
    s16 u, v, w, h;
    s16 r, g, b, a;
    s16 a_bk;
    float x, y;
    s32 chara_id, face_id, face_size_type;
    s32 tex_id;
    // Owner of the picture. TexMenuWindowFree0 dereferences it without a test.
    _MenuWindowData* root_window;
    _MenuWindowDataTex* prev_window;
    _MenuWindowDataTex* next_window;
} MenuWindowDataTex;

// A text in a window, kept in the list from str_window_top to str_window. It can hold a string, a
// message number or a figure, so only some of its fields matter for a given record.
typedef struct _MenuWindowDataStr {
    u8 be;
    s32 font_type;
    u8 pos_type;
    s16 rx, ry;
    s8 shadow;
    s8 right;
    s16 r, g, b, a;
    s16 a_bk;
    s8 kaigyou;
    s16 x, y;
    float scale_x, scale_y;
    s16 msg_type, msg_id;
    // Freeing the record does not free this string. Its storage has to be managed by whoever
    // provided it.
    char* str;
    s8 figure;
    s32 number;
    s16 special_type, special_type_sub;
    // Owner of the text; StrMenuWindowFree0 needs it to update the right head and tail.
    _MenuWindowData* root_window;
    _MenuWindowDataStr* prev_window;
    _MenuWindowDataStr* next_window;
} MenuWindowDataStr;

// The window itself. It owns the four kinds of list below (cursor cells, pictures, texts and
// sub-windows) and, for layout windows, the layout object. Since a window has a single pair of
// links, it can be in only one window list at a time.
typedef struct _MenuWindowData {
    u8 be;
    // A creator sets this to 1 and leaves disp_on at 0.
    u8 flag;
    u8 disp_on;
    u8 no;
    // Read when the window is freed or swapped to find the list that holds it, so changing it from
    // a cursor kind to NORMAL would make the code update the wrong head and tail.
    u8 win_func;
    // A WINDOW_TYPE value, except in a WINDOW_FUNC_DUMMY window, where it is a texture id.
    s32 win_type;
    // Depends on win_type: the layout kind for a layout window, and a texture id for texture
    // cursors and their base.
    s32 tex_type;
    // Creators do not fill these in; they are zero until something else writes them. The starting
    // position goes into rx and ry.
    float x, y;
    float w, h;
    // Creators place it 64 below the depth buffer's maximum, but MenuWindowCreateFull leaves 0 and
    // expects its caller to choose.
    s16 z;
    // 0 for a plain window, 1 for one built from layout data.
    u8 pos_type;
    float rx, ry;
    // Half of end size minus start size. A window growing from height 20 to 100 gets ay = 40; a
    // layout window gets 0.
    float ax, ay;
    float cx, cy;
    // Start and end are the two rectangles of the opening movement. Creators without "Full" make
    // them equal.
    float x_start, y_start;
    float x_end, y_end;
    float w_start, h_start;
    float w_end, h_end;
    // Begins equal to the start position, not the end position.
    float x_target, y_target;
    // 32 unless a "Full" creator is given other values. Layout windows use 32 for the size speeds
    // in either case.
    float x_speed, y_speed;
    float w_speed, h_speed;
    s16 r, g, b, a;
    // Starts as a copy of a, both 128.
    s16 a_bk;
    // Takes the WINCUR_ values; clearing the grid sets it to 0, which is WINCUR_OFF.
    s8 cursor_on;
    s8 cursor_lock;
    s8 cursor_y, cursor_y_num;
    s16 cursor_y_max;
    s8 cursor_x, cursor_x_num;
    s16 cursor_x_max;
    // Cell of the parent's grid that a cursor window stands for. Child windows have 0 in both.
    s8 cursor_y_no, cursor_x_no;
    s8 key_trg;
    s8 current_cursor;
    s8 active_flag;
    s16 menu_x_base, menu_y_base;
    // The _top member of each pair is the head and the other is the tail. They must be changed
    // together, and both are null when the list is empty.
    MenuWindowDataCur* cursor_data_top;
    MenuWindowDataCur* cursor_data;
    MenuWindowDataTex* tex_window_top;
    MenuWindowDataTex* tex_window;
    MenuWindowDataStr* str_window_top;
    MenuWindowDataStr* str_window;
    // Sub-windows that act as cursors. Their place in this list is also their stacking order, the
    // last being uppermost.
    _MenuWindowData* cursor_window_top;
    _MenuWindowData* cursor_window;
    // Set when a cursor window is raised, and reset to null when that window is freed. It borrows
    // a member of the list above and owns nothing.
    _MenuWindowData* cursor_window_now;
    // Sub-windows of kind WINDOW_FUNC_NORMAL. They are freed with this window.
    _MenuWindowData* child_window_top;
    _MenuWindowData* child_window;
    // The parent, or null for a window in the global list. MenuWindowWindowUpperCheck and
    // MenuWindowWindowChange refuse two windows whose parents differ.
    _MenuWindowData* root_window;
    // Neighbours in whichever list holds the window.
    _MenuWindowData* prev_window;
    _MenuWindowData* next_window;
    // Allocated by the layout creators and owned by the window. It is null in plain windows, and
    // code that releases it relies on that.
    GCtrl2DObj* ctrl2d_window;
    // From here to anime_flag the fields follow the layout object's animation. The layout creators
    // set them; in plain windows they stay zero.
    s16 obj_no;
    s16 frame_loop_flag;
    s32 frame_counter;
    // Taken from the layout object at creation, also when the kind had no usable data and the
    // object is just cleared memory.
    s32 frame_num;
    float frame_timer;
    s8 anime_flag;
    s32 int_timer;
    s16 timer;
    s32 se_cursor, se_ok, se_cancel, se_error;
} MenuWindowData;

// One entry of a command or list menu.
struct MenuItemWork {
    s8 flag;       // 1 selectable, 0 shown grey or refused
    s16 msg_data;  // message kind of the entry's text
    s16 msg_id;
    s16 id;        // the command, item or quest the entry stands for
    s32 work;      // free for the owner
};

// Menu system.
void MenuWindowSystemInit();
// Separate from MenuWindowSystemInit, which does not call it.
void MenuWindowSystemSet();
// Also attached as a reset function by MenuWindowSystemInit, so it can run without a direct call
// from the menu code.
void MenuWindowSystemQuit();
// Resets the menu back pointer only. Use MenuWindowFreeAll to get rid of windows.
void MenuWindowSystemClear();

int MenuWindowGetTimer();
float MenuWindowGetCursorTimer();
void MenuWindowSetCursorTimer(float time);
// First window of the global list, which is the lowest one.
MenuWindowData* MenuWindowGetWindowTop();
// Last window of the global list: the newest, unless another has been raised or swapped since.
MenuWindowData* MenuWindowGetWindowNow();
// A plain store. Setting the head without a matching tail breaks the next creation, which follows
// the tail whenever the head is set.
void MenuWindowSetWindowTop(MenuWindowData* wd);
void MenuWindowSetWindowNow(MenuWindowData* wd);
MenuWindowData* MenuWindowGetMenuBack();
// Stores the pointer without linking the window or taking ownership of it.
void MenuWindowSetMenuBack(MenuWindowData* buff);
// 1 while a menu back window is set, otherwise 0.
int MenuWindowCheckMainMenu();

// Constant texture tables.
const u_int* MenuWindowGetCtrl2DTbl();
const int* MenuWindowGetFrameTbl(int tex_type);
int MenuWindowCursorGetTexID(int tex_type);
OBJECT2D_TEXINFO* MenuWindowGetTbl(int tex_type);
OBJECT2D_TEXINFO* MenuWindowCursorGetTbl(int tex_type);
int MenuWindowGetTitleTex();
int MenuWindowGetHelpTex();
int MenuWindowGetPcchaTex();
int MenuWindowGetNatalyNo();
void MenuWindowSetNatalyNo(int no);

// Record storage: uncleared apart from `be`.
MenuWindowData* MenuWindowDataBufferGet();
// The definitions clear the whole record before setting be, so fields a caller does not name read
// as zero. The record is not linked to any window yet.
MenuWindowDataTex* MenuWindowDataTexBufferGet();
MenuWindowDataStr* MenuWindowDataStrBufferGet();
MenuWindowDataCur* MenuWindowDataCurBufferGet();
// These four ignore null and release the record alone: no unlinking and no freeing of contents.
// MenuWindowFree and the Free0 functions do the whole job.
void MenuWindowDataBufferFree(MenuWindowData* wd);
void MenuWindowDataTexBufferFree(MenuWindowDataTex* wdt);
void MenuWindowDataStrBufferFree(MenuWindowDataStr* wds);
void MenuWindowDataCurBufferFree(MenuWindowDataCur* wdc);

// Creation.
MenuWindowData* MenuWindowCreate(int win_type, int tex_type, s16 x, s16 y, s16 w, s16 h);
// In the "Full" creators the e values describe where the window ends up and the s values where it
// starts. This one leaves depth and drawing offsets at zero, while MenuWindowCreate sets the depth
// afterwards.
MenuWindowData* MenuWindowCreateFull(int win_type, int tex_type, s16 ex, s16 ey, s16 ew, s16 eh, s16 sx, s16 sy, s16 sw,
                                     s16 sh, float spdx, float spdy, float spdw, float spdh);
// Kind 0 is accepted and gives a plain window of size 0 x 0 at 0, 0.
MenuWindowData* MenuWindowCreateCtrl2D(int tex_type);
MenuWindowData* MenuWindowCreateCtrl2DFull(int tex_type, float spdx, float spdy);
// Creates the parent that the texture cursor creators expect, because they take their texture from
// its win_type.
MenuWindowData* MenuWindowCreateTextureCursorBase(int tex_id, int tex_cursor_id, s16 x, s16 y);
MenuWindowData* MenuWindowCreateTextureCursorBaseFull(int tex_id, int tex_cursor_id, s16 ex, s16 ey, s16 sx, s16 sy,
                                                      float spdx, float spdy);
// rwd must be a live window; the result is appended to its cursor list and freed with it. cursor_x
// and cursor_y are the cell it stands for.
MenuWindowData* MenuWindowCreateCursorWindow(MenuWindowData* rwd, int win_type, int tex_type, s8 cursor_x, s8 cursor_y,
                                             s16 x, s16 y, s16 w, s16 h);
MenuWindowData* MenuWindowCreateCursorWindowFull(MenuWindowData* rwd, int win_type, int tex_type, s8 cursor_x, s8 cursor_y,
                                                 s16 ex, s16 ey, s16 ew, s16 eh, s16 sx, s16 sy, s16 sw, s16 sh, float spdx,
                                                 float spdy, float spdw, float spdh);
// Returns null for kind 0, unlike the other two layout creators that have a short form.
MenuWindowData* MenuWindowCreateCursorWindowCtrl2D(MenuWindowData* rwd, int tex_type, s8 cursor_x, s8 cursor_y, s16 x, s16 y);
MenuWindowData* MenuWindowCreateCursorWindowCtrl2DFull(MenuWindowData* rwd, int tex_type, s8 cursor_x, s8 cursor_y, s16 ex,
                                                       s16 ey, s16 sx, s16 sy, float spdx, float spdy);
// Leaves the size at 0 x 0. The "Full" form measures the texture instead and falls back to 0 x 0
// when it cannot be found.
MenuWindowData* MenuWindowCreateTextureCursor(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, s16 x, s16 y);
MenuWindowData* MenuWindowCreateTextureCursorFull(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, s16 ex, s16 ey, s16 sx, s16 sy,
                                                  float spdx, float spdy, float spdw, float spdh);
// A frame window in the parent's cursor list. Its tex_type is copied from the parent's win_type.
MenuWindowData* MenuWindowCreateWindowCursor(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, s16 x, s16 y, s16 w, s16 h);
// The child is appended to rwd's child list and freed with it, so a pointer kept elsewhere goes
// stale at that moment.
MenuWindowData* MenuWindowCreateChild(MenuWindowData* rwd, int win_type, int tex_type, s16 x, s16 y, s16 w, s16 h);
MenuWindowData* MenuWindowCreateChildFull(MenuWindowData* rwd, int win_type, int tex_type, s16 ex, s16 ey, s16 ew, s16 eh,
                                          s16 sx, s16 sy, s16 sw, s16 sh, float spdx, float spdy, float spdw, float spdh);
// Kind 0 gives an empty plain child at x, y.
MenuWindowData* MenuWindowCreateChildCtrl2D(MenuWindowData* rwd, int tex_type, s16 x, s16 y);
MenuWindowData* MenuWindowCreateChildCtrl2DFull(MenuWindowData* rwd, int tex_type, s16 ex, s16 ey, s16 sx, s16 sy, float spdx,
                                                float spdy);

// Freeing (null is ignored).
void MenuWindowFree(MenuWindowData* wd);
// Frees the given window and those after it in its list, without updating the list's head and
// tail. Calling it on a list still in use needs those fixed by the caller.
void MenuWindowFreeNextAll(MenuWindowData* wd);
// Empties the global list, and with it the children and cursor windows below it. Pointers held by
// callers are not reset.
void MenuWindowFreeAll();
// This and the next five functions keep wd itself and drop contents. This one drops cursor cells,
// pictures, texts and sub-windows; the "Parts" form spares the sub-windows.
void MenuWindowChildFree(MenuWindowData* wd);
void MenuWindowChildPartsFree(MenuWindowData* wd);
// Drops the cursor cells as well as the texts, so both have to be set up again afterwards.
void MenuWindowChildStrFree(MenuWindowData* wd);
void MenuWindowChildTexFree(MenuWindowData* wd);
// Drops both child windows and cursor windows.
void MenuWindowChildWindowFree(MenuWindowData* wd);
void MenuWindowCursorFree(MenuWindowData* wd);
// The functions ending in 0 remove one record and repair its owner's list. Those without it,
// further down, release the record and its successors and leave the owner's pointers for the
// caller to clear.
void TexMenuWindowFree0(MenuWindowDataTex* wdt);
void StrMenuWindowFree0(MenuWindowDataStr* wds);
void CurDataFree0(MenuWindowDataCur* wdc);
void TexMenuWindowFree(MenuWindowDataTex* wdt);
void StrMenuWindowFree(MenuWindowDataStr* wds);
void CurDataFree(MenuWindowDataCur* wdc);

// Ordering.
void MenuWindowWindowUp(MenuWindowData* wd);
// Moves a window to the end of its parent's cursor list and makes it the current one there. A
// window without a parent is ignored.
void MenuWindowCursorWindowUp(MenuWindowData* wd);
// Returns whichever of the two comes later in their list, or null if either is null or their
// parents differ. Both should belong to the same list.
MenuWindowData* MenuWindowWindowUpperCheck(MenuWindowData* wd0, MenuWindowData* wd1);
// Does nothing when the two are the same window or are not both in one list.
void MenuWindowWindowChange(MenuWindowData* wd0, MenuWindowData* wd1);

// Opening, closing and movement: 1 when the window and its sub-windows have
// arrived (null: 1).
int MenuWindowOpen(MenuWindowData* wd);
int MenuWindowOpenSub(MenuWindowData* wd);
int MenuWindowClose(MenuWindowData* wd);
int MenuWindowCloseSub(MenuWindowData* wd);
int MenuWindowMoveOpen(MenuWindowData* wd);
int MenuWindowMoveOpenSub(MenuWindowData* wd);
int MenuWindowMoveClose(MenuWindowData* wd);
int MenuWindowMoveCloseSub(MenuWindowData* wd, int endflag);
int MenuWindowMoveTarget(MenuWindowData* wd);
int MenuWindowMoveTargetSub(MenuWindowData* wd);
int MenuWindowOpenQuickly(MenuWindowData* wd);
int MenuWindowOpenSubQuickly(MenuWindowData* wd);
int MenuWindowCloseQuickly(MenuWindowData* wd);
int MenuWindowCloseSubQuickly(MenuWindowData* wd);
int MenuWindowMoveOpenQuickly(MenuWindowData* wd);
int MenuWindowMoveOpenSubQuickly(MenuWindowData* wd);
int MenuWindowMoveCloseQuickly(MenuWindowData* wd);
int MenuWindowMoveCloseSubQuickly(MenuWindowData* wd);
int MenuWindowMoveOpenAll();
int MenuWindowMoveCloseAll();
void MenuWindowFullOpen();
void MenuWindowFullClose();
void MenuWindowSetAlphaAll(MenuWindowData* wd, int alpha);

// Layout look-ups: an object number out of range leaves the outputs as they
// are.
void MenuWindowGetPosClean();
void MenuWindowGetPosInit(int tex_type);
void MenuWindowGetPosInit2(int tex_type);
void MenuWindowGetPos(int grid_id, float* x, float* y);
void MenuWindowGetPos2(int grid_id, float* x, float* y);
void MenuWindowGetSize(int grid_id, float* w, float* h);
void MenuWindowGetSize2(int grid_id, float* w, float* h);
void MenuWindowGetPosQuit();
void MenuWindowGetPosQuit2();
// Works on an existing layout object, such as a window's ctrl2d_window, where the next function
// takes a layout kind instead.
void MenuWindowGetPosCtrl2DDirect(GCtrl2DObj* ctrl2d_window, int grid_id, float* x, float* y);
void MenuWindowGetPosCtrl2D(int tex_type, int grid_id, float* x, float* y);
void MenuWindowGetSizeCtrl2D(int tex_type, int grid_id, float* w, float* h);
// Layout data of a kind, or null when the kind is outside the table, has no
// entry, or its entry is too short to hold a part.
const void* MenuWindowCtrl2DData(int tex_type);

// Cursor input: one step per frame on the active window; 0 running, the
// chosen cell index + 1, or -1 when cancelled.
int MenuWindowSub(MenuWindowData* wd);
int MenuWindowSubScroll(MenuWindowData* wd);
int MenuWindowSubScroll2(MenuWindowData* wd);
int MenuWindowSubGetChangeFlag();
void MenuWindowSetCurrentCursor(MenuWindowData* wd);
void SetNextCursorYNo(MenuWindowData* wd);
void SetPrevCursorYNo(MenuWindowData* wd);
void SetNextCursorXNo(MenuWindowData* wd);
void SetPrevCursorXNo(MenuWindowData* wd);

// Sound effects.
void MenuWindowSetSE(MenuWindowData* wd, int type);
void MenuWindowSECallCursor(MenuWindowData* wd);
void MenuWindowSECallOK(MenuWindowData* wd);
void MenuWindowSECallCancel(MenuWindowData* wd);
void MenuWindowSECallError(MenuWindowData* wd);
void MenuWindowSECallOK_Direct(int no);
void MenuWindowSECallCancel_Direct(int no);
void MenuWindowSECallRegi();
void MenuWindowSECalllr();
void MenuWindowSETypeSet(int se_type);
void MenuWindowSETypeUp();
void MenuWindowSETypeDown();
void MenuWindowCursorSECall();
void MenuWindowSetSEOK();
void MenuWindowSetSEOK0();
void MenuWindowSetSECancel();
void MenuWindowSetSEError();
void MenuWindowSetSEOK1();
void MenuWindowSetSEInn();
void MenuWindowSetSERegi();
void MenuWindowSetSECursorPre(MenuWindowData* wd);
void MenuWindowSetSECursor(MenuWindowData* wd);
void MenuWindowSetSEWarCursor(MenuWindowData* wd);
void MenuWindowSetSEOldBook(MenuWindowData* wd);
void MenuWindowCursorFlash(MenuWindowData* wd);

// Window drawing: the draw task (2D group, level 4) and the primitives other
// screens call.
int MenuWindowDispMain(void* data);
// Takes a single window, while the task function above is given only the task's data pointer.
void MenuWindowDispSub(MenuWindowData* wd);
// Off by default: called with each plate or frame window drawn open (its
// place and size, and how many texts, pictures and windows it holds).
typedef void (*MenuWindowDispObserver)(int x, int y, int w, int h, int texts, int pictures, int windows);
void MenuWindowSetDispObserver(MenuWindowDispObserver observer);
void MenuWindowGetRealPos(MenuWindowData* wd, float* x, float* y);
int MenuWindowSystemGetCursorRGB();
int MenuWindowSystemGetCursorA();
void MenuWindowDispFrame(int tex_type, int tile, short x, short y, short z, short w, short h, const zuCVec* color);
void MenuWindowDispFrame2(int tex_type, int tile, short x, short y, short z, short w, short h, const zuCVec* color,
                          int is_disp_small_frame);
void MenuWindowDispPlate(int tex_type, int tile, short x, short y, short z, short w, short h, const zuCVec* color);
void MenuWindowDispCursor(int tex_type, short x, short y, short z, short w, short h, const zuCVec* color);
void MenuWindowDispSubCursor(MenuWindowDataCur* wdc);
void MenuWindowDispSubTexCursor(MenuWindowDataCur* wdc);
void MenuWindowDispTitleBar(short x, short y);
void MenuWindowGetTitlePosition(float* x, float* y);

// ---- drawing of window parts ----

// Texture part kinds (`disp_type`) and edge fades (`fade_type`).
enum {
    // The values start at 0, so a cleared picture record already has a valid kind.
    WINTEX_1 = 0,
    WINTEX_2 = 1,
    WINTEX_SCROLL_BAR = 2,
    WINTEX_FACE = 3,
    WINTEX_FACE_SLG = 4,
    WINTEX_FACE_SLG2 = 5,
    WINTEX_FACE_SLG_FADE = 6,
};
enum {
    // Zero is "no fade" so that a cleared record is drawn without one.
    WINTEX_FADE_NONE = 0,
    WINTEX_FADE_RIGHT = 1,
    WINTEX_FADE_DOWN = 2,
    WINTEX_FADE_LEFT = 3,
    WINTEX_FADE_UP = 4,
};

// Used below only through pointers, so a declaration is enough and the headers that define them
// need not be included.
struct GMessageData;
struct GFontWork;

void MenuWindowDispTexture(int tex_id, short x, short y, short z, short u, short v, short w, short h, const zuCVec* color);
void MenuWindowDispTexture2(int tex_id, short x, short y, short z, short dw, short dh, short u, short v, int w, int h,
                            const zuCVec* color);
void MenuWindowDispTexture3(int tex_id, short x, short y, short z, short u, short v, short w, short h, const zuCVec* color,
                            const u_char* a);
void MenuWindowDispTexSub(MenuWindowDataTex* wdt);
void MenuWindowDispTexSub2(MenuWindowDataTex* wdt);
void MenuWindowDispTexSub3(MenuWindowDataTex* wdt);
void MenuWindowDispScrollBarSub(MenuWindowDataTex* wdt);
void MenuWindowDispFaceSub(MenuWindowDataTex* wdt);
void MenuWindowDispFaceSlgSub(MenuWindowDataTex* wdt);
void MenuWindowDispStrSub(MenuWindowDataStr* wds);
// Nothing is drawn for a page size or item count that gives no whole page.
void MenuWindowDispScrollBar(int x, int y, int z, int wsize, int item_base, int item_max, int page_size, const zuCVec* color);
void MenuWindowDispFaceSlg(int chara_id, short face_id, short fade, short x, short y, const zuCVec* color, float dw, float dh);
void MenuWindowDispFaceSlgR(int chara_id, short face_id, short fade, short x, short y, const zuCVec* color, float dw, float dh);
void MenuWindowDispFaceSlg2(int chara_id, short face_id, short face_size_type, short x, short y, const zuCVec* color);
void MenuWindowDispFaceSlgFade(int chara_id, int face_id, short face_size_type, short fade, short x, short y,
                               const zuCVec* color);
void MenuWindowDispFace(int chara_id, short face_size_type, short fade, short x, short y, const zuCVec* color);
// Texts into the open text packet (MFontPrintCodeStart .. MFontPrintCodeEnd).
// Formatted texts are cut at 1,023 characters.
void MenuWindowDispMessage(int font_type, short x, short y, char shadow, const zuCVec* color, const char* msg, ...)
    __attribute__((format(printf, 6, 7)));
// The format attribute counts parameters from 1: msg is the 7th and its arguments begin at the
// 8th. Adding or removing a parameter before msg means changing both numbers.
void MenuWindowDispNumberSlg(int font_type, short x, short y, char shadow, char right, const zuCVec* color, const char* msg,
                             ...) __attribute__((format(printf, 7, 8)));
// Not variadic, so unlike the two functions above it has no arguments to fill in and no format
// check by the compiler.
void MenuWindowDispMessageSimple(int font_type, short x, short y, char shadow, char right, const zuCVec* color,
                                 const char* msg);
// The last `figure` (1 to 9) digits of the number's magnitude, padded with
// spaces.
void MenuWindowDispNumber(int font_type, short x, short y, char shadow, char right, const zuCVec* color, int number,
                          int figure);
void MenuWindowDispMessageID(int font_type, short x, short y, char shadow, char right, const zuCVec* color, int msg_type,
                             int msg_id, int kaigyou);
void MenuWindowDispMessageDarID(int font_type, short x, short y, char shadow, char right, const zuCVec* color, int msg_id,
                                int kaigyou);
void MMessageInitData(GMessageData* msg, short px, short py, float sx, float sy, int is_shadow, int is_center);
int MMessageDraw2Direct(GMessageData* msg, int msg_type, int msg_id, short px, short py, float sx, float sy, int is_shadow,
                        int right, const zuCVec* col, int kaigyou);
int MenuWindowMessage_ClipSub(int x, int y);
int MenuWindowMessageID_ClipSub(int x, int y, int font_type, int msg_type, int msg_id);
int MFontPrintCodeStart();
int MFontPrintCode(GFontWork* gfw);
int MFontPrintCodeEnd();
int MenuWindowGetSpecialNumber(int special_type, int special_type_sub);

// ---- cursor input: blinking arrows and face rectangles ----

int MenuWindowBlinkArrow(int tex_id);
int MenuGetFaceTableId(int chara_id);
OBJECT2D_TEXINFO MenuGetFaceSizeSlg(int chara_id, int face_size_type);
OBJECT2D_TEXINFO MenuGetFaceSize(int chara_id, int face_size_type);
int MenuMain();
int MenuGetSupportMessageID(int chara_id);
int MenuCheckUseTarget(int item_id);
int MainMenuCheckPartyItemUse(int item_id, int cursor);
MenuWindowData* MenuWindowUniteInit();
void MenuWindowRuneRuneRemake(MenuWindowData* wd, int chara_id, int flag);
void MenuWindowEquipItemRemake(MenuWindowData* wm, int chara_id, int flag);
void MenuStatusTestDisp();

// ---- window contents: parts and cursors ----

// Cursor modes (`cursor_on`).
enum {
    // Matches the 0 that creators store in cursor_on, so a new window has its cursor off until a
    // mode is chosen.
    WINCUR_OFF = 0,
    WINCUR_WINDOW = 1,
    WINCUR_CURSOR = 2,
    WINCUR_CTRL2D = 3,
    WINCUR_ONE = 4,
    WINCUR_TEX = 5,
    WINCUR_TEX_WINDOW = 6,
};

MenuWindowDataTex* MenuWindowSetTexture(MenuWindowData* wd, int tex_id, short x, short y, short u, short v, short w, short h);
MenuWindowDataTex* MenuWindowSetTextureAuto(MenuWindowData* wd, int tex_id, short x, short y);
MenuWindowDataTex* MenuWindowSetTexture2(MenuWindowData* wd, int tex_id, short x, short y, short dw, short dh, short u, short v,
                                         short w, short h);
MenuWindowDataTex* MenuWindowSetTexture3(MenuWindowData* wd, int a, int tex_id, short x, short y, short u, short v, short w,
                                         short h);
MenuWindowDataTex* MenuWindowSetScrollBar(MenuWindowData* wd, short x, short y, short wsize, short item_pos, short item_max,
                                          short page_size);
MenuWindowDataTex* MenuWindowSetFace(MenuWindowData* wd, int chara_id, int face_size_type, int fade, short x, short y);
MenuWindowDataTex* MenuWindowSetFaceSlg(MenuWindowData* wd, int chara_id, int face_id, short x, short y, float dw, float dh);
MenuWindowDataTex* MenuWindowSetFaceSlg2(MenuWindowData* wd, int chara_id, int face_id, int face_size_type, short x, short y);
MenuWindowDataTex* MenuWindowSetFaceSlgFade(MenuWindowData* wd, int chara_id, int face_id, int face_size_type, int fade,
                                            short x, short y);
MenuWindowDataTex* MenuWindowSetTextureCtrl2D(MenuWindowData* wd, int tex_id, int grid_id, short u, short v, short w, short h);
MenuWindowDataTex* MenuWindowSetTextureAutoCtrl2D(MenuWindowData* wd, int tex_id, int grid_id);
MenuWindowDataTex* MenuWindowSetScrollBarCtrl2D(MenuWindowData* wd, int grid_id, short wsize, short item_pos, short item_max,
                                                short page_size);
MenuWindowDataTex* MenuWindowSetFaceCtrl2D(MenuWindowData* wd, int chara_id, int face_size_type, int fade, int grid_id);
// Two parts (a faded 16-pixel strip on side alpha 1 to 4, and the rest);
// returns the second, or null for another side.
MenuWindowDataTex* MenuWindowSetFaceOld(MenuWindowData* wd, int alpha, int chara_id, int face_no, short x, short y, short u,
                                        short v, short w, short h);
MenuWindowDataTex* MenuWindowSetFaceRGBA(MenuWindowData* wd, int alpha, int chara_id, int face_no, short x, short y, short u,
                                         short v, short w, short h, int r, int g, int b, int a);

MenuWindowDataStr* MenuWindowSetStr(MenuWindowData* wd, char* str, short x, short y);
MenuWindowDataStr* MenuWindowSetMessageID(MenuWindowData* wd, int msg_type, int msg_id, short x, short y);
MenuWindowDataStr* MenuWindowSetNumber(MenuWindowData* wd, int number, int figure, short x, short y);
MenuWindowDataStr* MenuWindowSetSpecialNumber(MenuWindowData* wd, int type, int type_sub, int figure, short x, short y);
MenuWindowDataStr* MenuWindowSetMessageIDCtrl2D(MenuWindowData* wd, int msg_type, int msg_id, int grid_id);
MenuWindowDataStr* MenuWindowSetNumberCtrl2D(MenuWindowData* wd, int number, int figure, int grid_id);
MenuWindowDataStr* MenuWindowSetSpecialNumberCtrl2D(MenuWindowData* wd, int type, int type_sub, int figure, int grid_id);
int GetWeaponNameMessageData(int chara_id);
int GetWeaponNameID(int chara_id);

MenuWindowDataCur* MenuWindowCreateCursor(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, short x, short y, short w, short h);
MenuWindowDataCur* MenuWindowCreateCursorTex(MenuWindowData* rwd, int tex_id, s8 cursor_x, s8 cursor_y, short x, short y,
                                             short w, short h);
MenuWindowDataCur* MenuWindowCreateCursorPosCtrl2D(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, int grid_id);
void MenuWindowSetCursorType(MenuWindowDataCur* wdc, int tex_type, short w, short h);
int MenuWindowSetCursorWH(MenuWindowDataCur* wdc);
void MenuWindowSetCursorOn(MenuWindowData* wd, int onoff);
int MenuWindowGetCursorOn(MenuWindowData* wd);
MenuWindowDataCur* MenuWindowGetCursor(MenuWindowData* wd, int cx, int cy);
MenuWindowData* MenuWindowGetCursorWindow(MenuWindowData* wd, int cx, int cy);
void MenuWindowCursorLockOn(MenuWindowData* wd, int cx, int cy);
void MenuWindowCursorLockOff(MenuWindowData* wd, int cx, int cy);
void MenuWindowCursorWindowLockOn(MenuWindowData* wd, int cx, int cy);
void MenuWindowCursorWindowLockOff(MenuWindowData* wd, int cx, int cy);
int MenuWindowCheckCursorHit(MenuWindowData* wpm);
int MenuWindowSetTextureWH(MenuWindowData* wd);
int MenuWindowGetTextureCtrl2D(int tex_type, int grid_id);
int MenuWindowSetTextureCtrl2DData(int tex_type, int grid_id, int tex_id);
