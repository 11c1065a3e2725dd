/*
 * Gives access to the saved world-map, hunter-quest and shop records and to a small unsaved work
 * area, and fills them for a new game. Places, routes, quests and shop slots are reached through
 * helpers that return null for a bad index, so such reads give 0 and such writes are dropped. The
 * calendar counts 30-day months and five-day weeks, and quest time limits are measured on it.
 * Quest definitions come from the disc table, with their state in the game flags. SlgWmap_DataInit
 * runs the setters in an order that later steps depend on.
 */
#include "src/game/slg/slg_wmap_data_sub.h"

#include "platform/cdvd/cd_clock.h"
#include "platform/scf/libscf.h"
#include "src/game/g_flag.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_dar.h"

namespace {

// The unsaved world-map work, zero at start-up.
SlgWmap_Global_Data SlgWmap_Global_Work;

// Twelve months of 30 days make the 360-day year DaySum counts with.
constexpr int DAYS_OF_MONTH = 30;
constexpr int MONTHS_OF_YEAR = 12;
constexpr int DAYS_OF_WEEK = 5;

// Has to stay in rising order, because SlgWmap_HunterQuestCalcRank stops at the first threshold
// above the points.
constexpr int hunter_rank_point[] = {
    SLG_HUNTER_RANK_POINT_D, SLG_HUNTER_RANK_POINT_C, SLG_HUNTER_RANK_POINT_B,
    SLG_HUNTER_RANK_POINT_A, SLG_HUNTER_RANK_POINT_S,
};

// The records are fetched anew on each call, so no pointer to saved data is held here between
// calls.
SlgWorldmapSaveData* W() { return SlgSavedataGetWorldmap(); }
SlgHunterQuestSaveData* H() { return SlgSavedataGetHunterQuest(); }
SlgShopSaveData* S() { return SlgSavedataGetShop(); }

// Central index check for places; index 0 passes, though SlgWmap_DataInit starts at 1.
SlgWmapPlaceWork* PlaceWork(int place_id) {
    return place_id >= 0 && place_id < SLG_WMAP_PLACE_MAX ? &W()->place_work[place_id] : nullptr;
}

SlgWmapRouteWork* RouteWork(int route_id) {
    return route_id >= 0 && route_id < SLG_WMAP_ROUTE_MAX ? &W()->route_work[route_id] : nullptr;
}

// Goes from place to shop to slot. Slot ids count from 1, so id 1 is array entry 0; a place
// without a shop becomes shop number -1, which the next look-up answers with null.
SlgShop_RareItemWork* RareSlot(int place_id, int id) {
    SlgShop_ItemShopWork* shop = SlgShop_ItemShopGetSaveData(SlgShop_GetShopNo(place_id));
    if (!shop || id < 1 || id > SLG_SHOP_RAREITEM_MAX) return nullptr;
    return &shop->rareitem_work[id - 1];
}

// Each half of the byte is one decimal digit: 0x27 gives 2 * 10 + 7 = 27.
int BcdToInt(u_char v) { return (v >> 4) * 10 + (v & 0x0F); }

// Only differences between two results mean anything. Day 30 of month 12 in year 0 gives 390 and
// day 1 of month 1 in year 1 gives 391, so they are one day apart.
int DaySum(int year, int month, int day) { return year * 360 + month * DAYS_OF_MONTH + day; }

int Today() { return DaySum(SlgWmap_GetYear(), SlgWmap_GetMonth(), SlgWmap_GetDay()); }

// Stores the place and raises the flag together, so a raised flag comes with the id of its
// request.
char _SlgWmap_SetMapSelectFlag(int place_id) {
    SlgWmap_Global_Work.map_select_place_id = static_cast<int16_t>(place_id);
    return SlgWmap_Global_Work.map_select_flag = 1;
}
// Lowers the flag but leaves the old place id behind, so the id means something only while the
// flag is up. The route pair below behaves the same way.
char _SlgWmap_ResetMapSelectFlag() { return SlgWmap_Global_Work.map_select_flag = 0; }
char _SlgWmap_GetMapSelectFlag() { return SlgWmap_Global_Work.map_select_flag; }
short _SlgWmap_GetMapSelectPlaceID() { return SlgWmap_Global_Work.map_select_place_id; }
char _SlgWmap_SetMapMoveFlag(int route_id) {
    SlgWmap_Global_Work.map_move_route_id = static_cast<int16_t>(route_id);
    return SlgWmap_Global_Work.map_move_flag = 1;
}
char _SlgWmap_ResetMapMoveFlag() { return SlgWmap_Global_Work.map_move_flag = 0; }
char _SlgWmap_GetMapMoveFlag() { return SlgWmap_Global_Work.map_move_flag; }
short _SlgWmap_GetMapMoveRouteID() { return SlgWmap_Global_Work.map_move_route_id; }

}  // namespace

