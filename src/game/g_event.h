// Event core: the ten event slots, the state of the event being played, the
// event buffers and the paced event steps. Each slot pairs function object n
// with a script list (32-bit entries ended by 0, each an offset of a script
// from the list's start); every step a slot continues its running script and,
// once its object is free, walks its list from the head and starts scripts
// until one stays busy.
#pragma once
#include "zu/zu_types.h"

struct EVENT_INFO;

constexpr int GEVENT_SLOT_N = 10;
constexpr int GEVENT_BUFF_N = 10;

struct GEventWork {
    int current_sky_type;
    const u8* script_list[GEVENT_SLOT_N];
    int script_list_changed[GEVENT_SLOT_N];
    const u8* current_script_list[GEVENT_SLOT_N];
    int current_script_list_changed[GEVENT_SLOT_N];
    const u8* top_addr[GEVENT_SLOT_N];
    // End of the data each list lies in: lists and their scripts are read
    // only up to there.
    const u8* script_list_end[GEVENT_SLOT_N];
    const u8* current_script_list_end[GEVENT_SLOT_N];
    // Slots whose step is running: a script that ends the event runs the
    // exit slot from inside a step, and the exit slot's own script may do so.
    u16 exec_running;
};

constexpr int GEVENT_VOICE_CHARA_N = 16;   // speakers of one event's voice table

// One speaker's voice lines.
struct GEventVoiceCharaData {
    int chara_id;
    int data_offset;      // the stream list's offset in 32-bit words
    int voice_num;
    int page_cnt;         // lines used so far
    int start_page_cnt;
    int page_cnt_tmp;     // page_cnt saved when a subtitle opens at a chosen page
    int next_page_cnt;    // page_cnt after the last line taken
};

struct GEventLocalWork {
    u16 status;            // 0 no event, 1 running, 2 ending
    u32 frame;             // event steps since the event was entered
    float fframe;          // event clock, 29.97 frames per second
    float cut_fframe;
    int cut_top_frame, cut_frame;
    u8 status_skip;
    u8 is_pause;
    int exec_now;
    int str_ch;
    int msg_select_result;
    int use_item_status;
    u8 blackback_flag;     // 0 normal, 1 next event over black, 2 black in force
    float scene_rot_y;
    const u8* event_data[GEVENT_BUFF_N];
    const u8* current_event_data[GEVENT_BUFF_N];
    const u8* event_data_end[GEVENT_BUFF_N];   // end of the data each buffer lies in
    const void* evp_data[GEVENT_BUFF_N];
    EVENT_INFO* ev_info;
    void* initData;
    void* header;
    u8 is_middle_event;
    u8 is_camera_set;
    // Voice lines and the event subtitle.
    int total_voice_num;
    int total_voice_chara_num;
    const u8* voice_str_list;
    u32 voice_str_size;   // bytes of the voice table's entry
    GEventVoiceCharaData voice_chara[GEVENT_VOICE_CHARA_N];
    int subtitle_step;
    int subtitle_chara_id;   // speaker of the open subtitle; 0 unvoiced
    u8 voice_flag;           // a stream has been prepared
    u8 stream_ready;
    u16 select_page;
    u8 is_select_page;
    u8 subtitle_id;
    u8 is_subtitle_id_change;
};

void gEventInit();
void gEventQuit();
void gEventInitLocalEvent();

// Lists. `size` bounds the data a list (and the scripts it names) lies in.
void gEventSetScriptList(int slot, const u8* list, u_int size);
void gEventSetCurrentScriptList(int slot, const u8* list, u_int size);
void gEventSetScriptListData(int slot, const u8* list, u_int size);
u32 gEventGetScriptListAddress(int slot, int i);
void gEventExec(int slot);
void gEventExecAllSub(int mode);
int gEventExecAll(int mode);

void gEventSetEventStatus(int value);
int gEventGetEventStatus();
int gEventIsPause();
void gEventPauseON();
void gEventPauseOFF();
int gEventIsStatusSkip();
void gEventStatusSkipON();
void gEventStatusSkipOFF();
void gEventSetMessageSelectResult(int value);
int gEventGetMessageSelectResult();
void gEventSetBlackBackEvent();
int gEventGetBlackBackEvent();
void gEventEnterEvent();
int gEventExitEvent();
int gEventExitEvent2();
void gEventSetStreamChannel(int ch);

// Buffers: 1 when nothing was bound, else 0.
int gEventSetDarAddress(int buff, u_int entry);
// `size` 0: the data must be the start of a loaded archive entry, whose size
// then bounds it.
int gEventSetDataAddress(int buff, const void* data, u_int size = 0);
const u8* gEventGetDataAddress(int buff);
const u8* gEventGetDataEnd(int buff);
void gEventClearDarAddress(int buff);
// The script a language-indexed container holds for `language` (or the data
// itself when it is a plain script); null when none. `*end` is the data's end.
const u8* gEventSelectLanguageScript(const u8* data, u_int size, int language);

void gEventStartEventTimer();
void gEventSetEventTimerSec(int sec);
int gEventGetEventTimerSec();

// The works, for the event modules and tests.
GEventWork* gEventGetWork();
GEventLocalWork* gEventGetLocalWork();
