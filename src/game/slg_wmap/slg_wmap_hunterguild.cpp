/*
 * Runs the hunter guild: the rules that open, judge and pay quests, the windows that show them,
 * and the visit that joins both. SlgWmap_HunterGuildMain passes Step to SlgShop_StepBelow each
 * frame, and Step moves between the command menu and the request, report and history flows. A
 * quest's progress is kept in the game flag named by its record. The flows share one entry table,
 * hq.menu_request_tbl, which holds whatever list was built last, so a list must be built before
 * its cursor is read. gw keeps the windows and chosen quest of the visit.
 */
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"

#include <algorithm>

#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/g_option.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_dialog.h"
#include "src/game/menu/menu_window.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "zu/sys/zu_memory.h"

namespace {

// ---- Quests and their rules ------------------------------------------------------

constexpr int GUILD_PLACE = 2;
constexpr int GUILD_CHAPTER = 6;
constexpr int MSG_QUEST = 20;
constexpr int MSG_SERIFU = 2;
// Codes of 0 or below pass without a test, and codes above this limit fail.
constexpr int PARAM_CODES = 20;           // codes 1..20 test something
constexpr int SPEAKER_GUILD = 1;          // the speaker of every quest but a dispatch
constexpr int REWARD_JOIN[2][2] = {{292, 79}, {293, 83}};   // reward item, companion who joins

// menu_request_tbl is owned here: Enter allocates it and SlgWmap_HunterFree releases it. The two
// data pointers are not owned; they point into archive data and are fetched again at each lookup.
// serifu_draw_flag tells SlgWmap_HunterQuest_DrawSerifu whether there is a line to show.
struct HunterQuestWork {
    int serifu_draw_flag;
    const s32* slg_hunterquest_haken_chara_data;
    const SlgWmap_HunterQuest_Serifu_Data* slg_hunterquest_serifu_data;
    MenuItemWork* menu_request_tbl;
};
HunterQuestWork hq;

// May return null, so callers test the record before using it.
const SlgWmap_HunterQuestData* Quest(int quest_id) { return SlgWmap_HunterQuestGetData(quest_id); }
// The lists walk every quest: they take the table once (the archive does not
// change during a walk) and check each record of it.

int State(const SlgWmap_HunterQuestData* q) { return q ? gFlagGetValue(static_cast<u_int>(q->status_flag)) : 0; }
// The state is stored in one byte of flag value, so state numbers have to stay within 0 to 255.
void SetState(const SlgWmap_HunterQuestData* q, int state) {
    if (q) gFlagSetValue(static_cast<u_int>(q->status_flag), static_cast<u_char>(state));
}
void SetStateOf(int quest_id, int state) { SetState(Quest(quest_id), state); }
// A range test: it depends on the state constants between WAIT and END being numbered together,
// with no finished or unopened state among them.
bool UnderWay(int state) { return state >= SLG_HUNTERQUEST_STATE_WAIT && state <= SLG_HUNTERQUEST_STATE_END; }
bool Dispatch(const SlgWmap_HunterQuestData* q) { return q && q->type == SLG_HUNTERQUEST_TYPE_DISPATCH; }

// Row `row` of the dispatch character table, null past its end.
const s32* HakenRow(int row) {
    // The table carries no row count, so it is derived from the archive entry's byte size; an
    // incomplete last row is not counted. Row 2 begins at 2 * SLG_HUNTERQUEST_HAKEN_CHARA_ROW
    // values from the start.
    const auto* t = static_cast<const s32*>(DarDataAddress(SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO));
    hq.slg_hunterquest_haken_chara_data = t;
    if (!t || row < 0) return nullptr;
    const u_int rows = DarDataSize(SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO) / (SLG_HUNTERQUEST_HAKEN_CHARA_ROW * sizeof(s32));
    if (static_cast<u_int>(row) >= rows) return nullptr;
    return t + row * SLG_HUNTERQUEST_HAKEN_CHARA_ROW;
}

void ListSet(int n, int flag, const SlgWmap_HunterQuestData* q) {
    // Entries past the table's end are dropped, but the builders still count them, so ListMake has
    // to cap the count. With no table allocated the builders still return a count.
    if (!hq.menu_request_tbl || n >= SLG_HUNTERQUEST_LIST_MAX) return;
    hq.menu_request_tbl[n] = {static_cast<s8>(flag), MSG_QUEST, q->title_msg_id, q->no, 0};
}

// Whether a character passes one of a dispatch quest's conditions.
bool Condition(int chara_id, int code, int num) { return SlgWmap_HunterDispatchCheckParam(chara_id, code, num) != 0; }

}  // namespace

int SlgWmap_CheckHunterGuild(int place_id) {
    return place_id == GUILD_PLACE && gFlagGetValue(GFLAG_CHAPTER) >= GUILD_CHAPTER ? 1 : 0;
}

MenuItemWork* SlgHQ_GetListTable() { return hq.menu_request_tbl; }

// More than a list builder: it also moves quests to NEW, so calling it merely for the count has
// effects on the save state. The order of the tests lets a quest reopened in this pass be listed
// in the same pass.
int SlgHQ_MenuRequestListDataMake0() {
    int n = 0;
    SlgWmap_HunterQuestData* table = SlgWmap_HunterQuestGetTable();
    for (int id = 0; id < SlgWmap_HunterQuestGetNum(); id++) {
        const SlgWmap_HunterQuestData* q = SlgWmap_HunterQuestGetRecord(table, id);
        if (!q) continue;
        const int state = State(q);
        // fail_ok_flag is both switch and threshold. At 0 a failed quest does not come back; at 3
        // it returns once SlgWmap_HunterQuestCheckEndSub gives 3 or more. The stored character is
        // cleared so the earlier attempt's choice does not carry over.
        if ((state == SLG_HUNTERQUEST_STATE_FAIL || state == SLG_HUNTERQUEST_STATE_TIMEOVER) && q->fail_ok_flag != 0 &&
            SlgWmap_HunterQuestCheckEndSub(id) >= q->fail_ok_flag) {
            SlgWmap_HunterQuestSetCharaID(id, 0);
            SetState(q, SLG_HUNTERQUEST_STATE_NEW);
        }
        // A first opening needs all three: a start flag named in the record, that flag set, and a
        // sufficient rank. The start date recorded here is what later decides the new mark in the
        // list.
        if (State(q) == SLG_HUNTERQUEST_STATE_YET && q->start_flag != 0 &&
            gFlagGetValue(static_cast<u_int>(q->start_flag)) != 0 && SlgWmap_HunterQuestGetRank() >= q->rank) {
            SlgWmap_HunterQuestSetStartDate(id);
            SlgWmap_HunterQuestSetCharaID(id, 0);
            SetState(q, SLG_HUNTERQUEST_STATE_NEW);
        }
        if (State(q) == SLG_HUNTERQUEST_STATE_NEW) {
            // A quest that cannot be taken is still listed, but with flag 0, which greys it and
            // blocks selection. A dispatch quest is blocked too when SlgMenu_GetCharaMax gives 0.
            bool flag = SlgWmap_HunterQuestGetRank() >= q->rank;
            if (Dispatch(q) && SlgMenu_GetCharaMax() == 0) flag = false;
            ListSet(n++, flag, q);
        }
    }
    return n;
}

int SlgHQ_MenuReportListDataMake0() {
    int n = 0;
    SlgWmap_HunterQuestData* table = SlgWmap_HunterQuestGetTable();
    for (int id = 0; id < SlgWmap_HunterQuestGetNum(); id++) {
        const SlgWmap_HunterQuestData* q = SlgWmap_HunterQuestGetRecord(table, id);
        // All listed quests can be chosen, since reporting one that is unfinished is allowed and
        // leads to the question of giving it up.
        if (q && UnderWay(State(q))) ListSet(n++, 1, q);
    }
    return n;
}

// Each valid record gets a row, finished or not; the flag tells the two apart. The list length
// therefore does not reveal how many were completed.
int SlgHQ_MenuHistoryListDataMake0() {
    int n = 0;
    SlgWmap_HunterQuestData* table = SlgWmap_HunterQuestGetTable();
    for (int id = 0; id < SlgWmap_HunterQuestGetNum(); id++) {
        const SlgWmap_HunterQuestData* q = SlgWmap_HunterQuestGetRecord(table, id);
        if (!q) continue;
        // Success is copied into a separate history flag, so the entry stays readable even if the
        // quest's state changes afterwards.
        if (State(q) == SLG_HUNTERQUEST_STATE_SUCCESS) SlgWmap_HunterQuestSetHistoryFlag(id, 1);
        ListSet(n++, SlgWmap_HunterQuestGetHistoryFlag(id) != 0, q);
    }
    return n;
}

// The sign of check_num picks the comparison. With 30 the value must be at least 30, with -30 it
// must be below 30, and with 0 it must be exactly 0.
int SlgWmap_HunterDispatchCheckParamNum(int param, int check_num) {
    if (check_num > 0) return param >= check_num;
    if (check_num == 0) return param == 0;
    return param < -check_num;
}

int SlgWmap_HunterDispatchCheckParam(int chara_id, int param, int param_num) {
    if (param <= 0) return 1;
    if (param > PARAM_CODES) return 0;
    int value;
    switch (param) {
    case 9: value = SlgData_GetTotalAttack(chara_id); break;
    case 10: value = SlgData_GetTotalDefense(chara_id); break;
    case 11: value = SlgData_GetOld(chara_id); break;
    case 12: value = SlgData_GetLevel(chara_id); break;
    default:
        // Codes 13 to 20 compare the gender type with 1 to 8, so code 14 asks for type 2. The
        // number belonging to the condition is ignored for these codes.
        if (param >= 13) return SlgData_GetGenderType(chara_id) == param - 12;
        // What is left is codes 1 to 8, which are passed on unchanged as parameter numbers.
        value = SlgData_GetParam(chara_id, param);
        break;
    }
    return SlgWmap_HunterDispatchCheckParamNum(value, param_num);
}

int SlgWmap_HunterQuestGetDispatchChara(int quest_id, int no) {
    const SlgWmap_HunterQuestData* q = Quest(quest_id);
    // A dispatch_chara of 0 means the quest names no particular characters, so row 0 of the table
    // is never read through here. The unsigned cast rejects a negative position together with one
    // that is too large.
    if (!q || q->dispatch_chara == 0 || static_cast<u_int>(no) >= SLG_HUNTERQUEST_HAKEN_CHARA_ROW) return 0;
    const s32* row = HakenRow(q->dispatch_chara);
    return row ? row[no] : 0;
}

int SlgWmap_HunterQuestCheckDispatchChara(int quest_id, int chara_id) {
    // SlgWmap_HunterQuestGetDispatchChara gives 0 for a missing character, so without this test
    // character 0 would match such a slot.
    if (chara_id == 0) return 0;
    for (int no = 0; no < SLG_HUNTERQUEST_HAKEN_CHARA_ROW; no++) {
        if (SlgWmap_HunterQuestGetDispatchChara(quest_id, no) == chara_id) return 1;
    }
    return 0;
}