// ---- World-map record ---------------------------------------------------------

short SlgWmap_GetSide() { return W()->side; }
// The value is narrowed to eight bits for the save, and the return value is the narrowed one.
short SlgWmap_SetSide(short side) { return W()->side = static_cast<int8_t>(side); }
short SlgWmap_GetPlaceID() { return W()->place_id; }
short SlgWmap_SetPlaceID(short place_id) { return W()->place_id = place_id; }
short SlgWmap_GetCursor() { return W()->cursor; }
short SlgWmap_SetCursor(short cursor) { return W()->cursor = cursor; }
char SlgWmap_GetAutoMoveFlag() { return W()->move_flag; }
char SlgWmap_SetAutoMoveFlag(char flag) { return W()->move_flag = flag; }
int SlgWmap_GetStartType() { return W()->start_type; }
short SlgWmap_SetStartType(short start_type) { return W()->start_type = static_cast<int8_t>(start_type); }
char SlgWmap_GetNoWorldMapFlag() { return W()->no_worldmap_flag; }
char SlgWmap_SetNoWorldMapFlag(char flag) { return W()->no_worldmap_flag = flag; }
char SlgWmap_GetNoTownFlag() { return W()->no_town_flag; }
char SlgWmap_SetNoTownFlag(char flag) { return W()->no_town_flag = flag; }
char SlgWmap_GetNoCaravanFlag() { return W()->no_caravan_flag; }
char SlgWmap_SetNoCaravanFlag(char flag) { return W()->no_caravan_flag = flag; }
char SlgWmap_GetOptionFlag() { return W()->option_flag; }
char SlgWmap_SetOptionFlag(char flag) { return W()->option_flag = flag; }

short SlgWmap_GetPlaceFlag(int place_id) {
    const SlgWmapPlaceWork* p = PlaceWork(place_id);
    return p ? p->flag : 0;
}

short SlgWmap_SetPlaceFlag(int place_id, short flag) {
    if (SlgWmapPlaceWork* p = PlaceWork(place_id)) p->flag = static_cast<int8_t>(flag);
    // Reading back shows the caller what was really kept: a bad place gives 0, whatever was passed
    // in.
    return SlgWmap_GetPlaceFlag(place_id);
}

short SlgWmap_GetPlaceStep(int place_id) {
    const SlgWmapPlaceWork* p = PlaceWork(place_id);
    return p ? p->step : 0;
}

short SlgWmap_SetPlaceStep(int place_id, short step) {
    if (SlgWmapPlaceWork* p = PlaceWork(place_id)) p->step = static_cast<int8_t>(step);
    return SlgWmap_GetPlaceStep(place_id);
}

int SlgWmap_CheckCommandMask(int place_id, int mask_no) {
    const SlgWmapPlaceWork* p = PlaceWork(place_id);
    if (!p || mask_no < 0 || mask_no > 15) return 0;
    // One bit per command, 0 to 15. The unsigned casts treat bit 15, the sign bit of the stored
    // value, like the others.
    return (static_cast<uint16_t>(p->mask) >> mask_no) & 1;
}

