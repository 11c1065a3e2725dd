// Message binaries bound to 22 type slots, and message works that show one
// message page by page: typing, names, speaker and face, choices. One-shot
// drawing and measuring of messages.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/game/g_font.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int MSG_TYPE_MAX = 22;
constexpr int MSG_PAGE_MAX = 1024;      // codes of one laid-out page
constexpr int MSG_NAME_SLOT_MAX = 18;
constexpr int MSG_NAME_LEN = 20;        // codes of a name slot, the end code included
constexpr int MSG_STRING_MAX = 1025;    // bytes gMessageGetStringFromCode writes at most

enum {
    MSG_KIND_100 = 100,
    MSG_KIND_200 = 200,
    MSG_KIND_300 = 300,
};

enum {
    MSG_STATUS_NONE = 0,
    MSG_STATUS_WAIT_KEY = 1,
    MSG_STATUS_AUTO = 2,
    MSG_STATUS_TYPING = 3,
    MSG_STATUS_NEXT = 4,
    MSG_STATUS_SELECT = 5,
};

// The header of a message binary.
struct MSBHeader__ {
    u16 head;
    u16 ver;
    u16 titie_info;
    u16 data_num;
};
static_assert(sizeof(MSBHeader__) == 8);

struct GMessageWork {
    void* Buffer[MSG_TYPE_MAX];
    void* CurrentBuffer[MSG_TYPE_MAX];
    int font_type;
    int line_sp;
    int movie_flag;
    int press_cancel;
    int disp_off;
    int page_cnt;
    void* movie_window[3];
    // Sizes of the bound binaries where known, and which slot owns its buffer
    // (read directly from the host).
    u_int size[MSG_TYPE_MAX];
    u_char sized[MSG_TYPE_MAX];
    u_char owned[MSG_TYPE_MAX];
};

struct GMessageData {
    float counter;
    float page_counter;
    float wait, wait_counter;
    u8 wait_step;
    u8 wait_draw;
    u16 buf_cnt;
    u32 next_pos;   // wider than a page count: long messages run past 65,535 codes
    u16 page_cnt;
    u16 page_cnt_now;
    u8 status;
    u8 page_type;
    u8 page_end;
    u8 speed, speed_def;
    u8 color_id;
    u8 is_select;
    u8 sel_cnt;
    int chara_id_now, chara_id;
    s16 face_id;
    u8 change_face;
    u32 data_num, msg_id, offset;
    const void* data;
    const u16* code;
    GFontWork gfw;
    u16 buf[MSG_PAGE_MAX];
    u8 page_select_mode;
    u8 select_page_end;
    u32 code_max;    // codes readable from `code`: to the end of its binary; all ones
                     // when its size is unknown (each page then reads its own 1,024)
};

extern GMessageWork MsgW;
extern const float msg_speed_table[6];
extern u16 msg_value[MSG_NAME_SLOT_MAX][MSG_NAME_LEN];
extern int msg_buffer_type;

void gMessageInit();
void gMessageQuit();
int gMessageSetDarAddress(int msg_type, int msg_dar_id);
int gMessageSetDataAddress(int msg_type, void* data);
void gMessageDeleteDarAddress(int msg_type);
void* gMessageGetDataAddress(int msg_type);
int gMessageLoadDataDirect(int msg_type, const char* file);
void gMessageDeleteDataDirect(int msg_type);
void gMessageSetFontType(int font_type);
int gMessageGetFontType();
void gMessageSetLineSpace(int sp);
int gMessageGetLineSpace();
void gMessageUsePressCancelON();
void gMessageUsePressCancelOFF();
void gMessageUsePressCancelFlip();
int gMessageIsAutoSkip();
void gMessageDispOffFlagON();
void gMessageDispOffFlagOFF();
void gMessageDispOffFlagFlip();
int gMessageDispOffFlagStatus();
int gMessageGetDataNum(int msg_type);

void gMessageInitData(GMessageData* msg, int px, int py, float sx, float sy, int is_shadow, int is_center);
int gMessageSetData(GMessageData* msg, const void* data, int msg_id);
int gMessageDrawData(GMessageData* msg);
GFontWork* gMessageDrawDataSub(GMessageData* msg);
int gMessageSetPage(GMessageData* msg, int page_no);
int gMessageGetPage(GMessageData* msg);
int gMessageGetDrawPageNumber(const GMessageData* msg);

int gMessageDraw(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy, int is_shadow,
                 int is_center);
int gMessageDrawDirect(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy,
                       int is_shadow, int is_center);
int gMessageDrawDirectSetColor(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy,
                               int is_shadow, int is_center, const zuCVec* col);
int gMessageDraw2(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy, int is_shadow,
                  const u_char* col);
int gMessageDraw2Direct(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy,
                        int is_shadow, const u_char* col);
// Draws message msg_id of the binary bound to msg_type at GS pixel (px, py)
// into pk. 0 when drawn; 1 when the message could not be bound or is empty,
// and then nothing is appended.
int gMessageDraw2DirectPacket(sceVif1Packet* pk, GMessageData* msg, int msg_type, int msg_id, short px, short py,
                              float sx, float sy, int is_shadow, const u_char* col);
int gMessageDraw2DAddFunc(void* msg);
void gMessageSetFontScale(GMessageData* msg, float sx, float sy);

int gMessageGetWidth(int msg_type, int font_type, int msg_id, int line);
int gMessageGetCharaNum(int msg_type, int msg_id);
int gMessageGetCharaNumInLine(int msg_type, int msg_id, int line);
int gMessageGetLineNum(int msg_type, int msg_id);
int gMessageGetCode(GFontWork* gfw, int msg_type, int font_type, int msg_id, int chara_num, zuIVec* pos);
int gMessageGetCodeLine(GFontWork* gfw, int msg_type, int font_type, int msg_id, int line_num, zuIVec* pos,
                        u16* buff);
const u16* gMessageGetCodeAddress(int msg_type, int msg_id);
// The message's codes and how many of them may be read (at most one page);
// null when unbound.
const u16* gMessageGetCodeRange(int msg_type, int msg_id, int* code_max);
int gMessageGetCharaID(int msg_id);
char* gMessageGetCharFromCode(u16 code);
// p_dst_ holds MSG_STRING_MAX bytes.
char* gMessageGetStringFromCode(char* p_dst_, const u16* p_src_);