// Each quest type has its own rule about time. A dispatch is judged only when no time is left, a
// delivery only while it is not overdue, and the remaining types by their OVER state whatever the
// time.
int SlgWmap_HunterQuestCheckSuccess(int quest_id) {
    const SlgWmap_HunterQuestData* q = Quest(quest_id);
    if (!q) return 0;
    const int left = SlgWmap_HunterQuestCheckTimeLimit(quest_id);
    if (q->type == SLG_HUNTERQUEST_TYPE_DISPATCH) {
        if (left > 0) return 0;
        const int chara = SlgWmap_HunterQuestGetCharaID(quest_id);
        // The list of wanted characters comes first, and being on it is not enough: both parameter
        // conditions below must also hold. A condition with code 0 passes and so counts as unused.
        if (q->dispatch_chara != 0 && !SlgWmap_HunterQuestCheckDispatchChara(quest_id, chara)) return 0;
        return Condition(chara, q->dispatch_param1, q->dispatch_param1_num) &&
               Condition(chara, q->dispatch_param2, q->dispatch_param2_num);
    }
    if (q->type == SLG_HUNTERQUEST_TYPE_DELIVERY) {
        // Exactly 0 left is still in time for a delivery. A record without an item can never
        // succeed.
        if (left < 0 || q->item == 0) return 0;
        return SlgItem_GetItemNum(q->item) >= q->item_num;
    }
    return State(q) == SLG_HUNTERQUEST_STATE_OVER;
}

int SlgWmap_HunterCheckResult(int quest_id) {
    const SlgWmap_HunterQuestData* q = Quest(quest_id);
    if (!q) return SLG_HUNTERQUEST_RESULT_YET;
    const int left = SlgWmap_HunterQuestCheckTimeLimit(quest_id);
    // Success is tested before time, so a quest in state OVER succeeds even past its limit.
    if (SlgWmap_HunterQuestCheckSuccess(quest_id)) return SLG_HUNTERQUEST_RESULT_SUCCESS;
    if (left >= 0) {
        // A dispatch that missed its conditions fails at 0 left and is still under way at 5 left.
        // Other types with time remaining fail only from ACTIVE; from WAIT they are reported as
        // not finished yet.
        if (Dispatch(q)) return left == 0 ? SLG_HUNTERQUEST_RESULT_FAIL : SLG_HUNTERQUEST_RESULT_YET;
        return State(q) == SLG_HUNTERQUEST_STATE_ACTIVE ? SLG_HUNTERQUEST_RESULT_FAIL : SLG_HUNTERQUEST_RESULT_YET;
    }
    // An overdue dispatch is a failure rather than a time-out, because running out of time is its
    // normal way to end.
    return Dispatch(q) ? SLG_HUNTERQUEST_RESULT_FAIL : SLG_HUNTERQUEST_RESULT_TIMEOVER;
}

// Settles what a success costs the party: a delivery hands its items over. In the report flow
// Outcome has already stored SUCCESS, so the delivery branch need not set it. Judge the quest
// before this call, since the sack may no longer hold enough items afterwards.
void SlgWmap_HunterQuestSuccess(int quest_id) {
    const SlgWmap_HunterQuestData* q = Quest(quest_id);
    if (!q || Dispatch(q)) return;
    if (q->type == SLG_HUNTERQUEST_TYPE_DELIVERY) {
        if (q->item == 0) return;
        gEventDialogAddItemLost(q->item, q->item_num);
        SlgItem_SubItemSack(q->item, q->item_num);
        return;
    }
    SetState(q, SLG_HUNTERQUEST_STATE_SUCCESS);
}

int SlgWmap_HunterDialog_GetItem(int item_id) { return MenuDialogDispItemGet(item_id, 1); }
int SlgWmap_HunterDialog_GetPotch(int potch) { return MenuDialogDispPotchGet(potch); }

// Indexed directly by character number, with the bound taken from the archive entry's size. The
// result points into the archive data, and is null for a negative or too large number.
SlgWmap_HunterQuest_Serifu_Data* SlgWmap_HunterQuestGetSerifuData(int chara_id) {
    auto* t = static_cast<SlgWmap_HunterQuest_Serifu_Data*>(DarDataAddress(SLG_HUNTERQUEST_SERIFU_DATA_NO));
    hq.slg_hunterquest_serifu_data = t;
    if (!t || chara_id < 0) return nullptr;
    if (static_cast<u_int>(chara_id) >= DarDataSize(SLG_HUNTERQUEST_SERIFU_DATA_NO) / sizeof(SlgWmap_HunterQuest_Serifu_Data)) {
        return nullptr;
    }
    return &t[chara_id];
}

// Prepares one line of speech. Valid line numbers are 0 to 4; a missing record, a bad number or
// message 0 all mean the character has nothing to say. The draw flag is then cleared, so the
// waiting step passes at once.
int SlgWmap_HunterQuest_InitSerifu(int chara_id, int serifu) {
    const SlgWmap_HunterQuest_Serifu_Data* d = SlgWmap_HunterQuestGetSerifuData(chara_id);
    const int msg = d && serifu >= 0 && serifu < 5 ? d->msg[serifu] : 0;
    if (msg == 0) {
        hq.serifu_draw_flag = 0;
        return 0;
    }
    hq.serifu_draw_flag = 1;
    gMessageSetDarAddress(MSG_SERIFU, SLG_HUNTERQUEST_MSG_DAR);
    gMessageSubtitleInit(0, chara_id, msg, 128);
    return 1;
}

// Called each frame until it returns 1, which means the line has ended or there was none. The flag
// is not cleared at the end, so a new SlgWmap_HunterQuest_InitSerifu has to come before the next
// wait.
int SlgWmap_HunterQuest_DrawSerifu() {
    if (!hq.serifu_draw_flag) return 1;
    gMessageWindowPageControl(0);
    gMessageSubtitleDraw(0);
    if (gMessageSubtitleGetStatus(0)) return 0;
    gMessageSubtitleQuit(0);
    return 1;
}

// ---- Windows ---------------------------------------------------------------------