void SlgWmap_SetCommandMask(int place_id, int mask_no) {
    SlgWmapPlaceWork* p = PlaceWork(place_id);
    if (!p || mask_no < 0 || mask_no > 15) return;
    p->mask = static_cast<int16_t>(static_cast<uint16_t>(p->mask) | (1u << mask_no));
}

void SlgWmap_ResetCommandMask(int place_id, int mask_no) {
    SlgWmapPlaceWork* p = PlaceWork(place_id);
    if (!p || mask_no < 0 || mask_no > 15) return;
    p->mask = static_cast<int16_t>(static_cast<uint16_t>(p->mask) & ~(1u << mask_no));
}

void SlgWmap_ClearCommandMask(int place_id, short mask) {
    // Replaces all 16 bits with `mask`, so passing 0 clears them and any other value sets that
    // pattern.
    if (SlgWmapPlaceWork* p = PlaceWork(place_id)) p->mask = mask;
}

u_char SlgWmap_GetTownFlag(int place_id, int flag_no) {
    const SlgWmapPlaceWork* p = PlaceWork(place_id);
    if (!p || flag_no < 0 || flag_no >= SLG_WMAP_TOWN_MAX) return 0;
    // Stored signed but handed out unsigned, so 200 is kept as -56 and reads back as 200.
    return static_cast<u_char>(p->town_flag[flag_no]);
}

u_char SlgWmap_SetTownFlag(int place_id, int flag_no, u_char flag) {
    SlgWmapPlaceWork* p = PlaceWork(place_id);
    if (p && flag_no >= 0 && flag_no < SLG_WMAP_TOWN_MAX) p->town_flag[flag_no] = static_cast<int8_t>(flag);
    return SlgWmap_GetTownFlag(place_id, flag_no);
}

short SlgWmap_GetRouteFlag(int route_id) {
    const SlgWmapRouteWork* r = RouteWork(route_id);
    return r ? r->flag : 0;
}

short SlgWmap_SetRouteFlag(int route_id, short flag) {
    if (SlgWmapRouteWork* r = RouteWork(route_id)) r->flag = flag;
    return SlgWmap_GetRouteFlag(route_id);
}

// ---- Calendar ---------------------------------------------------------------------

char SlgWmap_GetDay() { return W()->day; }
char SlgWmap_GetMonth() { return W()->month; }
int SlgWmap_GetWeek() { return W()->week; }
// Only the low byte of the year gets through; years 0 to 127 come out unchanged.
char SlgWmap_GetYear() { return static_cast<char>(static_cast<int8_t>(W()->year & 0xFF)); }
char SlgWmap_SetDay(char day) { return W()->day = day; }
char SlgWmap_SetMonth(char month) { return W()->month = month; }
char SlgWmap_SetWeek(char week) { return W()->week = week; }
int SlgWmap_SetYear(int year) {
    // The full 32-bit year is saved, although SlgWmap_GetYear passes on only its low byte.
    W()->year = static_cast<uint32_t>(year);
    return static_cast<int>(W()->year);
}

void SlgWmap_SetDate(int day, int month, int week) {
    SlgWorldmapSaveData* w = W();
    uint32_t year = w->year;
    // A date earlier than the current one is taken to lie in the next year: going from month 12 to
    // month 3 adds one, while the same date adds none. The test has to come before the old day and
    // month are overwritten.
    if (w->month > month || (w->month == month && day < w->day)) year++;
    w->day = static_cast<int8_t>(day);
    w->month = static_cast<int8_t>(month);
    w->week = static_cast<int8_t>(week);
    w->year = year;
}

void SlgWmap_IncDate() {
    SlgWorldmapSaveData* w = W();
    // Day 30 of month 12 rolls over to day 1 of month 1 with the year raised by one.
    if (++w->day > DAYS_OF_MONTH) {
        w->day = 1;
        if (++w->month > MONTHS_OF_YEAR) {
            w->month = 1;
            w->year++;
        }
    }
    // The weekday runs through 1 to 5 independently of day and month.
    if (++w->week > DAYS_OF_WEEK) w->week = 1;
}

