// Menu window framework. Only what the game framework asks of it is here so
// far: the system's start and end around play.
#pragma once
#include "zu/zu_types.h"

void MenuWindowSystemInit();
void MenuWindowSystemQuit();
// Sets the window system up for play (nothing to set yet).
void MenuWindowSystemSet();
// A menu window frame and a menu cursor bar (colour as R, G, B, A in the low
// to high bytes). Until the menu windows are built a frame draws only its
// plain light backing and a cursor nothing.
void MenuWindowDispFrame(int tex_type, int pattern, int x, int y, int z, int w, int h, u32 color);
void MenuWindowDispCursor(int tex_type, int x, int y, int z, int w, int h, u32 color);

struct _MenuWindowDataCur;
struct _MenuWindowDataTex;
struct _MenuWindowDataStr;
struct GCtrl2DObj;
typedef struct _MenuWindowDataCur MenuWindowDataCur;
typedef struct _MenuWindowDataTex MenuWindowDataTex;
typedef struct _MenuWindowDataStr MenuWindowDataStr;
struct _MenuWindowData;

// One window: a rectangle of the 2D screen with its slide and size
// animation, its cursor grid, its parts and its sub-windows.
typedef struct _MenuWindowData {
    u_char be;
    u_char flag;
    u_char disp_on;
    u_char no;
    u_char win_func;
    int win_type;
    int tex_type;
    float x, y;
    float w, h;
    short z;
    u_char pos_type;
    float rx, ry;
    float ax, ay;
    float cx, cy;
    float x_start, y_start;
    float x_end, y_end;
    float w_start, h_start;
    float w_end, h_end;
    float x_target, y_target;
    float x_speed, y_speed;
    float w_speed, h_speed;
    short r, g, b, a;
    short a_bk;
    s8 cursor_on;
    s8 cursor_lock;
    s8 cursor_y, cursor_y_num;
    short cursor_y_max;
    s8 cursor_x, cursor_x_num;
    short cursor_x_max;
    s8 cursor_y_no, cursor_x_no;
    s8 key_trg;
    s8 current_cursor;
    s8 active_flag;
    short menu_x_base, menu_y_base;
    MenuWindowDataCur* cursor_data_top;
    MenuWindowDataCur* cursor_data;
    MenuWindowDataTex* tex_window_top;
    MenuWindowDataTex* tex_window;
    MenuWindowDataStr* str_window_top;
    MenuWindowDataStr* str_window;
    struct _MenuWindowData* cursor_window_top;
    struct _MenuWindowData* cursor_window;
    struct _MenuWindowData* cursor_window_now;
    struct _MenuWindowData* child_window_top;
    struct _MenuWindowData* child_window;
    struct _MenuWindowData* root_window;
    struct _MenuWindowData* prev_window;
    struct _MenuWindowData* next_window;
    GCtrl2DObj* ctrl2d_window;
    short obj_no;
    short frame_loop_flag;
    int frame_counter;
    int frame_num;
    float frame_timer;
    s8 anime_flag;
    int int_timer;
    short timer;
    int se_cursor, se_ok, se_cancel, se_error;
} MenuWindowData;

// One text part of a window: a string, a message or a number.
struct _MenuWindowDataStr {
    u_char be;
    int font_type;
    u_char pos_type;
    short rx, ry;
    s8 shadow;
    s8 right;
    short r, g, b, a;
    short a_bk;
    s8 kaigyou;
    short x, y;
    float scale_x, scale_y;
    short msg_type, msg_id;
    char* str;
    s8 figure;
    int number;
    short special_type, special_type_sub;
    struct _MenuWindowData* root_window;
    MenuWindowDataStr* prev_window;
    MenuWindowDataStr* next_window;
};

// Window creation: a top-level window, a texture-cursor base and a framed
// cursor window on such a base.
MenuWindowData* MenuWindowCreate(int win_type, int tex_type, int x, int y, int w, int h);
MenuWindowData* MenuWindowCreateTextureCursorBase(int tex_id, int tex_cursor_id, int x, int y);
MenuWindowData* MenuWindowCreateWindowCursor(MenuWindowData* rwd, int cursor_x, int cursor_y, int x, int y, int w,
                                             int h);
// Frees the window with everything it owns; its cursor and child windows only.
void MenuWindowFree(MenuWindowData* wd);
void MenuWindowChildWindowFree(MenuWindowData* wd);
// Slides: in to the end position, to the target position; 1 when there.
int MenuWindowMoveOpen(MenuWindowData* wd);
int MenuWindowMoveTarget(MenuWindowData* wd);
void MenuWindowSetCursorOn(MenuWindowData* wd, int onoff);
// One frame of cursor input: the chosen cell + 1, -1 for cancel, 0 for none.
int MenuWindowSub(MenuWindowData* wd);
// A message part of the window.
MenuWindowDataStr* MenuWindowSetMessageID(MenuWindowData* wd, int msg_type, int msg_id, int x, int y);

