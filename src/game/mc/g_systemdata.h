// The system record of the earlier product's save image: play time, the
// three names, hero level and save point.
#pragma once
#include "src/game/mc/g_savedata.h"

GSystemData_* GSystemdataGet();
GSystemdataNameData_* GSystemdataGetName();
char* GSystemdataGetPlayerName();
char* GSystemdataGetHomebaseName();
char* GSystemdataGetMilitaryName();
// Each copies at most 16 characters, ends the field at its 17th byte and
// hands it to the message layer; null for null.
char* GSystemdataSetPlayerName(const char* p_str_);
char* GSystemdataSetHomebaseName(const char* p_str_);
char* GSystemdataSetMilitaryName(const char* p_str_);
int GSystemdataGetPlayerLv();
GSystemdataSavepoint_* GSystemdataGetSavepoint();
int GSystemdataIsPlaytimeOverflow();
