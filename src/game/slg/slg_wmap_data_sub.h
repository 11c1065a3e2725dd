// The campaign records of the world map, the hunter guild and the item shops,
// the world map's unsaved work, and the accessors through which the rest of
// the game reads and writes them. The records sit in the game-state block and
// are saved with it, so their layouts are a stored format.
//
// Indices (places, routes, quests, shops, rare-item slots, customer items,
// town facilities, mask bits) come from cards and scripts: a getter given one
// out of range answers 0 (null for an address), a setter does nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zu/zu_types.h"

// ---- Stored records --------------------------------------------------------

constexpr int SLG_WMAP_PLACE_MAX = 26;
constexpr int SLG_WMAP_ROUTE_MAX = 24;
constexpr int SLG_HUNTERQUEST_SAVE_MAX = 100;
constexpr int SLG_HUNTERQUEST_NUM = 86;
constexpr int SLG_SHOP_ITEMSHOP_MAX = 30;
constexpr int SLG_SHOP_RAREITEM_MAX = 10;
constexpr int SLG_SHOP_CHP_ITEM_MAX = 28;
// Data archive entry of the hunter-quest records.
constexpr u_int SLG_HUNTERQUEST_DATA_NO = 38676;

enum {
    SLG_WMAP_PLACE_NO_PASSAGE = 0,
    SLG_WMAP_PLACE_PASSAGE_STANDBY = 1,
    SLG_WMAP_PLACE_PASSAGE = 2,
    SLG_WMAP_PLACE_DONE = 3,
};
enum {
    SLG_WMAP_ROUTE_NO_PASSAGE = 0,
    SLG_WMAP_ROUTE_PASSAGE_STANDBY = 1,
    SLG_WMAP_ROUTE_PASSAGE = 2,
    SLG_WMAP_ROUTE_DONE = 3,
};
// Bit numbers of a place's command mask.
enum {
    SLG_WMAP_MASK_ITEMSHOP = 0,
    SLG_WMAP_MASK_SMITH = 1,
    SLG_WMAP_MASK_RUNEMASTER = 2,
    SLG_WMAP_MASK_HUNTERGUILD = 3,
    SLG_WMAP_MASK_TALK = 4,
    SLG_WMAP_MASK_FREEEVENT = 5,
    SLG_WMAP_MASK_MAINEVENT = 6,
    SLG_WMAP_MASK_FREEBATTLE = 7,
    SLG_WMAP_MASK_TOWNEXIT = 8,
    SLG_WMAP_MASK_CAMPEXIT = 9,
    SLG_WMAP_MASK_RUDA_LABYRINTH = 10,
};
// Indices of a place's town facility bytes.
enum {
    SLG_WMAP_TOWN_ITEMSHOP = 0,
    SLG_WMAP_TOWN_SMITH = 1,
    SLG_WMAP_TOWN_RUNEMASTER = 2,
    SLG_WMAP_TOWN_HUNTERGUILD = 3,
    SLG_WMAP_TOWN_TALK = 4,
    SLG_WMAP_TOWN_FREEEVENT = 5,
    SLG_WMAP_TOWN_MAINEVENT = 6,
    SLG_WMAP_TOWN_RUDA_LABYRINTH = 7,
    SLG_WMAP_TOWN_CARAVAN = 8,
    SLG_WMAP_TOWN_MAX = 9,
};
enum {
    SLG_HUNTERQUEST_STATE_YET = 0,
    SLG_HUNTERQUEST_STATE_NEW = 1,
    SLG_HUNTERQUEST_STATE_WAIT = 2,
    SLG_HUNTERQUEST_STATE_OVER = 3,
    SLG_HUNTERQUEST_STATE_ACTIVE = 4,
    SLG_HUNTERQUEST_STATE_END = 5,
};
enum {
    SLG_HUNTERQUEST_RESULT_YET = 0,
    SLG_HUNTERQUEST_RESULT_SUCCESS = 1,
    SLG_HUNTERQUEST_RESULT_FAIL = 2,
    SLG_HUNTERQUEST_RESULT_TIMEOVER = 3,
};
enum {
    SLG_HUNTER_RANK_E = 0,
    SLG_HUNTER_RANK_D = 1,
    SLG_HUNTER_RANK_C = 2,
    SLG_HUNTER_RANK_B = 3,
    SLG_HUNTER_RANK_A = 4,
    SLG_HUNTER_RANK_S = 5,
};
enum {
    SLG_HUNTER_RANK_POINT_E = 0,
    SLG_HUNTER_RANK_POINT_D = 1000,
    SLG_HUNTER_RANK_POINT_C = 2000,
    SLG_HUNTER_RANK_POINT_B = 3000,
    SLG_HUNTER_RANK_POINT_A = 4000,
    SLG_HUNTER_RANK_POINT_S = 5000,
};