void SlgWmap_AddDate(int addday) {
    SlgWorldmapSaveData* w = W();
    // Works from a day counted from 0 so that division gives the months passed. Day 28 of month 12
    // plus 5 makes d 32 and m 13, which ends as day 3 of month 1, one year on.
    const int d = w->day + addday - 1;
    const int m = w->month + d / DAYS_OF_MONTH;
    w->day = static_cast<int8_t>(d % DAYS_OF_MONTH + 1);
    w->month = static_cast<int8_t>((m - 1) % MONTHS_OF_YEAR + 1);
    w->year += static_cast<uint32_t>((m - 1) / MONTHS_OF_YEAR);
    // Weekday 4 plus 5 days gives 8 % 5 + 1 = 4, a full week later. `addday` must be 0 or more:
    // weekday 1 with -1 would come out as 0.
    w->week = static_cast<int8_t>((w->week + addday - 1) % DAYS_OF_WEEK + 1);
}

// ---- Unsaved work -------------------------------------------------------------------

void SlgWmap_SetMapSelectFlag(int place_id) { _SlgWmap_SetMapSelectFlag(place_id); }
void SlgWmap_ResetMapSelectFlag() { _SlgWmap_ResetMapSelectFlag(); }
int SlgWmap_GetMapSelectFlag() { return _SlgWmap_GetMapSelectFlag(); }
int SlgWmap_GetMapSelectPlaceID() { return _SlgWmap_GetMapSelectPlaceID(); }
void SlgWmap_SetMapMoveFlag(int route_id) { _SlgWmap_SetMapMoveFlag(route_id); }
void SlgWmap_ResetMapMoveFlag() { _SlgWmap_ResetMapMoveFlag(); }
int SlgWmap_GetMapMoveFlag() { return _SlgWmap_GetMapMoveFlag(); }
int SlgWmap_GetMapMoveRouteID() { return _SlgWmap_GetMapMoveRouteID(); }
char SlgWmap_GetMenuJumpFlag() { return SlgWmap_Global_Work.menu_jump_flag; }
// Part of the unsaved work, so the value is lost when the program ends, unlike the option and town
// flags in the save.
char SlgWmap_SetMenuJumpFlag(char flag) { return SlgWmap_Global_Work.menu_jump_flag = flag; }
char SlgWmap_GetMapMode() { return SlgWmap_Global_Work.map_mode; }
char SlgWmap_SetMapMode(char flag) { return SlgWmap_Global_Work.map_mode = flag; }
int SlgWmap_GetShopMode() { return SlgWmap_Global_Work.shop_mode; }
char SlgWmap_SetShopMode(char flag) { return SlgWmap_Global_Work.shop_mode = flag; }

// ---- Hunter guild ---------------------------------------------------------------------

SlgWmap_HunterQuestData* SlgWmap_HunterQuestGetData(int quest_id) {
    // Fetches and checks the table on each call. Code that walks many quests can get the table
    // once and call SlgWmap_HunterQuestGetRecord instead.
    if (quest_id < 0 || quest_id >= SLG_HUNTERQUEST_NUM) return nullptr;
    return SlgWmap_HunterQuestGetRecord(SlgWmap_HunterQuestGetTable(), quest_id);
}

SlgWmap_HunterQuestData* SlgWmap_HunterQuestGetTable() {
    // The table comes from the disc: use it only when it holds every quest.
    auto* table = static_cast<SlgWmap_HunterQuestData*>(DarDataAddress(SLG_HUNTERQUEST_DATA_NO));
    // A table that is too short is refused as a whole, so indexing it below SLG_HUNTERQUEST_NUM
    // stays inside the entry. The pointer refers to archive data and is not the caller's to free.
    if (!table || DarDataSize(SLG_HUNTERQUEST_DATA_NO) < SLG_HUNTERQUEST_NUM * sizeof(SlgWmap_HunterQuestData)) {
        return nullptr;
    }
    return table;
}

