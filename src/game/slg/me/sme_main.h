// The battle event process: loads an event's word code, waits until the
// battle has bound the event's units, plays the engine and tears it all
// down. The battle event bridge drives it once a frame through SMEMainRun.
#pragma once
#include "src/game/slg/me/sme_exec_data.h"

enum SME_MAIN_STATE_TYPE_ {
    SME_MAIN_STATE_NOT_INITIALIZED = 0,
    SME_MAIN_STATE_INITIALIZED = 1,   // waiting for a load request
    SME_MAIN_STATE_LOAD = 2,
    SME_MAIN_STATE_PRE_START = 3,     // waiting for the units and the start
    SME_MAIN_STATE_RUN = 4,
    SME_MAIN_STATE_END = 5,
    SME_MAIN_STATE_TYPE_TOTAL = 6
};

// Process id and priority of the event process; its messages.
constexpr int SME_MAIN_PROCESS_ID = 0x100100;
constexpr int SME_MAIN_PROCESS_PRIORITY = 0x100000;
constexpr int SME_MAIN_MESSAGE_LOAD = 0x10000;    // data (stage << 16) | no
constexpr int SME_MAIN_MESSAGE_START = 0x10001;

struct EventListTableType_ {
    int ev_list_no;
    short stage;
    short no;
};
constexpr int EV_LIST_TBL_NUM = 1054;
extern const EventListTableType_ EV_LIST_TBL_[EV_LIST_TBL_NUM];

int SMEMainInit();
int SMEMainRun();
int SMEMainGetState();
int SMEMainLoad(int stage, int no);
int SMEMainLoad2(int ev_list_no);
int SMEMainIsLoading();
int SMEMainGetUnitInitDataNum();
SMEUnitInitData* SMEMainGetUnitInitData(int i);
int SMEMainSetGameUnitNo(int i, int unit);
int SMEMainStart();
int SMEMainSkip();
int SMEMainQuit();
