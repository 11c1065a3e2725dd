// Event data tables: the compiled event table (for each event id its data
// file, the archive entry of its info record and its type), the event info
// record stored in the event's archive, and the table of battle events with
// their stages and music.
#pragma once
#include "zu/zu_types.h"

struct GEventDarInfo {
    u16 event_id;
    u16 data_id;
    u16 info_dar_id;
    u16 data_movie_id;
    u16 movie_id;
    u16 bgm_id;
    u16 env_se_id;
    u16 event_type;
    u16 next_event_id;
    u16 stage_id;
};
static_assert(sizeof(GEventDarInfo) == 20);

enum {
    GEVENT_TYPE_EVENT = 0,
    GEVENT_TYPE_BATTLE = 1,
    GEVENT_TYPE_BATTLE2 = 2,
    GEVENT_TYPE_MOVIE = 3,
    GEVENT_TYPE_CHAPTER_TITLE = 4,
    GEVENT_TYPE_RESIDENT = 5,
};

// Event info record (stored, little-endian).
struct EVENT_INFO {
    u16 event_type;
    u16 start_flag;
    u16 end_flag;
    u16 standby_flag;
    u32 evb;
    u32 middle_dar;
    u32 msb;
    u32 status_evb;
    u32 voice_table_evb;
    u32 efct_evb;
    u32 bit_flag;
    u32 bgm_id;
    u8 is_blackback;
    u8 pad0, pad1, pad2;
    u32 pad3;
};
static_assert(sizeof(EVENT_INFO) == 48);

struct GEventStageList {
    int event_id;
    int nums;
    const int* stage_table;
    int is_start_bgm;
    s8 is_stop_bgm;
    s8 is_stop_envse;
};

constexpr int GEVENT_ID_N = 1055;

// The tables in use: the compiled ones unless others were given (null: back
// to the compiled ones). The rows of the full game go with its data files.
void gEventDataSetInfoList(const GEventDarInfo* rows, int n);
void gEventDataSetStageList(const GEventStageList* rows, int n);
// Rows searched by the last lookup that missed the cache (for tests).
int gEventDataGetSearchCount();

GEventDarInfo* GetGEventDarInfoPointer(int event_id);
int gEventDataGetInfoDarID(int event_id);
int gEventDataGetMovieID(int event_id);
int gEventDataGetEventType(int event_id);
EVENT_INFO* gEventInfoGetInfoPointer(int event_id);
int gEventInfoGetVoiceTableDarID(int event_id);
void gEventDataLoad(int event_id);
void gEventDataFree(int event_id);
const GEventStageList* gEventGetEventStageInfo(int event_id);
int gEventCheckStageChange(int event_id);
int gEventIsBgmStopPre(int event_id);
int gEventIsEnvSEStopPre(int event_id);
int gEventIsStartStageBgm(int event_id);