namespace {

constexpr int COMMANDS = 4;
// Command ids of the guild's menu.
enum { SLG_MENU_REQUEST = 1, SLG_MENU_REPORT = 2, SLG_MENU_HISTORY = 3, SLG_MENU_END = 4 };
constexpr int LIST_ROWS = 5;
// Where rows rest when spread out: row i sits at y 92 + 52 * i, so the five rows stand at 92, 144,
// 196, 248 and 300.
constexpr int ROW_X = 72, ROW_Y = 92, ROW_DY = 52;
constexpr float ROW_SPEED_X = 48, ROW_SPEED_Y = 16;
constexpr int TEX_ROW = 16109, TEX_DISPATCH = 17664, TEX_UNDER_WAY = 15993, TEX_NEW = 17652;
constexpr int TEX_UP = 16457, TEX_DOWN = 16454, TEX_PAGE_LEFT = 16455, TEX_PAGE_RIGHT = 16456;
constexpr int TEX_DETAIL = 17661, TEX_REPORT = 17660, TEX_RANK = 17653;
// Indexed by rank 0 to 5, like rank_letter, so both must keep the same order and length.
constexpr int TEX_RANK_EMBLEM[6] = {17659, 17658, 17657, 17656, 17655, 17689};
// The rank letters, full-width in Shift-JIS.
char rank_letter[6][3] = {"\x82\x64", "\x82\x63", "\x82\x62", "\x82\x61", "\x82\x60", "\x82\x72"};

// Filled anew by SlgWmap_MenuCommandRemake; Select reads the flags from here to refuse an empty
// list.
MenuItemWork menu_item_tbl[COMMANDS];

void Colour(MenuWindowDataStr* s, int r, int g, int b) { SlgShop_SetColor(s, r, g, b, 128); }
void Red(MenuWindowDataStr* s) { Colour(s, 100, 15, 15); }
void Blue(MenuWindowDataStr* s) { Colour(s, 15, 20, 105); }

// The number of entries the list table holds for a list window.
int ListCount(const MenuWindowData* menu) { return menu ? menu->cursor_y_max : 0; }

// The bound is the table's size, not the length of the current list. Callers must keep their index
// within the list that was built last.
const MenuItemWork* Entry(int index) {
    if (!hq.menu_request_tbl || index < 0 || index >= SLG_HUNTERQUEST_LIST_MAX) return nullptr;
    return &hq.menu_request_tbl[index];
}

// Turns a builder's result into row windows. At most five rows are made however long the list is,
// and scrolling changes which entries they show. The count is stored in cursor_y_max, where
// ListCount finds it again. A return of 0 leaves the window without rows, and the caller decides
// whether to free it.
int ListMake(MenuWindowData* menu, int (*build)(), bool gathered) {
    if (!menu) return 0;
    MenuWindowChildFree(menu);
    // The builder counts entries beyond the table too, so the cap keeps later indexes inside it.
    const int n = std::min(build(), SLG_HUNTERQUEST_LIST_MAX);
    if (n == 0) return 0;
    const int rows = std::min(n, LIST_ROWS);
    const int w = MenuWindowGetTextureW(TEX_ROW), h = MenuWindowGetTextureH(TEX_ROW);
    for (int i = 0; i < rows; i++) {
        const int y = ROW_Y + ROW_DY * i;
        MenuWindowData* row = MenuWindowCreateWindowCursor(menu, 0, static_cast<s8>(i), ROW_X, static_cast<s16>(y),
                                                           static_cast<s16>(w), static_cast<s16>(h));
        if (!row) continue;
        // Lower rows start further left, so they arrive one after another: row 0 starts at -w and
        // row 2 at -128 - w.
        row->x_start = static_cast<float>(-64 * i - w);
        row->y_start = static_cast<float>(y);
        row->x_speed = ROW_SPEED_X;
        row->y_speed = ROW_SPEED_Y;
        // When gathered, the rows begin piled on the first row's place, which matches how they lay
        // behind the detail window. Otherwise they begin off to the left.
        row->rx = gathered ? ROW_X : row->x_start;
        row->ry = gathered ? ROW_Y : row->y_start;
    }
    menu->cursor_x_num = 1;
    menu->cursor_x_max = 1;
    menu->cursor_y_num = static_cast<s8>(rows);
    menu->cursor_y_max = static_cast<s16>(n);
    MenuWindowSetCursorOn(menu, WINCUR_WINDOW);
    // The list may have become shorter since the cursor was placed. With 3 entries left, a cursor
    // on row 4 moves to row 2.
    if (menu->cursor_y >= n) {
        menu->cursor_y = static_cast<s8>(n - 1);
        menu->cursor_x = 0;
    }
    return n;
}

MenuWindowData* ListInit(int (*make)(MenuWindowData*), int type) {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(SLG_WINDOW_HQ_REQUEST_0, SLG_WINDOW_HQ_REQUEST_1, 0, 0);
    if (!menu) return nullptr;
    // An empty list yields null instead of an empty window, so callers never own a window without
    // rows.
    if (!make(menu)) {
        MenuWindowFree(menu);
        return nullptr;
    }
    SlgHQ_MenuRequestListRemake(menu, type);
    return menu;
}

// The scroll-top correction after the list shrank; the number of visible rows.
int ListRows(MenuWindowData* menu) {
    const int n = ListCount(menu);
    const int rows = std::min(n, LIST_ROWS);
    // Moves the view back by one row per call. With base 3, 5 rows and 7 entries, 3 + 5 exceeds 7
    // and the base becomes 2. That is enough when a single quest has left the list; a larger gap
    // closes over several redraws.
    if (menu->menu_y_base + rows > n) menu->menu_y_base = static_cast<s16>(std::max(menu->menu_y_base - 1, 0));
    if (menu->menu_y_base == 0 && menu->cursor_y >= n) menu->cursor_y = static_cast<s8>(std::max(n - 1, 0));
    return rows;
}

// The printed width of a number in the menu font.
int NumberWidth(int n) {
    // Uses a font work of its own, so measuring leaves no trace in the text being drawn.
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    return GFontGetWide(&gfw, 0, "%d", n);
}

// A number right-aligned on x and its unit text at the same x.
MenuWindowDataStr* NumberAndUnit(MenuWindowData* menu, int x0, int number, int figure, int unit, int y,
                                 MenuWindowDataStr** unit_part = nullptr) {
    // x0 is the left edge, and the number's own width is added to it. With x0 160 and a width of
    // 30, the number ends at 190 and its unit begins there. unit_part hands back the unit so that
    // a caller can colour it as well.
    const short x = static_cast<short>(x0 + NumberWidth(number));
    MenuWindowDataStr* s = MenuWindowSetNumber(menu, number, figure, x, static_cast<short>(y));
    if (s) s->font_type = 0;
    MenuWindowDataStr* u = MenuWindowSetMessageID(menu, 10, unit, x, static_cast<short>(y));
    if (unit_part) *unit_part = u;
    return s;
}

void PageArrows(MenuWindowData* menu) {
    MenuWindowSetTextureAuto(menu, TEX_PAGE_LEFT, 0, 172);
    MenuWindowSetTextureAuto(menu, TEX_PAGE_RIGHT, 512, 172);
}

// Picks one of four forms: no limit at all, the plain limit, the limit with the days left, or a
// notice that time is up. Dispatch quests use their own label, unit and notice.
void TimeLine(MenuWindowData* menu, const SlgWmap_HunterQuestData* q, int type) {
    constexpr int y = 185;
    const bool dispatch = Dispatch(q);
    const int label = dispatch ? 160 : 100;
    MenuWindowSetMessageID(menu, 10, label, 52, y);
    // The values start behind the label, whose width depends on the message text, so the position
    // is measured rather than fixed.
    const int x = gMessageGetWidth(10, 0, label, 0) + 60;
    const int unit = dispatch ? 161 : 105;
    const int state = State(q);
    if (q->timelimit == 0) {
        MenuWindowSetMessageID(menu, 10, 115, static_cast<short>(x), y);
        return;
    }
    // Outside the under-way states the remaining time has no meaning, so just the quest's limit is
    // printed.
    if (!UnderWay(state)) {
        NumberAndUnit(menu, x, q->timelimit, 3, unit, y);
        return;
    }
    const int left = SlgWmap_HunterQuestCheckTimeLimit(q->no);
    if (left > 0) {
        NumberAndUnit(menu, x, q->timelimit, 3, unit, y);
        // With a limit of 10 and 3 left, the request and history lists show 10 alone, while the
        // report list adds the 3 in red.
        if (type != SLG_HQ_LIST_REPORT) return;
        // The days left follow the limit.
        const int x2 = x + NumberWidth(q->timelimit) + gMessageGetWidth(10, 0, unit, 0) + 8;
        Red(MenuWindowSetMessageID(menu, 10, 116, static_cast<short>(x2), y));
        MenuWindowDataStr* lu = nullptr;
        Red(NumberAndUnit(menu, x2 + gMessageGetWidth(10, 0, 116, 0), left, 3, 105, y, &lu));
        Red(lu);
        return;
    }
    // For a dispatch the end of its time is expected and is shown in blue. For other quests red
    // tells 0 left, message 118, from overdue, message 117.
    if (dispatch) {
        Blue(MenuWindowSetMessageID(menu, 10, 162, static_cast<short>(x), y));
    } else {
        Red(MenuWindowSetMessageID(menu, 10, left == 0 ? 118 : 117, static_cast<short>(x), y));
    }
}

}  // namespace

// The table is written afresh each time because an earlier call may have cleared a flag that must
// now be set again. Building the two lists for their counts also opens due quests, and leaves the
// report entries in the shared table. A list must therefore be built again before it is shown.
int SlgWmap_MenuCommandRemake(MenuWindowData* menu) {
    menu_item_tbl[0] = {1, 10, 92, SLG_MENU_REQUEST, 0};
    menu_item_tbl[1] = {1, 10, 93, SLG_MENU_REPORT, 0};
    menu_item_tbl[2] = {1, 10, 94, SLG_MENU_HISTORY, 0};
    menu_item_tbl[3] = {1, 10, 95, SLG_MENU_END, 0};
    if (SlgHQ_MenuRequestListDataMake0() == 0) menu_item_tbl[0].flag = 0;
    if (SlgHQ_MenuReportListDataMake0() == 0) menu_item_tbl[1].flag = 0;
    SlgShop_CommandRows(menu, menu_item_tbl, COMMANDS, 224, 118, -256);
    // Each row starts further out than the one above it.
    for (int i = 0; menu && i < COMMANDS; i++) SlgShop_SlideFromX(MenuWindowGetCursorWindow(menu, 0, i), -256 - 48 * i, 32);
    return COMMANDS;
}

MenuWindowData* SlgWmap_MenuCommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgWmap_MenuCommandRemake(menu);
    return menu;
}

int SlgHQ_MenuRequestListDataMake(MenuWindowData* menu) { return ListMake(menu, SlgHQ_MenuRequestListDataMake0, false); }
int SlgHQ_MenuReportListDataMake(MenuWindowData* menu) { return ListMake(menu, SlgHQ_MenuReportListDataMake0, false); }
int SlgHQ_MenuHistoryListDataMake(MenuWindowData* menu) { return ListMake(menu, SlgHQ_MenuHistoryListDataMake0, false); }
// The gathered variants rebuild a list that is shown again after its detail window, so the rows
// spread from the pile instead of sliding in from the side.
int SlgHQ_MenuRequestListDataMakeMatome(MenuWindowData* menu) {
    return ListMake(menu, SlgHQ_MenuRequestListDataMake0, true);
}
int SlgHQ_MenuReportListDataMakeMatome(MenuWindowData* menu) {
    return ListMake(menu, SlgHQ_MenuReportListDataMake0, true);
}

MenuWindowData* SlgHQ_MenuRequestListInit() { return ListInit(SlgHQ_MenuRequestListDataMake, SLG_HQ_LIST_REQUEST); }
MenuWindowData* SlgHQ_MenuReportListInit() { return ListInit(SlgHQ_MenuReportListDataMake, SLG_HQ_LIST_REPORT); }
MenuWindowData* SlgHQ_MenuHistoryListInit() { return ListInit(SlgHQ_MenuHistoryListDataMake, SLG_HQ_LIST_HISTORY); }

// Draws one row's content and expects the row's old parts to be gone already. index counts from
// the top of the whole list, not of the visible rows.
int SlgHQ_MenuRequestListRemake_Sub(MenuWindowData* row, int index, int, int type) {
    const MenuItemWork* e = Entry(index);
    const SlgWmap_HunterQuestData* q = e ? Quest(e->id) : nullptr;
    if (!row || !q) return 1;
    // A quest not yet completed keeps its place in the history but shows message 114 in place of
    // its title.
    if (type == SLG_HQ_LIST_HISTORY && !e->flag) {
        MenuWindowSetMessageID(row, 10, 114, 36, 12);
        return 1;
    }
    if (Dispatch(q)) MenuWindowSetTextureAuto(row, TEX_DISPATCH, 12, 12);
    MenuWindowDataStr* s = MenuWindowSetMessageID(row, e->msg_data, e->msg_id, 36, 12);
    // Grey does not always mean unselectable: a quest the party cannot pay for is greyed although
    // its flag is 1, so its detail can still be read. CanAccept then refuses it.
    if (!e->flag || (type == SLG_HQ_LIST_REQUEST && q->cost > SlgGameWork_GetPotch())) SlgShop_SetGrey(s);
    const int state = State(q);
    if (UnderWay(state)) MenuWindowSetTextureAuto(row, TEX_UNDER_WAY, 0, 0);
    // The new mark appears only while the start date check gives 0, and never in the history.
    if (state == SLG_HUNTERQUEST_STATE_NEW && type != SLG_HQ_LIST_HISTORY && SlgWmap_HunterQuestCheckStartDate(q->no) == 0) {
        MenuWindowSetTextureAuto(row, TEX_NEW, 0, 0);
    }
    return 1;
}

// Draws the spread-out list. It runs each frame while the list is read, so the parts of each row
// are freed first or they would pile up.
int SlgHQ_MenuRequestListRemake(MenuWindowData* menu, int type) {
    if (!menu) return 0;
    const int rows = ListRows(menu);
    const int n = ListCount(menu);
    for (int i = 0; i < rows; i++) {
        MenuWindowData* row = MenuWindowGetCursorWindow(menu, 0, i);
        if (!row) continue;
        MenuWindowChildPartsFree(row);
        SlgHQ_MenuRequestListRemake_Sub(row, menu->menu_y_base + i, i, type);
        // Arrows show where more entries wait. With 7 entries, 5 rows and base 1, both appear; at
        // base 0 just the lower one does, and at base 2 just the upper one.
        if (i == 0 && menu->menu_y_base > 0) MenuWindowSetTextureAuto(row, TEX_UP, 236, -16);
        if (i == rows - 1 && menu->menu_y_base + rows < n) MenuWindowSetTextureAuto(row, TEX_DOWN, 236, 48);
    }
    return rows;
}

