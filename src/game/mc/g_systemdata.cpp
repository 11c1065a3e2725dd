#include "src/game/mc/g_systemdata.h"

#include <cstring>

#include "src/game/g_subtitle.h"

namespace {

char* set_name(char* field, const char* p_str_, void (*give)(const char*, int)) {
    if (!p_str_) return nullptr;
    if (p_str_ != field) std::strncpy(field, p_str_, G_SYSTEMDATA_NAME_SIZE - 1);
    field[G_SYSTEMDATA_NAME_SIZE - 1] = '\0';
    give(field, 10);
    return field;
}

}  // namespace

GSystemData_* GSystemdataGet() { return GSavedataGetSystemData(); }
GSystemdataNameData_* GSystemdataGetName() { return &GSystemdataGet()->name; }
char* GSystemdataGetPlayerName() { return GSystemdataGetName()->player; }
char* GSystemdataGetHomebaseName() { return GSystemdataGetName()->homebase; }
char* GSystemdataGetMilitaryName() { return GSystemdataGetName()->military; }

char* GSystemdataSetPlayerName(const char* p_str_) {
    return set_name(GSystemdataGetPlayerName(), p_str_, gMessageSetNamePlayer);
}
char* GSystemdataSetHomebaseName(const char* p_str_) {
    return set_name(GSystemdataGetHomebaseName(), p_str_, gMessageSetNameBaseShip);
}
char* GSystemdataSetMilitaryName(const char* p_str_) {
    return set_name(GSystemdataGetMilitaryName(), p_str_, gMessageSetNamePlayerForces);
}

int GSystemdataGetPlayerLv() { return GSystemdataGet()->player_lv; }
GSystemdataSavepoint_* GSystemdataGetSavepoint() { return &GSystemdataGet()->savepoint; }
int GSystemdataIsPlaytimeOverflow() { return GSystemdataGet()->playtime_overflow; }