struct SlgWmapPlaceWork {
    int8_t flag;            // SLG_WMAP_PLACE_*
    int8_t step;
    int16_t mask;           // one bit per SLG_WMAP_MASK_*
    int8_t town_flag[SLG_WMAP_TOWN_MAX];
    u_char pad;
};
static_assert(sizeof(SlgWmapPlaceWork) == 14);
static_assert(offsetof(SlgWmapPlaceWork, town_flag) == 4);

struct SlgWmapRouteWork {
    int16_t flag;           // SLG_WMAP_ROUTE_*
    int16_t step;
};
static_assert(sizeof(SlgWmapRouteWork) == 4);

struct SlgWorldmapSaveData {
    int8_t side;
    int8_t move_flag;
    int16_t place_id;
    int16_t cursor;
    int8_t day;             // 1..30
    int8_t month;           // 1..12
    int8_t week;            // 1..5
    int8_t option_flag;
    u_char pad0[2];
    uint32_t year;
    SlgWmapPlaceWork place_work[SLG_WMAP_PLACE_MAX];
    SlgWmapRouteWork route_work[SLG_WMAP_ROUTE_MAX];
    int8_t start_type;
    int8_t no_worldmap_flag;
    int8_t no_caravan_flag;
    int8_t no_town_flag;
    int8_t freebattle_flag;
    int8_t map_move_flag;
    int8_t map_move_route_id;
    int8_t map_select_flag;
    int16_t map_select_place_id;
    u_char pad1[2];
};
static_assert(sizeof(SlgWorldmapSaveData) == 488);
static_assert(offsetof(SlgWorldmapSaveData, place_id) == 2);
static_assert(offsetof(SlgWorldmapSaveData, cursor) == 4);
static_assert(offsetof(SlgWorldmapSaveData, day) == 6);
static_assert(offsetof(SlgWorldmapSaveData, option_flag) == 9);
static_assert(offsetof(SlgWorldmapSaveData, year) == 12);
static_assert(offsetof(SlgWorldmapSaveData, place_work) == 16);
static_assert(offsetof(SlgWorldmapSaveData, route_work) == 380);
static_assert(offsetof(SlgWorldmapSaveData, start_type) == 476);
static_assert(offsetof(SlgWorldmapSaveData, no_caravan_flag) == 478);
static_assert(offsetof(SlgWorldmapSaveData, no_town_flag) == 479);
static_assert(offsetof(SlgWorldmapSaveData, map_select_place_id) == 484);

struct SlgHunterQuestWork {
    int8_t state;           // SLG_HUNTERQUEST_STATE_*
    int8_t result;          // SLG_HUNTERQUEST_RESULT_*
    int8_t first_day, first_month, first_week;
    u_char pad0[3];
    uint32_t first_year;
    int8_t start_day, start_month, start_week;
    u_char pad1;
    uint32_t start_year;
    int8_t end_day, end_month, end_week;
    u_char pad2;
    uint32_t end_year;
    int32_t chara_id;       // the character sent on the quest
};
static_assert(sizeof(SlgHunterQuestWork) == 32);
static_assert(offsetof(SlgHunterQuestWork, first_year) == 8);
static_assert(offsetof(SlgHunterQuestWork, start_day) == 12);
static_assert(offsetof(SlgHunterQuestWork, start_year) == 16);
static_assert(offsetof(SlgHunterQuestWork, end_day) == 20);
static_assert(offsetof(SlgHunterQuestWork, end_year) == 24);
static_assert(offsetof(SlgHunterQuestWork, chara_id) == 28);

