// Battle-map events: the event scenes played on the battle map. The event
// layer calls SlgEvent_Init, then SlgEvent_Exec once a frame until it returns
// 0, then SlgEvent_Quit, which puts the battle back as it was.
#pragma once
#include "src/game/slg/me/sme_exec_data.h"
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"

constexpr int SLG_EVENT_UNIT_MAX = 79;
constexpr int SLG_EVENT_CALL_SE_MAX = 64;
constexpr int SLG_EVENT_RESERVE_SE_MAX = 16;

struct SLGTASK;

// The work of the running event; per-unit arrays by the event's unit record.
typedef struct _LOCAL_EVENT_WORK {
    int event_id;
    int unit_table[SLG_EVENT_UNIT_MAX];          // bound battle unit, -1 none
    s16 create_unit_table[SLG_EVENT_UNIT_MAX];   // unit created for the record, -1 borrowed
    s8 create_unit_type[SLG_EVENT_UNIT_MAX];
    int ride_chara_table[SLG_EVENT_UNIT_MAX];    // 0 nothing, -1 dismount, >0 mount again
    SLGGRID_POS gpos_bak[SLG_EVENT_UNIT_MAX];
    s8 dir_bak[SLG_EVENT_UNIT_MAX];
    s16 unit_nums;
    s16 unit_type_nums[6];
    s16 init_step;
    s16 now_mode;
    u8 skip_flag;
    u8 skip_enable;
    int call_se[SLG_EVENT_CALL_SE_MAX];
    int reserve_se[SLG_EVENT_RESERVE_SE_MAX];
    u8 reserve_se_called[SLG_EVENT_RESERVE_SE_MAX];
    int reserve_bgm;   // -1 none, 0 silence, >0 music id
    SLGTASK* bgm_task;
} LOCAL_EVENT_WORK;

void SlgEvent_Init(int event_id);
int SlgEvent_Exec();
void SlgEvent_Quit();
int SlgEvent_UnitInitialize();
int SlgEvent_GetUnitType(SMEUnitInitData* data);
int SlgEvent_GetRideChara(int ride_chara);
void SlgEvent_SetDisableSwitch(int onoff);
int SlgEvent_GetDisableSwitch();
// The running event's work, null when none.
LOCAL_EVENT_WORK* SlgEvent_GetWork();

// Sound bookkeeping of the sound actions.
void SlgEvent_ReserveSE(int se_id);
void SlgEvent_ReserveBGM(int bgm_id);
void SlgEvent_ChangeBGM(int bgm_id, float time);
void SlgEvent_StopBGM(float time);
void SlgEvent_CallSE(int se_id);
void SlgEvent_StopSE(int se_id);
void SlgEvent_FadeOutSE(int se_id, float sec);
// The reserved effects played and still sounding, kept across events.
void SlgEvent_ReserveSEWorkInit();
void SlgEvent_AddReservedCallSE(int se_id);
void SlgEvent_DelReservedCallSE(int se_id);
void SlgEvent_StopReservedCallSE();
