/*
 * Looks up what an event needs by its id: archive entries, movie, type, allowed stages and sound
 * handling. The getters for event rows all go through GetGEventDarInfoPointer, which remembers the
 * last row found, while the stage questions go through gEventGetEventStageInfo. gEventDataLoad
 * uses the type to choose between a battle event, which gEventExecAll then runs through
 * is_middle_event, and a scripted one.
 */
#include "src/game/g_event_data.h"

#include <iterator>

#include "src/game/g_event.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_main.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"

namespace {

// The compiled rows this program carries: the empty event and the events the
// tables are known by. The full table belongs with the game's data.
GEventDarInfo gevent_info_list[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1119, 11215, 0, 0, 0, 0, 5, 0, 0},
    {6, 1167, 11220, 0, 0, 0, 0, 4, 0, 0},
    {7, 1169, 11224, 0, 0, 0, 0, 1, 0, 2000},
    {59, 1229, 11276, 0, 1, 0, 0, 3, 0, 0},
};

const int stages_2000_2010[] = {2000, 2010};
const int stages_3000[] = {3000};

const GEventStageList evstage_list[] = {
    {1, 0, nullptr, 0, 0, 0},
    {7, 2, stages_2000_2010, 0, 1, 0},
    {13, 2, stages_2000_2010, 1174, 0, 0},
    {20, 1, stages_3000, 582, 0, 0},
};

struct EventDataWork {
    GEventDarInfo* info_list;
    int info_n;
    const GEventStageList* stage_list;
    int stage_n;
    GEventDarInfo* cache;
    int search_count;
};

EventDataWork work = {gevent_info_list, static_cast<int>(std::size(gevent_info_list)),
                      evstage_list, static_cast<int>(std::size(evstage_list)), nullptr, 0};

constexpr float BATTLE_EVENT_FADE_SEC = 0.5f;

}  // namespace

// The rows are kept by pointer, so the caller's table must outlive its use; null brings back the
// built-in one. The cache is dropped because it points into the old table.
void gEventDataSetInfoList(const GEventDarInfo* rows, int n) {
    work.info_list = rows ? const_cast<GEventDarInfo*>(rows) : gevent_info_list;
    work.info_n = rows ? n : static_cast<int>(std::size(gevent_info_list));
    work.cache = nullptr;
}

void gEventDataSetStageList(const GEventStageList* rows, int n) {
    work.stage_list = rows ? rows : evstage_list;
    work.stage_n = rows ? n : static_cast<int>(std::size(evstage_list));
}

int gEventDataGetSearchCount() { return work.search_count; }

// The first row with the id wins. A cache hit leaves search_count alone; a scan counts the rows
// looked at, 4 for event 7 in the built-in table. Misses are not remembered, so an unknown id is
// scanned for each time.
GEventDarInfo* GetGEventDarInfoPointer(int event_id) {
    if (work.cache && work.cache->event_id == event_id) return work.cache;
    work.cache = nullptr;
    work.search_count = 0;
    for (int i = 0; i < work.info_n; i++) {
        work.search_count++;
        if (work.info_list[i].event_id == event_id) return work.cache = &work.info_list[i];
    }
    return nullptr;
}

int gEventDataGetInfoDarID(int event_id) {
    const GEventDarInfo* row = GetGEventDarInfoPointer(event_id);
    return row ? row->info_dar_id : 0;
}

int gEventDataGetMovieID(int event_id) {
    const GEventDarInfo* row = GetGEventDarInfoPointer(event_id);
    return row ? row->movie_id : 0;
}

int gEventDataGetEventType(int event_id) {
    const GEventDarInfo* row = GetGEventDarInfoPointer(event_id);
    // -1 keeps an unknown event apart from type 0, which gEventEnterEvent tests for.
    return row ? row->event_type : -1;
}

EVENT_INFO* gEventInfoGetInfoPointer(int event_id) {
    const GEventDarInfo* row = GetGEventDarInfoPointer(event_id);
    if (!row || !row->info_dar_id) return nullptr;
    // A record shorter than its layout is not used.
    if (DarDataSize(row->info_dar_id) < sizeof(EVENT_INFO)) return nullptr;
    return static_cast<EVENT_INFO*>(DarDataAddress(row->info_dar_id));
}

int gEventInfoGetVoiceTableDarID(int event_id) {
    const EVENT_INFO* info = gEventInfoGetInfoPointer(event_id);
    return info ? static_cast<int>(info->voice_table_evb) : 0;
}

void gEventDataLoad(int event_id) {
    const GEventDarInfo* row = GetGEventDarInfoPointer(event_id);
    if (!row) return;
    GEventLocalWork* l = gEventGetLocalWork();
    if (row->event_type == GEVENT_TYPE_BATTLE || row->event_type == GEVENT_TYPE_BATTLE2) {
        // With battle events switched off there is only a fade in, and is_middle_event is left as
        // it was; the row's data is still loaded below.
        if (SlgEvent_GetDisableSwitch()) {
            zuGraphicFadeinTime(BATTLE_EVENT_FADE_SEC);
        } else if (SlgMain_IsActive()) {
            SlgEvent_Init(event_id);
            l->is_middle_event = 1;
        }
        if (row->data_id) gDataLoad(FK_DAR, PRI_EVENT, row->data_id);
    } else {
        if (row->data_id) gDataLoad(FK_DAR, PRI_EVENT, row->data_id);
        l->is_middle_event = 0;
    }
}

void gEventDataFree(int event_id) {
    const GEventDarInfo* row = GetGEventDarInfoPointer(event_id);
    if (row && row->data_id) gDataFree(row->data_id);
}

const GEventStageList* gEventGetEventStageInfo(int event_id) {
    for (int i = 0; i < work.stage_n; i++)
        if (work.stage_list[i].event_id == event_id) return &work.stage_list[i];
    return nullptr;
}

// Returns -1 if the event names no stage, 0 if the current stage is one of those listed, else the
// first listed. Event 7 gives 0 on stage 2010 and 2000 on stage 3000.
int gEventCheckStageChange(int event_id) {
    const GEventStageList* row = gEventGetEventStageInfo(event_id);
    if (!row || row->nums <= 0 || !row->stage_table) return -1;
    const int current = SlgGameWork_GetStageID();
    for (int i = 0; i < row->nums; i++)
        if (row->stage_table[i] == current) return 0;
    return row->stage_table[0];
}

int gEventIsBgmStopPre(int event_id) {
    const GEventStageList* row = gEventGetEventStageInfo(event_id);
    // Only the value 1 counts. Any other nonzero value gives 0 here and in gEventIsStartStageBgm
    // as well.
    return row && row->is_stop_bgm == 1 ? 1 : 0;
}

int gEventIsEnvSEStopPre(int event_id) {
    const GEventStageList* row = gEventGetEventStageInfo(event_id);
    return row && row->is_stop_envse > 0 ? 1 : 0;
}

// An event without a row gives 0, so stage music is started only for listed events with both
// fields at 0.
int gEventIsStartStageBgm(int event_id) {
    const GEventStageList* row = gEventGetEventStageInfo(event_id);
    return row && row->is_stop_bgm == 0 && row->is_start_bgm == 0 ? 1 : 0;
}