struct SlgHunterQuestSaveData {
    int32_t hunter_point;
    int16_t hunter_rank;    // SLG_HUNTER_RANK_*
    u_char pad[2];
    SlgHunterQuestWork hq_save_data[SLG_HUNTERQUEST_SAVE_MAX];
    int8_t histry_flag[SLG_HUNTERQUEST_SAVE_MAX];  // kept when a cleared game restarts
};
static_assert(sizeof(SlgHunterQuestSaveData) == 3308);
static_assert(offsetof(SlgHunterQuestSaveData, hunter_rank) == 4);
static_assert(offsetof(SlgHunterQuestSaveData, hq_save_data) == 8);
static_assert(offsetof(SlgHunterQuestSaveData, histry_flag) == 3208);

struct SlgShop_RareItemWork {
    uint64_t check_time;    // minutes of play time at the last restock check
    int16_t id;
    int8_t num;
    u_char pad[5];
};
static_assert(sizeof(SlgShop_RareItemWork) == 16);
static_assert(offsetof(SlgShop_RareItemWork, id) == 8);
static_assert(offsetof(SlgShop_RareItemWork, num) == 10);

struct SlgShop_ItemShopWork {
    SlgShop_RareItemWork rareitem_work[SLG_SHOP_RAREITEM_MAX];
};
static_assert(sizeof(SlgShop_ItemShopWork) == 160);

struct SlgShopSaveData {
    SlgShop_ItemShopWork slg_itemshop_work[SLG_SHOP_ITEMSHOP_MAX];
    int32_t chp_point;
    uint16_t chp_item[SLG_SHOP_CHP_ITEM_MAX];
    u_char pad[4];
};
static_assert(sizeof(SlgShopSaveData) == 4864);
static_assert(offsetof(SlgShopSaveData, chp_point) == 4800);
static_assert(offsetof(SlgShopSaveData, chp_item) == 4804);

// One record of the hunter-quest table (data archive entry 38676), read in
// place.
struct SlgWmap_HunterQuestData {
    int16_t no;
    int16_t title_msg_id;
    int16_t name_msg_id;
    int16_t quest_msg_id;
    int16_t quest2_msg_id;
    int16_t success_msg_id;
    int16_t fail_msg_id;
    int16_t timeover_msg_id;
    int16_t type;
    int16_t item;
    int16_t item_num;
    u_char pad[2];
    int32_t dispatch_chara;
    int16_t dispatch_param1, dispatch_param1_num;
    int16_t dispatch_param2, dispatch_param2_num;
    int16_t rank;
    int16_t cost;
    int16_t timelimit;      // days; 0 or less: none
    int16_t item0;
    int32_t potch;
    int32_t skill_point;
    int32_t hunter_point;
    int32_t chp_point;
    int32_t fail_ok_flag;
    int32_t start_flag;
    int32_t status_flag;    // the game flag that holds the quest's state
};
static_assert(sizeof(SlgWmap_HunterQuestData) == 72);
static_assert(offsetof(SlgWmap_HunterQuestData, dispatch_chara) == 24);
static_assert(offsetof(SlgWmap_HunterQuestData, rank) == 36);
static_assert(offsetof(SlgWmap_HunterQuestData, potch) == 44);
static_assert(offsetof(SlgWmap_HunterQuestData, status_flag) == 68);

// ---- Unsaved work of the world map ------------------------------------------

struct SlgWmap_Global_Data {
    int8_t map_move_flag;       // the party moved along a route this visit
    int16_t map_move_route_id;
    int8_t map_select_flag;     // a place was chosen on the map
    int16_t map_select_place_id;
    int8_t menu_jump_flag;      // the town or camp was opened from the main menu
    int8_t map_mode;            // 0 map, 1 town, 2 camp, -1 none
    int8_t shop_mode;           // facility open in the town, -1 none
};

// ---- World-map record ---------------------------------------------------------

