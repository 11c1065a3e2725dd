// Event data tables and the event info record. Not built yet beyond what the
// game modes call: no event has an info record or a movie.
#pragma once
#include "zu/zu_types.h"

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

int gEventDataGetMovieID(int event_id);
EVENT_INFO* gEventInfoGetInfoPointer(int event_id);
void gEventDataLoad(int event_id);
void gEventDataFree(int event_id);
