/*
 * Reads and writes the system block of the save image and the encounter counts in a separate
 * block. The values live in the image, and getters that return pointers give its own fields,
 * except GSystemdataGetPlaytime, which hands out a capped copy. The name setters share set_name,
 * which also passes the stored name to the message layer.
 */
#include "src/game/mc/g_systemdata.h"

#include <cstddef>
#include <cstring>

#include "src/game/g_subtitle.h"

namespace {

char* set_name(char* field, const char* p_str_, void (*give)(const char*, int)) {
    if (!p_str_) return nullptr;
    // strncpy must not read and write the same bytes, so a field passed back to its own setter is
    // only terminated and handed on again. A shorter name is padded with zeros, which removes the
    // old one's tail.
    if (p_str_ != field) std::strncpy(field, p_str_, G_SYSTEMDATA_NAME_SIZE - 1);
    field[G_SYSTEMDATA_NAME_SIZE - 1] = '\0';
    give(field, 10);
    return field;
}

GTimerData s_playtime;

bool valid_chapter(int chapter_no_) { return chapter_no_ >= 0 && chapter_no_ < G_SYSTEMDATA_CHAPTER_NUM; }

}  // namespace

int GSystemdataInit() {
    // Clearing stops at the setting member, byte 72, so the settings survive a reset of the rest.
    std::memset(GSystemdataGet(), 0, offsetof(GSystemData_, setting));
    std::memset(GSavedataGetV2Data(), 0, sizeof(GSaveV2Data_));
    return 1;
}

GSystemData_* GSystemdataGet() { return GSavedataGetSystemData(); }

GTimerData* GSystemdataGetPlaytime() {
    const GSystemData_* s = GSystemdataGet();
    // The overflow flag caps the result whatever sec holds: with the flag set, a sec of 10 still
    // gives 3599999.
    if (s->playtime.sec >= G_SYSTEMDATA_PLAYTIME_MAX || s->playtime_overflow)
        s_playtime = {G_SYSTEMDATA_PLAYTIME_MAX, 0.0f};
    else
        s_playtime = s->playtime;
    return &s_playtime;
}
GTimerData* GSystemdataGetTruePlaytime() { return &GSystemdataGet()->playtime; }
int GSystemdataSetPlaytimeOverflow(int is_overflowed_) {
    GSystemdataGet()->playtime_overflow = is_overflowed_ ? 1 : 0;
    return GSystemdataGet()->playtime_overflow;
}
GSystemdataSettingData_* GSystemdataGetSetting() { return &GSystemdataGet()->setting; }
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
int GSystemdataSetPlayerLv(int lv_) {
    GSystemdataGet()->player_lv = static_cast<s16>(lv_);
    return GSystemdataGet()->player_lv;
}
GSystemdataSavepoint_* GSystemdataGetSavepoint() { return &GSystemdataGet()->savepoint; }
GSystemdataSavepoint_* GSystemdataSetSavepoint(int point_no_, int entrance_no_) {
    *GSystemdataGetSavepoint() = {point_no_, entrance_no_};
    return GSystemdataGetSavepoint();
}

int GSystemdataGetEncountCount(int chapter_no_) {
    return valid_chapter(chapter_no_) ? GSavedataGetV2Data()->encount_count[chapter_no_] : 0;
}
int GSystemdataSetEncountCount(int chapter_no_, int count_) {
    if (!valid_chapter(chapter_no_)) return 0;
    int& c = GSavedataGetV2Data()->encount_count[chapter_no_];
    // Zero is a valid count; a negative one leaves the old count, which is returned.
    if (count_ >= 0) c = count_;
    return c;
}
int GSystemdataIsPlaytimeOverflow() { return GSystemdataGet()->playtime_overflow; }