short SlgWmap_GetSide();
short SlgWmap_SetSide(short side);
short SlgWmap_GetPlaceID();
short SlgWmap_SetPlaceID(short place_id);
short SlgWmap_GetCursor();
short SlgWmap_SetCursor(short cursor);
char SlgWmap_GetAutoMoveFlag();
char SlgWmap_SetAutoMoveFlag(char flag);
int SlgWmap_GetStartType();
short SlgWmap_SetStartType(short start_type);
char SlgWmap_GetNoWorldMapFlag();
char SlgWmap_SetNoWorldMapFlag(char flag);
char SlgWmap_GetNoTownFlag();
char SlgWmap_SetNoTownFlag(char flag);
char SlgWmap_GetNoCaravanFlag();
char SlgWmap_SetNoCaravanFlag(char flag);
char SlgWmap_GetOptionFlag();
char SlgWmap_SetOptionFlag(char flag);
short SlgWmap_GetPlaceFlag(int place_id);
short SlgWmap_SetPlaceFlag(int place_id, short flag);
short SlgWmap_GetPlaceStep(int place_id);
short SlgWmap_SetPlaceStep(int place_id, short step);
// Bit `mask_no` of the place's command mask, 0 or 1.
int SlgWmap_CheckCommandMask(int place_id, int mask_no);
void SlgWmap_SetCommandMask(int place_id, int mask_no);
void SlgWmap_ResetCommandMask(int place_id, int mask_no);
void SlgWmap_ClearCommandMask(int place_id, short mask);
u_char SlgWmap_GetTownFlag(int place_id, int flag_no);
u_char SlgWmap_SetTownFlag(int place_id, int flag_no, u_char flag);
short SlgWmap_GetRouteFlag(int route_id);
short SlgWmap_SetRouteFlag(int route_id, short flag);

// ---- Calendar: 30-day months, 12-month years, 5-day weeks ---------------------

char SlgWmap_GetDay();
char SlgWmap_GetMonth();
// Day of the week, 1 to 5.
int SlgWmap_GetWeek();
// The low 8 bits of the stored year, sign-extended.
char SlgWmap_GetYear();
char SlgWmap_SetDay(char day);
char SlgWmap_SetMonth(char month);
char SlgWmap_SetWeek(char week);
int SlgWmap_SetYear(int year);
// Sets a date without going back in time: a date earlier in the year than the
// stored one starts the next year.
void SlgWmap_SetDate(int day, int month, int week);
void SlgWmap_IncDate();
void SlgWmap_AddDate(int addday);

// ---- Unsaved work ---------------------------------------------------------------

void SlgWmap_SetMapSelectFlag(int place_id);
void SlgWmap_ResetMapSelectFlag();
int SlgWmap_GetMapSelectFlag();
int SlgWmap_GetMapSelectPlaceID();
void SlgWmap_SetMapMoveFlag(int route_id);
void SlgWmap_ResetMapMoveFlag();
int SlgWmap_GetMapMoveFlag();
int SlgWmap_GetMapMoveRouteID();
char SlgWmap_GetMenuJumpFlag();
char SlgWmap_SetMenuJumpFlag(char flag);
char SlgWmap_GetMapMode();
char SlgWmap_SetMapMode(char flag);
int SlgWmap_GetShopMode();
char SlgWmap_SetShopMode(char flag);

// ---- Hunter guild -------------------------------------------------------------