SlgWmap_HunterQuestData* SlgWmap_HunterQuestGetRecord(SlgWmap_HunterQuestData* table, int quest_id) {
    // The range is checked again because callers may come here directly with a table of their own.
    if (!table || quest_id < 0 || quest_id >= SLG_HUNTERQUEST_NUM) return nullptr;
    // A record is used only when the id it carries is its index (the lists
    // pass that id on) and its state flag is a byte flag, the only kind that
    // holds the states 0..8: any other would write over a story flag.
    SlgWmap_HunterQuestData* q = &table[quest_id];
    if (q->no != quest_id || q->status_flag < static_cast<int32_t>(GFLAG_BIT_LOW_END) ||
        q->status_flag >= static_cast<int32_t>(GFLAG_BYTE_END)) {
        return nullptr;
    }
    return q;
}

int SlgWmap_HunterQuestGetNum() { return SLG_HUNTERQUEST_NUM; }

SlgHunterQuestWork* SlgWmap_HunterQuestGetSaveData(int quest_id) {
    // The limit here is the number of save slots, a separate constant from the number of quests in
    // the disc table.
    if (quest_id < 0 || quest_id >= SLG_HUNTERQUEST_SAVE_MAX) return nullptr;
    return &H()->hq_save_data[quest_id];
}

// One getter and setter pair per quest field; the setters return the value
// read back, so an out-of-range quest answers 0 either way.
#define SLG_HQ_FIELD(Name, field, Type)                                             \
    int SlgWmap_HunterQuestGet##Name(int quest_id) {                                \
        const SlgHunterQuestWork* q = SlgWmap_HunterQuestGetSaveData(quest_id);     \
        return q ? static_cast<int>(q->field) : 0;                                  \
    }                                                                               \
    int SlgWmap_HunterQuestSet##Name(int quest_id, int value) {                     \
        if (SlgHunterQuestWork* q = SlgWmap_HunterQuestGetSaveData(quest_id)) {     \
            q->field = static_cast<Type>(value);                                    \
        }                                                                           \
        return SlgWmap_HunterQuestGet##Name(quest_id);                              \
    }

// The third argument is the stored width. Setters cut the value down to it and getters widen it
// back to int, so 200 written to an int8_t field reads back as -56.
SLG_HQ_FIELD(CharaID, chara_id, int32_t)
SLG_HQ_FIELD(State, state, int8_t)
SLG_HQ_FIELD(Result, result, int8_t)
SLG_HQ_FIELD(FirstDay, first_day, int8_t)
SLG_HQ_FIELD(FirstMonth, first_month, int8_t)
SLG_HQ_FIELD(FirstYear, first_year, uint32_t)
SLG_HQ_FIELD(StartDay, start_day, int8_t)
SLG_HQ_FIELD(StartMonth, start_month, int8_t)
SLG_HQ_FIELD(StartYear, start_year, uint32_t)
SLG_HQ_FIELD(EndDay, end_day, int8_t)
SLG_HQ_FIELD(EndMonth, end_month, int8_t)
SLG_HQ_FIELD(EndYear, end_year, uint32_t)
#undef SLG_HQ_FIELD

void SlgWmap_HunterQuestSetStartDate(int quest_id) {
    // Stamps the quest with the current calendar date, from which SlgWmap_HunterQuestCheckStartSub
    // later counts the days.
    SlgWmap_HunterQuestSetStartDay(quest_id, SlgWmap_GetDay());
    SlgWmap_HunterQuestSetStartMonth(quest_id, SlgWmap_GetMonth());
    SlgWmap_HunterQuestSetStartYear(quest_id, SlgWmap_GetYear());
}