// Draws the list as a pile behind the detail window. Each row paints its own background so that
// the front one covers those beneath, and both arrows sit on the cursor's row since the others are
// hidden.
int SlgHQ_MenuRequestListRemake2(MenuWindowData* menu, int type) {
    if (!menu) return 0;
    const int rows = ListRows(menu);
    const int n = ListCount(menu);
    for (int i = 0; i < rows; i++) {
        MenuWindowData* row = MenuWindowGetCursorWindow(menu, 0, i);
        if (!row) continue;
        MenuWindowChildPartsFree(row);
        MenuWindowSetTextureAuto(row, TEX_ROW, 0, 0);
        SlgHQ_MenuRequestListRemake_Sub(row, menu->menu_y_base + i, i, type);
        if (n >= 2 && i == menu->cursor_y) {
            MenuWindowSetTextureAuto(row, TEX_UP, 236, -16);
            MenuWindowSetTextureAuto(row, TEX_DOWN, 236, 48);
        }
    }
    return rows;
}

// Sets only the targets; the rows actually travel when the opening steps call MenuWindowMoveTarget
// frame by frame.
int SlgHQ_MenuRequestListMatome(MenuWindowData* menu) {
    if (!menu) return 0;
    const int rows = std::min(ListCount(menu), LIST_ROWS);
    for (int i = 0; i < rows; i++) {
        if (MenuWindowData* row = MenuWindowGetCursorWindow(menu, 0, i)) {
            row->x_target = ROW_X;
            row->y_target = ROW_Y;
        }
    }
    return rows;
}

MenuWindowData* SlgHQ_MenuRequestInit() { return MenuWindowCreate(1, 0, 56, 64, 0, 0); }
MenuWindowData* SlgHQ_MenuReportSetoutInit() { return MenuWindowCreate(1, 0, 56, 64, 0, 0); }

// First detail page, with the quest's own text. An unknown quest still gets the background and
// page arrows, so the window never keeps the previous quest's text.
int SlgHQ_MenuRequestRemake(MenuWindowData* menu, int quest_no) {
    const SlgWmap_HunterQuestData* q = Quest(quest_no);
    if (!menu) return 0;
    MenuWindowChildPartsFree(menu);
    MenuWindowSetTextureAuto(menu, TEX_DETAIL, 0, 0);
    if (q) {
        MenuWindowSetMessageID(menu, 10, 96, 52, 89);
        MenuWindowSetMessageID(menu, MSG_QUEST, q->name_msg_id, 136, 89);
        MenuWindowSetMessageID(menu, 10, 97, 52, 113);
        if (MenuWindowDataStr* s = MenuWindowSetMessageID(menu, MSG_QUEST, q->quest_msg_id, 52, 137)) s->kaigyou = 5;
    }
    PageArrows(menu);
    return 0;
}

// Second detail page, with cost, rewards, time, rank and conditions. Red marks what stops the
// party from accepting, and is used for cost and rank in the request list alone.
int SlgHQ_MenuRequestRemake2(MenuWindowData* menu, int quest_id, int type) {
    const SlgWmap_HunterQuestData* q = Quest(quest_id);
    if (!menu) return 0;
    MenuWindowChildPartsFree(menu);
    MenuWindowSetTextureAuto(menu, TEX_DETAIL, 0, 0);
    if (q) {
        // The numbers share one column behind the wider of two labels. With widths 60 and 84 the
        // column starts at 52 + 84 + 8 = 144.
        const int x = 52 + std::max(gMessageGetWidth(10, 0, 98, 0), gMessageGetWidth(10, 0, 99, 0)) + 8;
        MenuWindowSetMessageID(menu, 10, 98, 52, 89);
        MenuWindowDataStr* cost = NumberAndUnit(menu, x, q->cost, 6, 103, 89);
        if (type == SLG_HQ_LIST_REQUEST && q->cost > SlgGameWork_GetPotch()) Red(cost);
        MenuWindowSetMessageID(menu, 10, 99, 52, 113);
        NumberAndUnit(menu, x, q->potch, 6, 103, 113);
        NumberAndUnit(menu, x, q->skill_point, 6, 104, 137);
        // Items without a name are left out, which covers rewards that are not meant to be read as
        // an item.
        if (q->item0 != 0 && SlgItem_GetItemNameID(q->item0) != 0) {
            MenuWindowSetMessageID(menu, 6, SlgItem_GetItemNameID(q->item0), static_cast<short>(x), 161);
        }
        TimeLine(menu, q, type);
        MenuWindowSetMessageID(menu, 10, 101, 52, 209);
        // The clamp protects the letter table; the comparison that colours the letter uses the
        // unclamped rank of the record.
        const int rank = std::clamp<int>(q->rank, SLG_HUNTER_RANK_E, SLG_HUNTER_RANK_S);
        MenuWindowDataStr* letter = MenuWindowSetStr(menu, rank_letter[rank], 136, 209);
        if (type == SLG_HQ_LIST_REQUEST && SlgWmap_HunterQuestGetRank() < q->rank) Red(letter);
        MenuWindowSetMessageID(menu, 10, 102, 52, 233);
        if (MenuWindowDataStr* s = MenuWindowSetMessageID(menu, MSG_QUEST, q->quest2_msg_id, 52, 257)) s->kaigyou = 5;
        if (Dispatch(q)) {
            const int chara = SlgWmap_HunterQuestGetCharaID(quest_id);
            // Below 1 no character has been chosen for the dispatch yet, so a general notice
            // stands where the name would be.
            if (chara < 1) {
                Blue(MenuWindowSetMessageID(menu, 10, 107, 52, 305));
            } else {
                Blue(MenuWindowSetMessageID(menu, 10, 108, 52, 305));
                const int x2 = 52 + gMessageGetWidth(10, 0, 108, 0);
                Blue(MenuWindowSetMessageID(menu, 4, SlgData_GetCharaNameID(chara), static_cast<short>(x2), 305));
            }
        }
    }
    PageArrows(menu);
    return 0;
}

// Prints the report sheet before the outcome is stamped. kekka selects the closing text, and 0
// prints none because the quest is not finished.
int SlgHQ_MenuReportSetoutRemake(MenuWindowData* menu, int quest_id, int kekka) {
    const SlgWmap_HunterQuestData* q = Quest(quest_id);
    if (!menu) return 0;
    MenuWindowChildPartsFree(menu);
    MenuWindowSetTextureAuto(menu, TEX_REPORT, 0, 0);
    if (!q) return 0;
    MenuWindowSetMessageID(menu, MSG_QUEST, q->title_msg_id, 52, 41);
    MenuWindowSetMessageID(menu, 10, 102, 52, 65);
    if (MenuWindowDataStr* s = MenuWindowSetMessageID(menu, MSG_QUEST, q->quest2_msg_id, 52, 89)) s->kaigyou = 5;
    MenuWindowSetMessageID(menu, 10, 113, 52, 137);
    const int chara = SlgWmap_HunterQuestGetCharaID(quest_id);
    // Accept stores SPEAKER_GUILD for quests that are not dispatches, so those print a name here
    // too.
    if (chara > 0) {
        MenuWindowSetMessageID(menu, 4, SlgData_GetCharaNameID(chara),
                               static_cast<short>(52 + gMessageGetWidth(10, 0, 113, 0)), 137);
    }
    const int result_msg[4] = {0, q->success_msg_id, q->fail_msg_id, q->timeover_msg_id};
    if (kekka >= 1 && kekka <= 3) MenuWindowSetMessageID(menu, MSG_QUEST, result_msg[kekka], 52, 161);
    return 0;
}

// Rebuilt while menus are read, so a rank gained in a report shows up without special handling.
// The clamp keeps an unexpected rank inside the emblem table.
void SlgHQ_MenuRankRemake(MenuWindowData* menu) {
    if (!menu) return;
    MenuWindowChildPartsFree(menu);
    MenuWindowSetTextureAuto(menu, TEX_RANK, 0, 0);
    const int rank = std::clamp(SlgWmap_HunterQuestGetRank(), 0, 5);
    MenuWindowSetTextureAuto(menu, TEX_RANK_EMBLEM[rank], 160, 0);
}

// ---- The visit -------------------------------------------------------------------

