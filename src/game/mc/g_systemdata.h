// The system record of the earlier product's save image: play time, the
// three names, hero level, save point, settings, and the encounter counts
// of its v2 block.
#pragma once
#include "src/game/mc/g_savedata.h"

// The longest play time shown: 999:59:59.
constexpr u_int G_SYSTEMDATA_PLAYTIME_MAX = 3599999;
constexpr int G_SYSTEMDATA_CHAPTER_NUM = 8;

// Clears play time, names, level, overflow flag, save point and the
// encounter counts; 1.
int GSystemdataInit();
GSystemData_* GSystemdataGet();
// A copy, overwritten by each call, capped at 999:59:59 (fraction 0) once
// the time reached it or overflowed.
GTimerData* GSystemdataGetPlaytime();
GTimerData* GSystemdataGetTruePlaytime();
int GSystemdataIsPlaytimeOverflow();
int GSystemdataSetPlaytimeOverflow(int is_overflowed_);
GSystemdataNameData_* GSystemdataGetName();
GSystemdataSettingData_* GSystemdataGetSetting();
char* GSystemdataGetPlayerName();
char* GSystemdataGetHomebaseName();
char* GSystemdataGetMilitaryName();
// Each copies at most 16 characters, ends the field at its 17th byte and
// hands it to the message layer; null for null.
char* GSystemdataSetPlayerName(const char* p_str_);
char* GSystemdataSetHomebaseName(const char* p_str_);
char* GSystemdataSetMilitaryName(const char* p_str_);
int GSystemdataGetPlayerLv();
int GSystemdataSetPlayerLv(int lv_);
GSystemdataSavepoint_* GSystemdataGetSavepoint();
GSystemdataSavepoint_* GSystemdataSetSavepoint(int point_no_, int entrance_no_);
// Chapters 0 to 7; another chapter reads 0 and stores nothing, a negative
// count stores nothing.
int GSystemdataGetEncountCount(int chapter_no_);
int GSystemdataSetEncountCount(int chapter_no_, int count_);