void SlgWmap_HunterQuestSetEndDate(int quest_id) {
    SlgWmap_HunterQuestSetEndDay(quest_id, SlgWmap_GetDay());
    SlgWmap_HunterQuestSetEndMonth(quest_id, SlgWmap_GetMonth());
    // Uses the same shortened year as Today(), so both sides of the later subtraction are in the
    // same form.
    SlgWmap_HunterQuestSetEndYear(quest_id, SlgWmap_GetYear());
}

int SlgWmap_HunterQuestGetRank() { return H()->hunter_rank; }
// Rank and points are saved separately: changing the points leaves the rank alone until the result
// of SlgWmap_HunterQuestCalcRank is stored here.
int SlgWmap_HunterQuestSetRank(int rank) { return H()->hunter_rank = static_cast<int16_t>(rank); }
int SlgWmap_HunterQuestGetPoint() { return H()->hunter_point; }
int SlgWmap_HunterQuestSetPoint(int point) { return H()->hunter_point = point; }
// Adds without a limit and returns the new total; a negative value takes points away.
int SlgWmap_HunterQuestAddPoint(int point) { return H()->hunter_point += point; }

int SlgWmap_HunterQuestGetHistoryFlag(int quest_id) {
    if (quest_id < 0 || quest_id >= SLG_HUNTERQUEST_SAVE_MAX) return 0;
    return H()->histry_flag[quest_id];
}

int SlgWmap_HunterQuestSetHistoryFlag(int quest_id, int flag) {
    if (quest_id >= 0 && quest_id < SLG_HUNTERQUEST_SAVE_MAX) H()->histry_flag[quest_id] = static_cast<int8_t>(flag);
    return SlgWmap_HunterQuestGetHistoryFlag(quest_id);
}

int SlgWmap_HunterQuestCalcRank() {
    const int point = SlgWmap_HunterQuestGetPoint();
    // The rank is the number of thresholds reached, 0 to 5. Points equal to a threshold count as
    // reaching it, so a total between the second and third gives 2. Nothing is stored.
    int rank = 0;
    for (const int threshold : hunter_rank_point) {
        if (point < threshold) return rank;
        rank++;
    }
    return rank;
}

int SlgWmap_HunterQuestCheckStartDate(int quest_id) {
    const bool today = SlgWmap_GetDay() == SlgWmap_HunterQuestGetStartDay(quest_id) &&
                       SlgWmap_GetMonth() == SlgWmap_HunterQuestGetStartMonth(quest_id) &&
                       SlgWmap_GetYear() == SlgWmap_HunterQuestGetStartYear(quest_id);
    // Note the sense: 0 means the quest started today and 1 means any other date.
    return today ? 0 : 1;
}

int SlgWmap_HunterQuestCheckStartSub(int quest_id) {
    // Days since the start. From day 28 of month 3 to day 2 of month 4 it is 122 - 118 = 4; a
    // start date still ahead gives a negative number.
    return Today() - DaySum(SlgWmap_HunterQuestGetStartYear(quest_id), SlgWmap_HunterQuestGetStartMonth(quest_id),
                            SlgWmap_HunterQuestGetStartDay(quest_id));
}

int SlgWmap_HunterQuestCheckEndSub(int quest_id) {
    // The same count for the end date, 0 on the day the quest ended.
    return Today() - DaySum(SlgWmap_HunterQuestGetEndYear(quest_id), SlgWmap_HunterQuestGetEndMonth(quest_id),
                            SlgWmap_HunterQuestGetEndDay(quest_id));
}

int SlgWmap_HunterQuestCheckTimeLimit(int quest_id) {
    const SlgWmap_HunterQuestData* q = SlgWmap_HunterQuestGetData(quest_id);
    if (!q) return 0;
    // The state is read from the game flag the record names, not from the state field in the save
    // slot.
    const int state = gFlagGetValue(static_cast<u_int>(q->status_flag));
    if (state < SLG_HUNTERQUEST_STATE_WAIT || state > SLG_HUNTERQUEST_STATE_END) return 0;
    // A limit of 0 or less means the quest has none.
    if (q->timelimit <= 0) return 0;
    // Days left: a limit of 10 with 4 days gone gives 6, with 12 gone -2. On the last day this is
    // 0, the same answer as for a quest without a running limit, so callers cannot tell the two
    // apart by it.
    return q->timelimit - SlgWmap_HunterQuestCheckStartSub(quest_id);
}