namespace {

// The numbering is part of the logic: StepNextValue leads to the following value, and several
// cases fall through to their neighbour. STEP_REPORT_SET_OUT2, 38, runs on to 39 and 40, and the
// time-out steps 41 to 43 mirror it. Insert or move values only with those chains in mind.
enum {
    STEP_INIT = 0,
    STEP_WAIT0 = 1,
    STEP_WAIT1 = 2,
    STEP_OPEN = 3,
    STEP_EVENT0 = 4,
    STEP_OPEN2 = 5,
    STEP_SELECT = 6,
    STEP_REQUEST_LIST_OPEN = 7,
    STEP_REQUEST_LIST_SELECT = 8,
    STEP_REQUEST_LIST_CLOSE = 9,
    STEP_REQUEST_OPEN = 10,
    STEP_REQUEST_SELECT = 11,
    STEP_REQUEST_CLOSE = 12,
    STEP_REQUEST_SELECT_MEMBER_OPEN = 13,
    STEP_REQUEST_SELECT_MEMBER_SELECT = 14,
    STEP_REQUEST_SELECT_MEMBER_CLOSE = 15,
    STEP_REQUEST_KAKUNIN_START = 16,
    STEP_REQUEST_KAKUNIN_START2 = 17,
    STEP_REQUEST_KAKUNIN_OPEN = 18,
    STEP_REQUEST_KAKUNIN_SELECT = 19,
    STEP_REQUEST_KAKUNIN_YES = 20,
    STEP_REQUEST_KAKUNIN_YES_WAIT = 21,
    STEP_REQUEST_KAKUNIN_YES_WAIT2 = 22,
    STEP_REQUEST_KAKUNIN_NO = 23,
    STEP_REQUEST_KAKUNIN_NO_WAIT = 24,
    STEP_REPORT_LIST_OPEN = 25,
    STEP_REPORT_LIST_SELECT = 26,
    STEP_REPORT_LIST_CLOSE = 27,
    STEP_REPORT_OPEN = 28,
    STEP_REPORT_SELECT = 29,
    STEP_REPORT_CLOSE = 30,
    STEP_REPORT_SET_OUT_START = 31,
    STEP_REPORT_SET_OUT_START2 = 32,
    STEP_REPORT_SET_OUT_OPEN = 33,
    STEP_REPORT_SET_OUT0 = 34,
    STEP_REPORT_SET_OUT0_1 = 35,
    STEP_REPORT_SET_OUT0_2 = 36,
    STEP_REPORT_SET_OUT1 = 37,
    STEP_REPORT_SET_OUT2 = 38,
    STEP_REPORT_SET_OUT2_2 = 39,
    STEP_REPORT_SET_OUT_CLOSE = 40,
    STEP_REPORT_SET_OUT_TIMEOVER = 41,
    STEP_REPORT_SET_OUT_TIMEOVER2 = 42,
    STEP_REPORT_SET_OUT_TIMEOVER_CLOSE = 43,
    STEP_REPORT_SET_OUT_SUCCESS = 44,
    STEP_REPORT_SET_OUT_SUCCESS_GET_ITEM = 45,
    STEP_REPORT_SET_OUT_SUCCESS_GET_UMA = 46,
    STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH = 47,
    STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH2 = 48,
    STEP_REPORT_SET_OUT_SUCCESS_GET_SKILLPOINT = 49,
    STEP_REPORT_SET_OUT_SUCCESS_RANK_UP = 50,
    STEP_REPORT_SET_OUT_SUCCESS_RANK_UP2 = 51,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_START = 52,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_OPEN = 53,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_SELECT = 54,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES = 55,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES_WAIT = 56,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES_WAIT2 = 57,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_NO = 58,
    STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_NO_WAIT = 59,
    STEP_HISTORY_LIST_OPEN = 60,
    STEP_HISTORY_LIST_SELECT = 61,
    STEP_HISTORY_LIST_CLOSE = 62,
    STEP_HISTORY_OPEN = 63,
    STEP_HISTORY_SELECT = 64,
    STEP_HISTORY_CLOSE = 65,
    STEP_CLOSE = 66,
    STEP_CLOSE_WAIT = 67,
    STEP_END = 68,
};

// Set from Enter to Leave, marking the time the party is inside.
constexpr int FACILITY_FLAG = 163;
// ChpMark sets one of these and clears the other, so they are never both left set by it.
constexpr int FLAG_CHP_SUCCESS = 165, FLAG_CHP_FAIL = 166;
constexpr int CH_FACILITY = 2;
constexpr int GUILD_MUSIC = 1370;
constexpr int GUILD_PICTURE = 4;
constexpr int MSG_FILE_ENGLISH = 308, MSG_FILE_OTHER = 307;
constexpr int SE_PAGE = 24, SE_SUCCESS_LINE = 416, SE_STAMP = 246;
constexpr int TEX_STAMP_SUCCESS = 17662, TEX_STAMP_FAIL = 16001, TEX_STAMP_TIMEOVER = 17663;
constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
enum {
    EVENT_GREETING = 777,
    EVENT_FAREWELL = 778,
    EVENT_REQUEST = 780,
    EVENT_ACCEPT_ASK = 781,
    EVENT_ACCEPT_YES = 782,
    EVENT_ACCEPT_NO = 783,
    EVENT_REPORT = 784,
    EVENT_SUCCESS = 785,
    EVENT_FAIL = 787,
    EVENT_UNDER_WAY = 788,
    EVENT_ABANDON_NO = 789,
    EVENT_ABANDON_YES = 790,
};

// State of one visit, zeroed by Enter. The report and history flows share menu_report and
// menu_report_list, which works because only one flow is open at a time. irai_switch, the detail
// page, is kept when the player moves between quests and lists. quest_id stays valid as the chosen
// quest even after its list has been rebuilt without it.
struct GuildWork {
    MenuWindowData* menu_command;
    MenuWindowData* menu_titlebar;   // never created
    MenuWindowData* shoptex0;
    MenuWindowData* menu_request_list;
    MenuWindowData* menu_report_list;
    MenuWindowData* menu_request;
    MenuWindowData* menu_report;
    MenuWindowData* menu_report_setout;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_rank;
    short irai_switch;
    short quest_id;
    int msg_file;
    int speaker;
};
GuildWork gw;

const SlgWmap_HunterQuestData* Q() { return Quest(gw.quest_id); }
// Status 1 alone counts as waiting; any other result lets the flow go on. STEP_SELECT is the place
// that tells status 2 apart.
bool Waiting() { return gEventCheck(1) == 1; }

// The quest of the list entry under the cursor, -1 when none.
int CursorQuest(const MenuWindowData* list) {
    // The cursor counts visible rows, so the scroll base is added: base 2 with cursor 3 is entry
    // 5.
    const MenuItemWork* e = list ? Entry(list->menu_y_base + list->cursor_y) : nullptr;
    return e ? e->id : -1;
}
bool CursorSelectable(const MenuWindowData* list) {
    const MenuItemWork* e = list ? Entry(list->menu_y_base + list->cursor_y) : nullptr;
    return e && e->flag;
}

void CurrentRowToFront(MenuWindowData* list) {
    // Needed once the rows are gathered: they lie on the same spot, and only the one in front can
    // be read.
    if (MenuWindowData* row = MenuWindowGetCursorWindow(list, 0, list->cursor_y)) MenuWindowCursorWindowUp(row);
}

void DetailPage(MenuWindowData* detail, int quest, int type) {
    if (gw.irai_switch == IRAI_0) {
        SlgHQ_MenuRequestRemake(detail, quest);
    } else {
        SlgHQ_MenuRequestRemake2(detail, quest, type);
    }
}

// Left and right switch the detail page.
void PageKeys() {
    const u16 repeat = gPadRepeat(0);
    // With two pages, left and right have the same effect, so either one flips the page.
    if (repeat & (PAD_LEFT | PAD_RIGHT)) {
        gw.irai_switch = gw.irai_switch == IRAI_0 ? IRAI_1 : IRAI_0;
        gSoundSECall(SE_PAGE);
    }
}

// The rows gathered on the first row's place, the current one in front.
void Gather(MenuWindowData* list, MenuWindowData* detail, int type) {
    SlgHQ_MenuRequestListMatome(list);
    CurrentRowToFront(list);
    DetailPage(detail, gw.quest_id, type);
}

// The state test matters after an acceptance: the quest remains in the open list until the detail
// closes, and no longer being NEW is what prevents taking it twice.
bool CanAccept(const SlgWmap_HunterQuestData* q) {
    return q && SlgGameWork_GetPotch() >= q->cost && SlgWmap_HunterQuestGetRank() >= q->rank &&
           State(q) == SLG_HUNTERQUEST_STATE_NEW;
}

int SpeakerOf(const SlgWmap_HunterQuestData* q) {
    // For a dispatch the person sent does the talking, so the character must already be stored for
    // the quest.
    return Dispatch(q) ? SlgWmap_HunterQuestGetCharaID(gw.quest_id) : SPEAKER_GUILD;
}

void Away(int chara, int on) {
    // Numbers of 0 or below mean nobody was assigned, and no flag is touched. The member selection
    // is set up again in either case, after the flag has changed.
    if (chara > 0) SlgData_SetCharaFlag(chara, SLG_HUNTERQUEST_AWAY_FLAG, on);
    slg_menu_hunterquest_init();
}

// The report list rebuilt in place; freed with the report detail when empty.
void ReportListRebuild() {
    // Call after the quest's state has changed, so that a finished quest drops out. SetOutClose
    // looks at menu_report_list to learn whether a list is left.
    if (SlgHQ_MenuReportListDataMakeMatome(gw.menu_report_list)) return;
    SlgShop_WindowsFree({&gw.menu_report_list, &gw.menu_report});
}

// Completes an acceptance. A dispatch keeps its chosen character, who is marked away, while any
// other quest stores SPEAKER_GUILD. The start date overwrites the one recorded when the quest was
// opened, and the state change to WAIT moves it to the report list.
void Accept() {
    const SlgWmap_HunterQuestData* q = Q();
    if (!q) return;
    int chara = SPEAKER_GUILD;
    if (Dispatch(q)) {
        chara = SlgWmap_HunterQuestGetCharaID(gw.quest_id);
        Away(chara, 1);
    }
    SlgWmap_HunterQuestSetCharaID(gw.quest_id, chara);
    SlgWmap_HunterQuestSetStartDate(gw.quest_id);
    SetState(q, SLG_HUNTERQUEST_STATE_WAIT);
    // The cost is booked as a negative amount through the same call that pays rewards.
    SlgWmap_SetAddPotch(-q->cost);
    if (q->cost > 0) MenuWindowSECallRegi();
}

void Select() {
    MenuWindowData* m = gw.menu_command;
    const int r = MenuWindowSub(m);
    SlgHQ_MenuRankRemake(gw.menu_rank);
    if (r < 0) {
        MenuWindowSECallCancel(m);
        StepSetValue(STEP_CLOSE);
        return;
    }
    // Results count from 1, so 2 reads row 1, the report command. Commands with flag 0 leave the
    // switch by break and reach the error sound at the end.
    if (r == 0 || r > COMMANDS) return;
    const MenuItemWork& e = menu_item_tbl[r - 1];
    switch (e.id) {
    case SLG_MENU_REQUEST:
        if (!e.flag) break;
        MenuWindowSECallOK(m);
        slg_menu_hunterquest_init();
        gw.menu_request = SlgHQ_MenuRequestInit();
        gw.menu_request_list = SlgHQ_MenuRequestListInit();
        MenuWindowSetSE(gw.menu_request_list, 1);
        // The scene starts together with the opening list, and STEP_REQUEST_LIST_SELECT holds
        // input until it has ended.
        gEventLoadEventID(EVENT_REQUEST);
        StepSetValue(STEP_REQUEST_LIST_OPEN);
        return;
    case SLG_MENU_REPORT:
        if (!e.flag) break;
        MenuWindowSECallOK(m);
        gw.menu_report = SlgHQ_MenuRequestInit();
        gw.menu_report_list = SlgHQ_MenuReportListInit();
        MenuWindowSetSE(gw.menu_report_list, 1);
        StepSetValue(STEP_REPORT_LIST_OPEN);
        return;
    case SLG_MENU_HISTORY:
        MenuWindowSECallOK(m);
        gw.menu_report = SlgHQ_MenuRequestInit();
        gw.menu_report_list = SlgHQ_MenuHistoryListInit();
        MenuWindowSetSE(gw.menu_report_list, 1);
        StepSetValue(STEP_HISTORY_LIST_OPEN);
        return;
    default:
        MenuWindowSECallOK(m);
        StepSetValue(STEP_CLOSE);
        return;
    }
    MenuWindowSECallError(m);
}

// One frame of browsing requests with the detail open. The list is moved first and the quest read
// afterwards, so the row, key help and detail drawn in this frame all belong to the new cursor
// position.
void RequestSelect() {
    MenuWindowData* l = gw.menu_request_list;
    const int r = MenuWindowSubScroll(l);
    MenuWindowSub(gw.menu_request);
    const int quest = CursorQuest(l);
    const SlgWmap_HunterQuestData* q = Quest(quest);
    SlgHQ_MenuRequestListRemake2(l, SLG_HQ_LIST_REQUEST);
    CurrentRowToFront(l);
    SlgMenu_SetTitlebar_KeyMsg(9, CanAccept(q) ? 20 : 19);
    PageKeys();
    DetailPage(gw.menu_request, quest, SLG_HQ_LIST_REQUEST);
    if (r < 0) {
        MenuWindowSECallCancel(l);
        StepSetValue(STEP_REQUEST_CLOSE);
        return;
    }
    if (r == 0) return;
    if (!CursorSelectable(l)) {
        MenuWindowSECallError(l);
        return;
    }
    // Stored only on a confirmed selectable entry; the steps that follow work from gw.quest_id and
    // not from the cursor.
    gw.quest_id = static_cast<short>(quest);
    if (CanAccept(q)) {
        if (!Dispatch(q)) {
            MenuWindowSECallOK(l);
            StepSetValue(STEP_REQUEST_KAKUNIN_START);
            return;
        }
        // A dispatch needs a character before the question can be asked. If the selection cannot
        // be set up, control falls to the error sound and the list stays.
        if (SlgMenu_SelectMember_HunterQuest_Init()) {
            MenuWindowSECallOK(l);
            StepSetValue(STEP_REQUEST_SELECT_MEMBER_OPEN);
            return;
        }
    }
    MenuWindowSECallError(l);
}

void ReportSelect() {
    MenuWindowData* l = gw.menu_report_list;
    const int r = MenuWindowSubScroll(l);
    // Follows the cursor each frame, so the report started below is always about the quest on
    // view.
    gw.quest_id = static_cast<short>(CursorQuest(l));
    SlgHQ_MenuRequestListRemake2(l, SLG_HQ_LIST_REPORT);
    CurrentRowToFront(l);
    SlgMenu_SetTitlebar_KeyMsg(9, 20);
    PageKeys();
    DetailPage(gw.menu_report, gw.quest_id, SLG_HQ_LIST_REPORT);
    if (r < 0) {
        MenuWindowSECallCancel(l);
        // The piled look is replaced by the normal one before the list opens out again.
        SlgHQ_MenuRequestListRemake(l, SLG_HQ_LIST_REPORT);
        MenuWindowSetCursorOn(l, WINCUR_WINDOW);
        StepSetValue(STEP_REPORT_CLOSE);
    } else if (r > 0) {
        MenuWindowSECallOK(l);
        gEventLoadEventID(EVENT_REPORT);
        StepSetValue(STEP_REPORT_SET_OUT_START);
    }
}

// The history browser's own cursor: over the selectable entries only,
// wrapping at both ends.
void HistoryMove(MenuWindowData* l, int dir) {
    // Walks one entry at a time until a selectable one is found. At most n - 1 tries visit each
    // other entry once, so the loop ends even if none can be chosen.
    const int n = ListCount(l);
    const int rows = std::min(n, LIST_ROWS);
    MenuWindowSetSECursorPre(l);
    const s16 base = l->menu_y_base;
    const s8 cursor = l->cursor_y;
    bool found = false;
    for (int k = 0; k < n - 1 && !found; k++) {
        const int index = l->menu_y_base + l->cursor_y;
        if (dir < 0) {
            // Wrapping upward shows the end of the list: with 7 entries and 5 rows, index 0 goes
            // to base 2 and row 4, which is index 6.
            if (index == 0) {
                l->menu_y_base = static_cast<s16>(std::max(n - rows, 0));
                l->cursor_y = static_cast<s8>(rows - 1);
            } else if (l->cursor_y == 0) {
                l->menu_y_base--;
            } else {
                l->cursor_y--;
            }
        } else {
            if (index == n - 1) {
                l->menu_y_base = 0;
                l->cursor_y = 0;
            } else if (l->cursor_y == rows - 1) {
                // At the window's edge the view scrolls and the cursor stays; elsewhere only the
                // cursor moves. Either way the index changes by exactly one.
                l->menu_y_base++;
            } else {
                l->cursor_y++;
            }
        }
        found = CursorSelectable(l);
    }
    // No other entry to land on: the cursor and the view stay.
    if (!found) {
        l->menu_y_base = base;
        l->cursor_y = cursor;
    }
    MenuWindowSetSECursor(l);
}

void HistorySelect() {
    MenuWindowData* l = gw.menu_report_list;
    // Reads the pad itself instead of using MenuWindowSubScroll, because completed entries may
    // have unreadable ones between them that must be skipped. If up and down come together, up
    // wins. There is nothing to confirm here, just paging and cancel.
    const u16 repeat = gPadRepeat(0);
    if (repeat & PAD_UP) {
        HistoryMove(l, -1);
    } else if (repeat & PAD_DOWN) {
        HistoryMove(l, 1);
    }
    gw.quest_id = static_cast<short>(CursorQuest(l));
    SlgHQ_MenuRequestListRemake2(l, SLG_HQ_LIST_HISTORY);
    CurrentRowToFront(l);
    SlgMenu_SetTitlebar_KeyMsg(9, 20);
    PageKeys();
    DetailPage(gw.menu_report, gw.quest_id, SLG_HQ_LIST_HISTORY);
    if (gPadPushF(0, 1)) {
        SlgHQ_MenuRequestListRemake2(l, SLG_HQ_LIST_HISTORY);
        MenuWindowSetCursorOn(l, WINCUR_WINDOW);
        MenuWindowSECallCancel(l);
        StepSetValue(STEP_HISTORY_CLOSE);
    }
}

// The list of the report and history flows read while no detail is open.
int ReportListRead(int type) {
    // Returns 1 when a quest was chosen, -1 on cancel and 0 otherwise; Step turns this into the
    // next step of the flow in use.
    MenuWindowData* l = gw.menu_report_list;
    const int r = MenuWindowSubScroll(l);
    SlgHQ_MenuRequestListRemake(l, type);
    SlgHQ_MenuRankRemake(gw.menu_rank);
    if (r < 0) {
        MenuWindowSECallCancel(l);
        return -1;
    }
    if (r == 0) return 0;
    if (type == SLG_HQ_LIST_HISTORY && !CursorSelectable(l)) {
        MenuWindowSECallError(l);
        return 0;
    }
    gw.quest_id = static_cast<short>(CursorQuest(l));
    // Starts the rows moving together and fills the detail before the opening step shows it.
    Gather(l, gw.menu_report, type);
    MenuWindowSECallOK(l);
    return 1;
}

void Speak(int serifu) {
    // The speaker must have been set beforehand, by the step that confirms an acceptance or the
    // one that starts a report.
    SlgWmap_HunterQuest_InitSerifu(gw.speaker, serifu);
}

// The outcome of the report, stamped and stored.
void Outcome() {
    const SlgWmap_HunterQuestData* q = Q();
    MenuWindowChildPartsFree(gw.menu_report);
    // Judged before the state is overwritten, because the check itself reads the state.
    const int r = SlgWmap_HunterCheckResult(gw.quest_id);
    SlgWmap_HunterQuestSetResult(gw.quest_id, r);
    SlgWmap_HunterQuestSetEndDate(gw.quest_id);
    struct Row {
        int tex, state, event, step;
    };
    // Indexed by the result, so the order must follow the result constants. Row 0, not finished,
    // has no stamp: the quest keeps its state and the player is asked about giving it up.
    static constexpr Row rows[4] = {
        {0, 0, EVENT_UNDER_WAY, STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_START},
        {TEX_STAMP_SUCCESS, SLG_HUNTERQUEST_STATE_SUCCESS, EVENT_SUCCESS, STEP_REPORT_SET_OUT_SUCCESS},
        {TEX_STAMP_FAIL, SLG_HUNTERQUEST_STATE_FAIL, EVENT_FAIL, STEP_REPORT_SET_OUT2},
        {TEX_STAMP_TIMEOVER, SLG_HUNTERQUEST_STATE_TIMEOVER, EVENT_FAIL, STEP_REPORT_SET_OUT_TIMEOVER},
    };
    const Row& row = rows[std::clamp(r, 0, 3)];
    if (row.tex) {
        MenuWindowSetTextureAuto(gw.menu_report_setout, row.tex, 8, 0);
        gSoundSECall(SE_STAMP);
        SetState(q, row.state);
    }
    gEventLoadEventID(row.event);
    StepSetValue(row.step);
    // Comes after SetState so that the settled quest is no longer listed. An unfinished one stays.
    ReportListRebuild();
}

// After a report: back to the report list while it has quests, else to the
// command menu.
void SetOutClose() {
    if (!MenuWindowClose(gw.menu_report_setout)) return;
    // The sheet is freed only once its closing has finished.
    SlgShop_WindowsFree({&gw.menu_report_setout});
    if (gw.menu_report_list) {
        // The rebuild left the rows gathered, so the list is set moving here and
        // STEP_REPORT_LIST_OPEN completes it.
        MenuWindowMoveOpen(gw.menu_report_list);
        SlgHQ_MenuRequestListRemake(gw.menu_report_list, SLG_HQ_LIST_REPORT);
        StepSetValue(STEP_REPORT_LIST_OPEN);
    } else {
        StepSetValue(STEP_OPEN);
    }
}

void ChpMark(int set, int clear) {
    const SlgWmap_HunterQuestData* q = Q();
    // Only quests with negative chp_point leave a mark; the two flags then tell whether the latest
    // such quest succeeded or failed.
    if (!q || q->chp_point >= 0) return;
    gFlagSetValue(static_cast<u_int>(set), 1);
    gFlagSetValue(static_cast<u_int>(clear), 0);
}

// Runs each frame until it sets another step. Reward items listed in REWARD_JOIN bring a companion
// instead of going into the sack: 292 sets flag 1 of character 79 and waits for that dialog.
void RewardItem() {
    const SlgWmap_HunterQuestData* q = Q();
    const int item = q ? q->item0 : 0;
    for (const auto& j : REWARD_JOIN) {
        if (item == j[0]) {
            SlgData_SetCharaFlag(j[1], 1, 1);
            gEventDialogAddNakamaIn(j[1]);
            StepSetValue(STEP_REPORT_SET_OUT_SUCCESS_GET_UMA);
            return;
        }
    }
    if (item != 0) {
        SlgWmap_HunterDialog_GetItem(item);
        // The item is added on the same frame that leaves this step, so redrawing the dialog does
        // not add it again.
        if (!gPadPushF(0, 0)) return;
        SlgItem_AddItemSack(item, 1);
    }
    StepSetValue(STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH);
}

// A list slides in over the command menu; then its cursor, title and key help.
void ListOpen(MenuWindowData* list, int title) {
    // Continues only when the list is in and the command menu is out; until then the cursor and
    // help stay as they were.
    if (!SlgShop_WindowsMoved({list}, {gw.menu_command})) return;
    MenuWindowSetCursorOn(list, WINCUR_WINDOW);
    SlgMenu_SetTitlebar_TitleMsg(10, title);
    SlgMenu_SetTitlebar_KeyMsg(9, 4);
    StepNextValue();
}

// The yes/no questions of acceptance and abandoning: created with their key
// help, opened, answered, and closed and freed before the answer's event.
void QuestionInit(int msg) {
    gw.menu_dialog = SlgMenu_DialogInit(10, msg);
    SlgMenu_SetTitlebar_KeyMsg(9, 4);
    // Both question steps fall through to QuestionOpen, so the dialog begins opening in the frame
    // it is created.
    StepNextValue();
}
void QuestionOpen() {
    if (MenuWindowOpen(gw.menu_dialog)) StepNextValue();
}
void QuestionAnswer(int yes_step, int no_step) {
    // 0 means no answer yet, 1 is yes, and any other value is taken as no.
    const int a = SlgShop_DialogAnswer(gw.menu_dialog);
    if (a) StepSetValue(a == 1 ? yes_step : no_step);
}
void QuestionClosed(int event) {
    // SlgShop_DialogClosed gets the address of the pointer. The event is loaded once, in the frame
    // the dialog is gone, and the following step waits for it.
    if (!SlgShop_DialogClosed(&gw.menu_dialog)) return;
    gEventLoadEventID(event);
    StepNextValue();
}

void Enter() {
    // Cleared first, so no window pointer of an earlier visit can be used or freed again.
    gw = GuildWork{};
    SlgWmapQuitDateMessage();
    gFlagSetValue(FACILITY_FLAG, 1);
    slg_menu_hunterquest_init();
    hq.menu_request_tbl = static_cast<MenuItemWork*>(zuMalloc(SLG_HUNTERQUEST_LIST_MAX * sizeof(MenuItemWork)));
    // From here a reset in the middle of the visit also releases the table. Leave detaches it
    // before freeing by hand.
    ResetFuncAttach(SlgWmap_HunterFree);
    SlgShisetsu_LoadTex(GUILD_PICTURE);
    // The file number is remembered so that Leave frees the file that was loaded here, without
    // asking for the language again.
    gw.msg_file = gOptionGetLanguage() == 1 ? MSG_FILE_ENGLISH : MSG_FILE_OTHER;
    gDataLoad(2, 0, static_cast<u_int>(gw.msg_file));
    gEventSetWorldMapScript(1);
}

// Runs after loading has finished, since it sets the textures and message data. The command menu
// is created now but opened only after the greeting.
void Open() {
    gSoundStreamPlay(CH_FACILITY, GUILD_MUSIC);
    gMessageSetDarAddress(MSG_QUEST, SLG_HUNTERQUEST_MSG_DAR);
    SlgShisetsu_SetTex();
    ResetFuncAttach(SlgShisetsu_FreeTex);
    gw.menu_command = SlgWmap_MenuCommandInit();
    SlgMenu_SetTitlebar_TitleMsg(10, 41);
    gw.shoptex0 = SlgShop_FacilityPictureInit();
    gw.menu_rank = MenuWindowCreate(0, 0, 8, 352, 0, 0);
    MenuWindowOpen(gw.menu_rank);
    SlgMenu_SetTitlebar_TitleMsg(10, 0);
    SlgMenu_SetTitlebar_TitleMsg(10, 41);
    SlgMenu_SetTitlebar_KeyMsg(9, 0);
    gEventLoadEventID(EVENT_GREETING);
}

// Undoes Enter and Open. Each reset function is detached before its work is done here, so a later
// reset does not repeat it.
void Leave() {
    SlgShop_WindowsFree({&gw.menu_rank, &gw.menu_command, &gw.shoptex0});
    ResetFuncDetach(SlgShisetsu_FreeTex);
    SlgShisetsu_FreeTex();
    gDataFree(static_cast<u_int>(gw.msg_file));
    ResetFuncDetach(SlgWmap_HunterFree);
    SlgWmap_HunterFree();
    gFlagSetValue(FACILITY_FLAG, 0);
    SlgWmapInitDateMessage();
}

// Returns 0 until STEP_END has cleaned up, then 1. Most steps wait for a window, a scene or a key
// and do their work in the frame that moves on, which keeps payments and state changes from
// repeating.
int Step() {
    switch (StepValue()) {
    case STEP_INIT:
        Enter();
        StepNextValue();
        [[fallthrough]];
    case STEP_WAIT0:
        if (gDataIsLoading()) return 0;
        StepNextValue();
        return 0;
    case STEP_WAIT1:
        Open();
        StepNextValue();
        return 0;
    // Also the way back from each list. Passing through here again leads to the menu rebuild
    // below, which recounts the quests and enables or disables the commands.
    case STEP_OPEN:
        if (MenuWindowMoveOpen(gw.shoptex0)) StepNextValue();
        return 0;
    case STEP_EVENT0:
        if (Waiting()) return 0;
        StepNextValue();
        SlgWmap_MenuCommandRemake(gw.menu_command);
        [[fallthrough]];
    case STEP_OPEN2:
        if (!SlgShop_WindowsMoved({gw.menu_titlebar, gw.menu_command}, {})) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 41);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_SELECT: {
        const int scene = gEventCheck(1);
        if (scene == 1) return 0;
        // Status 2 ends the visit without reading the menu.
        if (scene == 2) {
            StepSetValue(STEP_CLOSE);
            return 0;
        }
        Select();
        return 0;
    }

    // Accepting a request.
    case STEP_REQUEST_LIST_OPEN:
        ListOpen(gw.menu_request_list, 92);
        return 0;
    case STEP_REQUEST_LIST_SELECT: {
        if (Waiting()) return 0;
        MenuWindowData* l = gw.menu_request_list;
        const int r = MenuWindowSubScroll(l);
        SlgHQ_MenuRequestListRemake(l, SLG_HQ_LIST_REQUEST);
        SlgHQ_MenuRankRemake(gw.menu_rank);
        if (r > 0) {
            gw.quest_id = static_cast<short>(CursorQuest(l));
            Gather(l, gw.menu_request, SLG_HQ_LIST_REQUEST);
            MenuWindowSECallOK(l);
            StepSetValue(STEP_REQUEST_OPEN);
        } else if (r < 0) {
            MenuWindowSECallCancel(l);
            StepSetValue(STEP_REQUEST_LIST_CLOSE);
        }
        return 0;
    }
    case STEP_REQUEST_LIST_CLOSE:
        if (!SlgShop_WindowsMoved({}, {gw.menu_request_list})) return 0;
        SlgShop_WindowsFree({&gw.menu_request_list, &gw.menu_request});
        StepSetValue(STEP_OPEN);
        return 0;
    case STEP_REQUEST_OPEN: {
        // The rows are moved before the other condition is evaluated. Written directly behind &&,
        // they would stand still until the detail window had opened.
        const bool rows = MenuWindowMoveTarget(gw.menu_request_list) != 0;
        if (!(SlgShop_WindowsMoved({gw.menu_request}, {}) && rows)) return 0;
        MenuWindowSetCursorOn(gw.menu_request_list, WINCUR_ONE);
        MenuWindowSetCursorOn(gw.menu_request, WINCUR_CURSOR);
        SlgHQ_MenuRequestListRemake2(gw.menu_request_list, SLG_HQ_LIST_REQUEST);
        StepNextValue();
        return 0;
    }
    case STEP_REQUEST_SELECT:
        RequestSelect();
        return 0;
    case STEP_REQUEST_CLOSE:
        if (!SlgShop_WindowsMoved({}, {gw.menu_request})) return 0;
        // Built again on the way back, so that accepted quests disappear. If the last request was
        // taken there is nothing to return to, and the list closes as well.
        if (SlgHQ_MenuRequestListDataMakeMatome(gw.menu_request_list)) {
            MenuWindowMoveOpen(gw.menu_request_list);
            SlgHQ_MenuRequestListRemake(gw.menu_request_list, SLG_HQ_LIST_REQUEST);
            StepSetValue(STEP_REQUEST_LIST_OPEN);
        } else {
            StepSetValue(STEP_REQUEST_LIST_CLOSE);
        }
        return 0;
    case STEP_REQUEST_SELECT_MEMBER_OPEN:
        if (!SlgMenu_SelectMember_Open()) return 0;
        StepSetValue(STEP_REQUEST_SELECT_MEMBER_SELECT);
        SlgMenu_SetTitlebar_HelpMsg(10, 112);
        return 0;
    case STEP_REQUEST_SELECT_MEMBER_SELECT:
        if (!SlgMenu_SelectMember_Wmap()) return 0;
        SlgMenu_SetTitlebar_HelpMsg(10, 0);
        StepSetValue(STEP_REQUEST_SELECT_MEMBER_CLOSE);
        return 0;
    case STEP_REQUEST_SELECT_MEMBER_CLOSE: {
        if (!SlgMenu_SelectMember_Close()) return 0;
        const int chara = SlgMenu_SelectMember_Quit();
        // A negative number means the selection was cancelled. Otherwise the character is stored
        // before the question, because the speaker and Accept read it from the quest.
        if (chara >= 0) {
            SlgWmap_HunterQuestSetCharaID(gw.quest_id, chara);
            StepSetValue(STEP_REQUEST_KAKUNIN_START);
        } else {
            SlgWmap_HunterQuestSetCharaID(gw.quest_id, 0);
            StepSetValue(STEP_REQUEST_OPEN);
        }
        return 0;
    }
    case STEP_REQUEST_KAKUNIN_START:
        gEventLoadEventID(EVENT_ACCEPT_ASK);
        StepNextValue();
        return 0;
    case STEP_REQUEST_KAKUNIN_START2:
        // The dialog waits until the asking scene is over.
        if (Waiting()) return 0;
        QuestionInit(106);
        [[fallthrough]];
    case STEP_REQUEST_KAKUNIN_OPEN:
        QuestionOpen();
        return 0;
    case STEP_REQUEST_KAKUNIN_SELECT:
        QuestionAnswer(STEP_REQUEST_KAKUNIN_YES, STEP_REQUEST_KAKUNIN_NO);
        return 0;
    case STEP_REQUEST_KAKUNIN_YES:
        QuestionClosed(EVENT_ACCEPT_YES);
        return 0;
    case STEP_REQUEST_KAKUNIN_YES_WAIT:
        if (Waiting()) return 0;
        gw.speaker = SpeakerOf(Q());
        Speak(SLG_HUNTERQUEST_SERIFU_DEPARTURE);
        StepNextValue();
        [[fallthrough]];
    case STEP_REQUEST_KAKUNIN_YES_WAIT2:
        // Accept follows the departure line and changes the step in the same frame, so the cost is
        // booked once.
        if (!SlgWmap_HunterQuest_DrawSerifu()) return 0;
        Accept();
        StepSetValue(STEP_REQUEST_OPEN);
        return 0;
    case STEP_REQUEST_KAKUNIN_NO:
        QuestionClosed(EVENT_ACCEPT_NO);
        return 0;
    case STEP_REQUEST_KAKUNIN_NO_WAIT:
        if (Waiting()) return 0;
        // Takes back the character chosen for a dispatch, so the detail shows nobody assigned.
        SlgWmap_HunterQuestSetCharaID(gw.quest_id, 0);
        StepSetValue(STEP_REQUEST_OPEN);
        return 0;

    // Reporting a quest.
    case STEP_REPORT_LIST_OPEN:
        ListOpen(gw.menu_report_list, 93);
        return 0;
    case STEP_REPORT_LIST_SELECT:
    case STEP_HISTORY_LIST_SELECT: {
        const bool report = StepValue() == STEP_REPORT_LIST_SELECT;
        const int r = ReportListRead(report ? SLG_HQ_LIST_REPORT : SLG_HQ_LIST_HISTORY);
        if (r > 0) StepSetValue(report ? STEP_REPORT_OPEN : STEP_HISTORY_OPEN);
        if (r < 0) StepSetValue(report ? STEP_REPORT_LIST_CLOSE : STEP_HISTORY_LIST_CLOSE);
        return 0;
    }
    case STEP_REPORT_LIST_CLOSE:
    case STEP_HISTORY_LIST_CLOSE:
        if (!SlgShop_WindowsMoved({}, {gw.menu_report_list})) return 0;
        SlgShop_WindowsFree({&gw.menu_report_list, &gw.menu_report});
        StepSetValue(STEP_OPEN);
        return 0;
    case STEP_REPORT_OPEN:
    case STEP_HISTORY_OPEN: {
        const bool rows = MenuWindowMoveTarget(gw.menu_report_list) != 0;
        if (!(SlgShop_WindowsMoved({gw.menu_report}, {}) && rows)) return 0;
        MenuWindowSetCursorOn(gw.menu_report_list, WINCUR_ONE);
        SlgHQ_MenuRequestListRemake2(gw.menu_report_list,
                                     StepValue() == STEP_REPORT_OPEN ? SLG_HQ_LIST_REPORT : SLG_HQ_LIST_HISTORY);
        StepNextValue();
        return 0;
    }
    case STEP_REPORT_SELECT:
        ReportSelect();
        return 0;
    case STEP_REPORT_CLOSE:
    case STEP_HISTORY_CLOSE: {
        const bool back = StepValue() == STEP_REPORT_CLOSE;
        // The detail begins to close only after the list is back in place, since || skips the
        // second call while the first is unfinished.
        if (!SlgShop_WindowsMoved({gw.menu_report_list}, {}) || !MenuWindowClose(gw.menu_report)) return 0;
        StepSetValue(back ? STEP_REPORT_LIST_OPEN : STEP_HISTORY_LIST_OPEN);
        return 0;
    }
    case STEP_REPORT_SET_OUT_START: {
        if (Waiting()) return 0;
        const SlgWmap_HunterQuestData* q = Q();
        gw.speaker = SpeakerOf(q);
        // The character is back for the report. If the player later declines to give up an
        // unfinished quest, the away flag is set again.
        if (Dispatch(q)) Away(gw.speaker, 0);
        Speak(SLG_HUNTERQUEST_SERIFU_REPORT);
        StepNextValue();
        [[fallthrough]];
    }
    case STEP_REPORT_SET_OUT_START2: {
        if (!SlgWmap_HunterQuest_DrawSerifu()) return 0;
        // Here the result only selects the text on the sheet. It is judged again for the spoken
        // line and in Outcome, which alone stores it.
        const int r = SlgWmap_HunterCheckResult(gw.quest_id);
        gw.menu_report_setout = SlgHQ_MenuReportSetoutInit();
        SlgHQ_MenuReportSetoutRemake(gw.menu_report_setout, gw.quest_id, r);
        StepNextValue();
        return 0;
    }
    case STEP_REPORT_SET_OUT_OPEN:
        if (MenuWindowOpen(gw.menu_report_setout)) StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT0:
        if (Waiting()) return 0;
        // Any key the window reports will do, confirm or cancel alike.
        if (MenuWindowSub(gw.menu_report_setout) == 0) return 0;
        MenuWindowSECallOK(gw.menu_report_setout);
        StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT0_1: {
        const int r = SlgWmap_HunterCheckResult(gw.quest_id);
        if (r == SLG_HUNTERQUEST_RESULT_SUCCESS) {
            Speak(SLG_HUNTERQUEST_SERIFU_SUCCESS);
            gSoundSECall(SE_SUCCESS_LINE);
        } else if (r == SLG_HUNTERQUEST_RESULT_FAIL) {
            Speak(SLG_HUNTERQUEST_SERIFU_FAIL);
        } else if (r == SLG_HUNTERQUEST_RESULT_TIMEOVER) {
            Speak(SLG_HUNTERQUEST_SERIFU_TIMEOVER);
        } else {
            // An unfinished quest has no line. Clearing the flag keeps the earlier report line
            // from being drawn again in the next step.
            hq.serifu_draw_flag = 0;
        }
        StepNextValue();
        return 0;
    }
    case STEP_REPORT_SET_OUT0_2:
        if (SlgWmap_HunterQuest_DrawSerifu()) StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT1:
        if (Waiting()) return 0;
        Outcome();
        return 0;
    // Failure and time-out run in parallel through the same code; the step numbers keep them on
    // their own chains until SetOutClose.
    case STEP_REPORT_SET_OUT2:
    case STEP_REPORT_SET_OUT_TIMEOVER:
        if (!Waiting()) StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT2_2:
    case STEP_REPORT_SET_OUT_TIMEOVER2:
        ChpMark(FLAG_CHP_FAIL, FLAG_CHP_SUCCESS);
        StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT_CLOSE:
    case STEP_REPORT_SET_OUT_TIMEOVER_CLOSE:
        SetOutClose();
        return 0;
    case STEP_REPORT_SET_OUT_SUCCESS:
        if (Waiting()) return 0;
        // Payment starts here. From this step on the result must not be judged again, as delivered
        // items have left the sack.
        SlgWmap_HunterQuestSuccess(gw.quest_id);
        StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT_SUCCESS_GET_ITEM:
        if (Waiting()) return 0;
        RewardItem();
        return 0;
    case STEP_REPORT_SET_OUT_SUCCESS_GET_UMA:
        if (!Waiting()) StepSetValue(STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH);
        return 0;
    case STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH: {
        const SlgWmap_HunterQuestData* q = Q();
        if (q && q->potch != 0) {
            MenuWindowSECallRegi();
            // Booked before the dialog step, so showing the amount over many frames pays it once.
            // Quests without money skip the dialog.
            SlgWmap_SetAddPotch(q->potch);
            StepSetValue(STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH2);
        } else {
            StepSetValue(STEP_REPORT_SET_OUT_SUCCESS_GET_SKILLPOINT);
        }
        return 0;
    }
    case STEP_REPORT_SET_OUT_SUCCESS_GET_POTCH2: {
        const SlgWmap_HunterQuestData* q = Q();
        SlgWmap_HunterDialog_GetPotch(q ? q->potch : 0);
        if (gPadPushF(0, 0)) StepSetValue(STEP_REPORT_SET_OUT_SUCCESS_GET_SKILLPOINT);
        return 0;
    }
    case STEP_REPORT_SET_OUT_SUCCESS_GET_SKILLPOINT: {
        const SlgWmap_HunterQuestData* q = Q();
        if (q) {
            // Points must be added before the rank step, which compares the stored rank with the
            // one calculated from them.
            SlgWmap_HunterQuestAddPoint(q->hunter_point);
            if (q->skill_point != 0) {
                gEventDialogGetSkillPoint(q->skill_point);
                SlgGameWork_AddSkillPoint(q->skill_point);
            }
        }
        StepNextValue();
        return 0;
    }
    case STEP_REPORT_SET_OUT_SUCCESS_RANK_UP:
        if (Waiting()) return 0;
        // The stored rank is replaced, and the dialog shown, only when the calculation gives a
        // different one.
        if (SlgWmap_HunterQuestGetRank() != SlgWmap_HunterQuestCalcRank()) {
            SlgWmap_HunterQuestSetRank(SlgWmap_HunterQuestCalcRank());
            gEventDialogQuestLevelUp();
        }
        StepNextValue();
        return 0;
    case STEP_REPORT_SET_OUT_SUCCESS_RANK_UP2: {
        if (Waiting()) return 0;
        const SlgWmap_HunterQuestData* q = Q();
        // Passed on whatever its sign; ChpMark below then acts on negative values alone.
        if (q) SlgShop_ItemShopAddCHPPoint(q->chp_point);
        ChpMark(FLAG_CHP_SUCCESS, FLAG_CHP_FAIL);
        StepSetValue(STEP_REPORT_SET_OUT_CLOSE);
        return 0;
    }
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_START:
        if (Waiting()) return 0;
        QuestionInit(119);
        [[fallthrough]];
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_OPEN:
        QuestionOpen();
        return 0;
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_SELECT:
        QuestionAnswer(STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES, STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_NO);
        return 0;
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES:
        QuestionClosed(EVENT_ABANDON_YES);
        return 0;
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES_WAIT:
        if (Waiting()) return 0;
        // Giving up skips Outcome's stamp, so the state and end date are set here. The list
        // rebuilt in the next step then no longer holds the quest.
        SetStateOf(gw.quest_id, SLG_HUNTERQUEST_STATE_FAIL);
        SlgWmap_HunterQuestSetEndDate(gw.quest_id);
        StepNextValue();
        [[fallthrough]];
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_YES_WAIT2:
        ReportListRebuild();
        StepSetValue(STEP_REPORT_SET_OUT_CLOSE);
        return 0;
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_NO:
        QuestionClosed(EVENT_ABANDON_NO);
        return 0;
    case STEP_REPORT_SET_OUT_CANCEL_KAKUNIN_NO_WAIT:
        if (Waiting()) return 0;
        // Undoes the return made at the start of the report: the character goes on with the
        // dispatch.
        if (Dispatch(Q())) Away(SlgWmap_HunterQuestGetCharaID(gw.quest_id), 1);
        StepSetValue(STEP_REPORT_SET_OUT_CLOSE);
        return 0;

    // Browsing the history.
    case STEP_HISTORY_LIST_OPEN:
        ListOpen(gw.menu_report_list, 94);
        return 0;
    case STEP_HISTORY_SELECT:
        HistorySelect();
        return 0;

    // Leaving.
    case STEP_CLOSE:
        if (!SlgShop_WindowsMoved({}, {gw.menu_command, gw.shoptex0})) return 0;
        gEventLoadEventID(EVENT_FAREWELL);
        StepNextValue();
        return 0;
    case STEP_CLOSE_WAIT:
        if (Waiting()) return 0;
        gSoundStreamFadeoutTime(CH_FACILITY, 0.5f);
        StepNextValue();
        return 0;
    case STEP_END:
        // The music must have faded out before the data and textures are released.
        if (gSoundStreamIsPlaying(CH_FACILITY)) return 0;
        Leave();
        return 1;
    }
    return 0;
}

}  // namespace

// Serves both as the reset function and as the last part of Leave. The null pointer makes ListSet
// and Entry treat the table as absent after the visit.
void SlgWmap_HunterFree() {
    zuFree(hq.menu_request_tbl);
    hq.menu_request_tbl = nullptr;
}

int SlgWmap_HunterGuildMain() { return SlgShop_StepBelow(Step); }
