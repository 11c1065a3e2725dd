// Talk windows: the three subtitle windows of events, the battle and menus.
// Each shows one message: a frame with the speaker's face, the name above the
// text, the text typed out page by page, a next-page icon and a choice
// cursor. Windows: 0 bottom, 1 top, 2 middle.
#pragma once
#include "src/game/g_2d.h"
#include "src/game/g_message.h"

constexpr int GMSG_WINDOW_N = 3;

struct GMessageDrawParm {
    OBJECT2D_W* face;
    OBJECT2D_W* window;
    OBJECT2D_W* sel_cursor;
    OBJECT2D_W* next_button;
    GFontWork* name;
    GFontWork* str;
};

struct GMessageSubtitleData {
    int name_id;          // name message, or with type bit 0x80 a character; -1 none
    s16 str_id;           // text message; -1 after closing
    u8 type;              // bits 0-3 event type; bit 0x80 name_id is a character
    u8 event_type;
    s8 select_result;     // choice confirmed on the last choice page; -1 until then
    s8 cur_pos;           // choice under the cursor
    u16 data_cnt;
    int chara_id;
    u8 use_chara_id;      // the name comes from the speaker's name
    int msg_type;
    GMessageData name;
    GMessageData str;
    GMessageDrawParm draw;
    u32 timer;            // next-page icon animation, vsyncs
    u8 no_face_flag;
    float button_timer;   // seconds the confirm button is ignored after a page turn
    int is_voice_playing;
};

struct GMessageWindow {
    u16 str_x, str_y;
    u16 name_x, name_y;
    u16 face_x, face_y;
    u16 frame_x, frame_y;
    u16 cursor_y;
    u16 amb_offset;
};

extern GMessageSubtitleData msg_subtitle[GMSG_WINDOW_N];
extern GMessageWindow msg_window[GMSG_WINDOW_N];

// Closes the three windows (message layer start and end).
void gMessageSubtitleInitAll();

void gMessageSubtitleSetDataType(int msg_type);
int gMessageSubtitleGetDataType();
// 1 when the text message could be bound, else 0.
int gMessageSubtitleInit(int window_no, int name_id, int msg_id, int type);
void gMessageSubtitleQuit(int window_no);

int gMessageSubtitleDraw(int window_no);
int gMessageSubtitleDrawforEvent(int window_no);
void gMessageSubtitleAddTaskforEvent(int window_no);
int gMessageWindowPageControl(int window_no);
int gMessageSubtitlePageControl();
OBJECT2D_W* gMessageSelectCursorControl(int window_no, int pad);
OBJECT2D_W* gMessageSelectCursorDraw(int px, int py, int w, int h);
void gMessageDrawWindow(int window_no, int amb_offset, int face);
void gMessageDrawFace(int window_no);
OBJECT2D_W* gMessageDrawNextPageIcon(int window_no);
void gMessageDrawWindowSub(OBJECT2D_W* obj, int window_no, int amb_offset);
void gMessageDrawFaceSub(OBJECT2D_W* obj, int window_no);
void gMessageDrawNextPageIconSub(OBJECT2D_W* obj, int window_no);
void gMessageSubtitleFreeObj2d(GMessageDrawParm* draw);
void gMessageSetWindowAmbientOffset(int window_no, int amb_offset);
int gMessageSubtitleDraw2DAddFunc(void* draw);

// Queries and settings on a window's text work; a window number outside
// 0 to 2 answers 0 (-1 for the select result) and changes nothing.
int gMessageSubtitleGetStatus(int window_no);
int gMessageSubtitlePageEnd(int window_no);
int gMessageSubtitleGetSelectResult(int window_no);
int gMessageSubtitleGetCharaID(int window_no);
void gMessageSubtitleSetFaceID(int window_no, int face_id);
void gMessageSubtitleSetSpeed(int window_no, int speed);
int gMessageSubtitleNextPage(int window_no);
int gMessageSubtitleSetPage(int window_no, int page_no);
int gMessageSubtitleGetPage(int window_no);
int gMessageSubtitleGetDrawPageNumber(int window_no);

void gMessageSetMovieMode(int flag);
void gMessageMovieSubtitleDraw2D(sceVif1Packet* pk);