// ---- Shops ----------------------------------------------------------------------------

int SlgShop_GetShopNo(int place_id) {
    const int shop_id = SlgWmap_GetPlaceItemShopNo(place_id);
    // Shop id 0 marks a place without an item shop.
    if (shop_id == 0) return -1;
    for (int i = 0; i < SLG_SHOP_ITEMSHOP_MAX; i++) {
        // The position in slg_shop_item_data, not the shop id, is the index into the saved shop
        // work. Reordering that table would tie saved stock to other shops.
        if (slg_shop_item_data[i].shop_id == shop_id) return i;
    }
    return -1;
}

SlgShop_ItemShopWork* SlgShop_ItemShopGetSaveData(int shop_no) {
    if (shop_no < 0 || shop_no >= SLG_SHOP_ITEMSHOP_MAX) return nullptr;
    return &S()->slg_itemshop_work[shop_no];
}

// One getter and setter pair per rare-slot field; a place without a shop or
// a slot outside 1..10 reads 0 and keeps nothing.
#define SLG_RARE_FIELD(Name, field, Type)                                            \
    Type SlgShop_ItemShopGet##Name(int place_id, int id) {                           \
        const SlgShop_RareItemWork* r = RareSlot(place_id, id);                      \
        return r ? static_cast<Type>(r->field) : 0;                                  \
    }                                                                                \
    Type SlgShop_ItemShopSet##Name(int place_id, int id, Type value) {               \
        if (SlgShop_RareItemWork* r = RareSlot(place_id, id)) r->field = value;      \
        return SlgShop_ItemShopGet##Name(place_id, id);                              \
    }

// The third argument is the type the getter and setter pass, which may differ from the type of the
// saved field.
SLG_RARE_FIELD(RareitemCheckTime, check_time, u_long)
SLG_RARE_FIELD(RareitemID, id, short)
SLG_RARE_FIELD(RareitemNum, num, char)
#undef SLG_RARE_FIELD

int SlgShop_ItemShopGetCHPPoint() { return S()->chp_point; }
int SlgShop_ItemShopSetCHPPoint(int point) { return S()->chp_point = point; }
int SlgShop_ItemShopAddCHPPoint(int point) { return S()->chp_point += point; }
// Takes points away: `point` is the amount to subtract, given as a positive number. The total is
// not held at 0.
int SlgShop_ItemShopAddSubPoint(int point) { return S()->chp_point -= point; }

u_short SlgShop_ItemShopGetCHPItem(int no) {
    // An out-of-range slot reads the same as one cleared to 0.
    if (no < 0 || no >= SLG_SHOP_CHP_ITEM_MAX) return 0;
    return S()->chp_item[no];
}

u_short SlgShop_ItemShopSetCHPItem(int no, u_short item_id) {
    if (no >= 0 && no < SLG_SHOP_CHP_ITEM_MAX) S()->chp_item[no] = item_id;
    return SlgShop_ItemShopGetCHPItem(no);
}

int SlgWmap_GetCIPLevel() {
    const int point = SlgShop_ItemShopGetCHPPoint();
    // Each bound belongs to the higher level: 199 points give 0, 200 give 1, 500 give 2 and 1000
    // give 3.
    if (point < 200) return 0;
    if (point < 500) return 1;
    if (point < 1000) return 2;
    return 3;
}

// ---- New game -------------------------------------------------------------------------