// The quest's record in archive entry 38676; null when the entry is missing
// or too short for the whole table, the quest id is out of range, or the
// record's own id or state flag (a byte flag, 2048..4095) does not fit.
SlgWmap_HunterQuestData* SlgWmap_HunterQuestGetData(int quest_id);
// The same in two steps, for a walk over every quest: the whole table (null
// when the entry is missing or too short), looked up once, and a record of it
// (null for a null table and as above).
SlgWmap_HunterQuestData* SlgWmap_HunterQuestGetTable();
SlgWmap_HunterQuestData* SlgWmap_HunterQuestGetRecord(SlgWmap_HunterQuestData* table, int quest_id);
int SlgWmap_HunterQuestGetNum();
SlgHunterQuestWork* SlgWmap_HunterQuestGetSaveData(int quest_id);
int SlgWmap_HunterQuestGetCharaID(int quest_id);
int SlgWmap_HunterQuestSetCharaID(int quest_id, int chara_id);
int SlgWmap_HunterQuestGetState(int quest_id);
int SlgWmap_HunterQuestSetState(int quest_id, int state);
int SlgWmap_HunterQuestGetResult(int quest_id);
int SlgWmap_HunterQuestSetResult(int quest_id, int result);
int SlgWmap_HunterQuestGetFirstDay(int quest_id);
int SlgWmap_HunterQuestGetFirstMonth(int quest_id);
int SlgWmap_HunterQuestGetFirstYear(int quest_id);
int SlgWmap_HunterQuestSetFirstDay(int quest_id, int day);
int SlgWmap_HunterQuestSetFirstMonth(int quest_id, int month);
int SlgWmap_HunterQuestSetFirstYear(int quest_id, int year);
int SlgWmap_HunterQuestGetStartDay(int quest_id);
int SlgWmap_HunterQuestGetStartMonth(int quest_id);
int SlgWmap_HunterQuestGetStartYear(int quest_id);
int SlgWmap_HunterQuestSetStartDay(int quest_id, int day);
int SlgWmap_HunterQuestSetStartMonth(int quest_id, int month);
int SlgWmap_HunterQuestSetStartYear(int quest_id, int year);
int SlgWmap_HunterQuestGetEndDay(int quest_id);
int SlgWmap_HunterQuestGetEndMonth(int quest_id);
int SlgWmap_HunterQuestGetEndYear(int quest_id);
int SlgWmap_HunterQuestSetEndDay(int quest_id, int day);
int SlgWmap_HunterQuestSetEndMonth(int quest_id, int month);
int SlgWmap_HunterQuestSetEndYear(int quest_id, int year);
// Today's date as the quest's start or end date.
void SlgWmap_HunterQuestSetStartDate(int quest_id);
void SlgWmap_HunterQuestSetEndDate(int quest_id);
int SlgWmap_HunterQuestGetRank();
int SlgWmap_HunterQuestSetRank(int rank);
int SlgWmap_HunterQuestGetPoint();
int SlgWmap_HunterQuestSetPoint(int point);
// Returns the new total (no clamp).
int SlgWmap_HunterQuestAddPoint(int point);
int SlgWmap_HunterQuestGetHistoryFlag(int quest_id);
int SlgWmap_HunterQuestSetHistoryFlag(int quest_id, int flag);
// The rank the points earn (it is stored only by the guild).
int SlgWmap_HunterQuestCalcRank();
// 0 when today is the quest's start date, else 1.
int SlgWmap_HunterQuestCheckStartDate(int quest_id);
// Days from the quest's start (end) date to today.
int SlgWmap_HunterQuestCheckStartSub(int quest_id);
int SlgWmap_HunterQuestCheckEndSub(int quest_id);
// Days left of the quest's time limit (negative once past), 0 when the quest
// is not under way or has none.
int SlgWmap_HunterQuestCheckTimeLimit(int quest_id);

// ---- Shops --------------------------------------------------------------------

// The shop number (0..29) of the place's item shop, -1 for none.
int SlgShop_GetShopNo(int place_id);
SlgShop_ItemShopWork* SlgShop_ItemShopGetSaveData(int shop_no);
// Rare-item slots of the place's shop; `id` counts from 1.
u_long SlgShop_ItemShopGetRareitemCheckTime(int place_id, int id);
u_long SlgShop_ItemShopSetRareitemCheckTime(int place_id, int id, u_long ct);
short SlgShop_ItemShopGetRareitemID(int place_id, int id);
short SlgShop_ItemShopSetRareitemID(int place_id, int id, short item);
char SlgShop_ItemShopGetRareitemNum(int place_id, int id);
char SlgShop_ItemShopSetRareitemNum(int place_id, int id, char num);
int SlgShop_ItemShopGetCHPPoint();
int SlgShop_ItemShopSetCHPPoint(int point);
// Add or subtract customer points; return the new total (no clamp).
int SlgShop_ItemShopAddCHPPoint(int point);
int SlgShop_ItemShopAddSubPoint(int point);
u_short SlgShop_ItemShopGetCHPItem(int no);
u_short SlgShop_ItemShopSetCHPItem(int no, u_short item_id);
// Customer level 0..3 of the shops.
int SlgWmap_GetCIPLevel();

// New-game state of the campaign records.
void SlgWmap_DataInit();