void SlgWmap_DataInit() {
    // Goes through the setters above, starting at place 1, so place 0 is not touched.
    for (int place = 1; place < SLG_WMAP_PLACE_MAX; place++) {
        SlgWmap_SetPlaceFlag(place, 0);
        SlgWmap_SetPlaceStep(place, 0);
        SlgWmap_ClearCommandMask(place, 0);
        // Places without a shop have no rare slots to clear.
        if (SlgShop_GetShopNo(place) == -1) continue;
        for (int id = 1; id <= SLG_SHOP_RAREITEM_MAX; id++) {
            SlgShop_ItemShopSetRareitemID(place, id, 0);
            SlgShop_ItemShopSetRareitemNum(place, id, 0);
            SlgShop_ItemShopSetRareitemCheckTime(place, id, 0);
        }
    }
    for (int route = 0; route < SLG_WMAP_ROUTE_MAX; route++) SlgWmap_SetRouteFlag(route, 0);

    // Has to follow the loop above, which sets the flags of all places from 1 on to 0.
    SlgWmap_SetPlaceFlag(2, SLG_WMAP_PLACE_DONE);
    SlgWmap_SetPlaceFlag(1, SLG_WMAP_PLACE_DONE);
    SlgWmap_SetPlaceID(2);
    SlgWmap_SetCursor(2);
    SlgWmap_SetSide(0);
    SlgWmap_SetYear(0);

    // The campaign starts on the console's local day and month.
    sceCdCLOCK rtc{};
    sceCdReadClock(&rtc);
    // The conversion to local time works on the clock's BCD digits, so it comes before BcdToInt.
    sceScfGetLocalTimefromRTC(&rtc);
    int day = BcdToInt(rtc.day);
    int month = BcdToInt(rtc.month);
    // The game's months end at 30, so a clock showing the 31st starts on day 30.
    if (day > DAYS_OF_MONTH) day = DAYS_OF_MONTH;
    // A clock that reads nothing sensible starts on the first of the month.
    if (day < 1) day = 1;
    if (month < 1 || month > MONTHS_OF_YEAR) month = 1;
    // The weekday starts at 1 whatever the real one is. The date has to be set before the quest
    // loop below, which copies it.
    SlgWmap_SetDate(day, month, 1);

    // Both modes start at -1 here, unlike the 0 they hold at program start.
    SlgWmap_SetMapMode(-1);
    SlgWmap_SetShopMode(-1);
    SlgWmap_SetStartType(0);
    SlgWmap_SetNoWorldMapFlag(0);
    SlgWmap_SetNoTownFlag(0);
    SlgWmap_SetNoCaravanFlag(0);
    SlgWmap_SetOptionFlag(0);

    for (int quest = 0; quest < SLG_HUNTERQUEST_NUM; quest++) {
        if (const SlgWmap_HunterQuestData* q = SlgWmap_HunterQuestGetData(quest)) {
            // Quest 0 begins in state 6 and the others in 0. A quest without a usable record has
            // no flag to write, but its save slot is still reset below.
            gFlagSetValue(static_cast<u_int>(q->status_flag), quest == 0 ? 6 : 0);
        }
        SlgWmap_HunterQuestSetCharaID(quest, 0);
        // Gives each quest the campaign's first day as its start date, so day counts begin from a
        // real date.
        SlgWmap_HunterQuestSetStartDate(quest);
        SlgWmap_HunterQuestSetHistoryFlag(quest, 0);
    }

    SlgWmap_HunterQuestSetRank(SLG_HUNTER_RANK_E);
    SlgWmap_HunterQuestSetPoint(0);
    // 200 points is the lower bound of level 1 in SlgWmap_GetCIPLevel, so a new game starts at
    // that level, not at 0.
    SlgShop_ItemShopSetCHPPoint(200);
    for (int i = 0; i < SLG_SHOP_CHP_ITEM_MAX; i++) SlgShop_ItemShopSetCHPItem(i, 0);
    // Comes after the loop that empties the list, leaving items 1 and 2 in the first two slots.
    SlgShop_ItemShopSetCHPItem(0, 1);
    SlgShop_ItemShopSetCHPItem(1, 2);
}
