/*
 * Keeps result dialogs in five fixed queues of one static work record and shows them one at a
 * time. The gEventDialog functions for single results check their queue's display switch and
 * append a record through the AddDialog functions. gEventDialogExec has to be called repeatedly
 * until it returns 0; it serves the queues in the order unite, item, party, potch, common, and
 * hands the current record to its draw function through the front task list. Once no queue is busy
 * the whole work is zeroed, display switches included, so a switch lasts for one batch of dialogs.
 */
#include "src/game/g_event_dialog.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_dialog.h"
#include "src/game/slg/slg_item.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"

namespace {

GEVENTDIALOG_WORK geventdialog_work;

// Compared with disp_time, the sum of frame times since the last accepted key; an earlier press
// just draws the dialog again.
constexpr float DIALOG_MIN_SEC = 0.5f;
constexpr int SE_DIALOG = 17;
constexpr int SE_NAKAMA_IN = 1;
constexpr int SE_UNITE = 25;
constexpr int SE_LOVE = 26;
constexpr int SE_QUEST = 19;
constexpr int SE_DECIDE = 8;
// Negative, so FirstDraw skips the sound but still marks the record as drawn.
constexpr int NO_SE = -1;

// Plays the kind's sound on the record's first draw.
void FirstDraw(int& status, int se) {
    // The draw functions run again for as long as a dialog stays up; without this mark the sound
    // would restart on every draw.
    if (status) return;
    if (se >= 0) gSoundSECall(se);
    status = 1;
}

// Runs as a task with the record as its argument. The types are the numbers given to
// Item_AddDialog; an unknown one draws nothing, yet still holds its turn until the key is pressed.
int DrawItem(void* p) {
    auto* r = static_cast<GEVENTDIALOG_ITEM_INFO*>(p);
    FirstDraw(r->status, SE_DIALOG);
    switch (r->type) {
        case 0: return MenuDialogDispItemGet(r->item_id, r->num);
        case 1: return MenuDialogDispItemFull(r->item_id, r->num);
        case 2: return MenuDialogDispItemLost(r->item_id, r->num);
        case 3: return MenuDialogDispItemReturn(r->item_id, r->num);
        case 4: return MenuDialogDispClearRankItemGet(r->item_id, r->num);
        case 5: return MenuDialogDispItemSteel(r->item_id, r->num);
        default: return 0;
    }
}

int DrawParty(void* p) {
    auto* r = static_cast<GEVENTDIALOG_PARTY_INFO*>(p);
    // Indexed by type, so its order must follow the switch below: types 3 and 4 are silent and
    // type 2 has its own sound.
    static const int se[] = {SE_DIALOG, SE_DIALOG, SE_NAKAMA_IN, NO_SE, NO_SE, SE_DIALOG, SE_DIALOG};
    FirstDraw(r->status, r->type >= 0 && r->type < 7 ? se[r->type] : NO_SE);
    switch (r->type) {
        case 0: return MenuDialogDispPartyIn(r->chara_id);
        case 1: return MenuDialogDispPartyOut(r->chara_id);
        case 2: return MenuDialogDispNakamaIn(r->chara_id);
        case 3: return MenuDialogDispTogetherIn(r->chara_id);
        case 4: return MenuDialogDispTogetherOut(r->chara_id);
        case 5: return MenuDialogDispNakamaDead(r->chara_id);
        case 6: return MenuDialogDispNakamaRetire(r->chara_id);
        default: return 0;
    }
}

int DrawPotch(void* p) {
    auto* r = static_cast<GEVENTDIALOG_POTCH_INFO*>(p);
    FirstDraw(r->status, SE_DIALOG);
    switch (r->type) {
        case 0: return MenuDialogDispPotchGet(r->potch);
        case 1: return MenuDialogDispPotchLost(r->potch);
        case 2: return MenuDialogDispPotchPay(r->potch);
        case 3: return MenuDialogDispPotchFull(r->potch);
        // Skill points share this queue, so potch holds points here, not money.
        case 4: return MenuDialogDispSkillPointGet(r->potch);
        case 5: return MenuDialogDispPotchSteal(r->potch);
        default: return 0;
    }
}

int DrawUnite(void* p) {
    auto* r = static_cast<GEVENTDIALOG_UNITEATTACK_INFO*>(p);
    FirstDraw(r->status, SE_UNITE);
    return MenuDialogDispUniteLearn(r->unite_id);
}

int DrawCommon(void* p) {
    auto* r = static_cast<GEVENTDIALOG_COMMON_INFO*>(p);
    static const int se[] = {SE_DIALOG, SE_DIALOG, SE_DIALOG, SE_LOVE, SE_QUEST, NO_SE, SE_DIALOG};
    FirstDraw(r->status, r->type >= 0 && r->type < 7 ? se[r->type] : NO_SE);
    switch (r->type) {
        case 0: return MenuDialogDispRecoverAll();
        case 1: return MenuDialogDispDoorLock();
        case 2: return MenuDialogDispDoorClose();
        case 3: return MenuDialogDispLoveLevelUp();
        case 4: return MenuDialogDispQuestLevelUp();
        case 5: return MenuDialogDispZavLevelUp();
        case 6: return MenuDialogDispDungeonEscape();
        default: return 0;
    }
}

// One queue's step: 1 while it is busy, 0 when it is done.
int StepQueue(int disp_off, int count, int& now, void* record, int (*draw)(void*)) {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    // A queue that is switched off counts as done even with records left; the reset at the end of
    // gEventDialogExec then discards them.
    if (disp_off || count == 0) return 0;
    // With a frame time of 0.25 s, two draws bring disp_time to 0.5 and the third call can accept
    // the key. The clock is shared by the queues, so it restarts for the next dialog.
    if (gPadPushF(0, 0) && now < count && w.disp_time >= DIALOG_MIN_SEC) {
        w.disp_time = 0.0f;
        now++;
        gSoundSECall(SE_DECIDE);
        // Still busy after closing the last record: with two records now goes 0, 1, 2, and the
        // following call finds 2 >= 2 and reports done.
        return 1;
    }
    if (now >= count) return 0;
    gTaskAdd1(TID_FRONT, TLV_FRONT_0, draw, record);
    w.disp_time += gGetDT();
    return 1;
}

// N comes from the array itself, so the limit cannot differ from the storage. On a full queue
// count stays as it was and the caller gets null.
template <class T, int N>
T* Append(T (&records)[N], int& count, const char* queue) {
    if (count >= N) {
        scePrintf("result dialog: %s queue full, dialog dropped\n", queue);
        return nullptr;
    }
    // Showing a record does not free its slot; slots come back when the whole work is reset.
    T* r = &records[count++];
    std::memset(r, 0, sizeof *r);
    return r;
}

}  // namespace

const GEVENTDIALOG_WORK* gEventDialogGetWork() { return &geventdialog_work; }

void gEventDialogInit() { std::memset(&geventdialog_work, 0, sizeof geventdialog_work); }
void gEventDialogQuit() { std::memset(&geventdialog_work, 0, sizeof geventdialog_work); }

int gEventDialogExec() {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    // The || stops at the first busy queue, which keeps one dialog on screen at a time. The index
    // is worked out before StepQueue checks it: after 32 shown items now is 32, so it falls back
    // to record 0, which is then not used.
    const bool busy =
        StepQueue(w.unite_disp_off, w.unite_info_cnt, w.unite_info_cnt_now,
                  &w.unite_info[w.unite_info_cnt_now < GEVENTDIALOG_UNITE_N ? w.unite_info_cnt_now : 0], DrawUnite) ||
        StepQueue(w.item_disp_off, w.item_info_cnt, w.item_info_cnt_now,
                  &w.item_info[w.item_info_cnt_now < GEVENTDIALOG_ITEM_N ? w.item_info_cnt_now : 0], DrawItem) ||
        StepQueue(w.party_disp_off, w.party_info_cnt, w.party_info_cnt_now,
                  &w.party_info[w.party_info_cnt_now < GEVENTDIALOG_PARTY_N ? w.party_info_cnt_now : 0], DrawParty) ||
        StepQueue(w.potch_disp_off, w.potch_info_cnt, w.potch_info_cnt_now,
                  &w.potch_info[w.potch_info_cnt_now < GEVENTDIALOG_POTCH_N ? w.potch_info_cnt_now : 0], DrawPotch) ||
        StepQueue(w.common_disp_off, w.common_info_cnt, w.common_info_cnt_now,
                  &w.common_info[w.common_info_cnt_now < GEVENTDIALOG_COMMON_N ? w.common_info_cnt_now : 0],
                  DrawCommon);
    if (!busy) {
        gEventDialogQuit();
        w.status = EV_DIALOG_STAND;
        return 0;
    }
    w.status = EV_DIALOG_BUSY;
    return 1;
}

int gEventDialogGetStatus() { return geventdialog_work.status; }
void gEventDialogSetItemDisplaySwitch(int off) { geventdialog_work.item_disp_off = off; }
void gEventDialogSetPartyDisplaySwitch(int off) { geventdialog_work.party_disp_off = off; }

int Item_AddDialog(int item_id, int num, int type) {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    GEVENTDIALOG_ITEM_INFO* r = Append(w.item_info, w.item_info_cnt, "item");
    if (!r) return 0;
    *r = {type, item_id, num, 0};
    return 1;
}

int Party_AddDialog(int chara_id, int type) {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    GEVENTDIALOG_PARTY_INFO* r = Append(w.party_info, w.party_info_cnt, "party");
    if (!r) return 0;
    *r = {type, chara_id, 0};
    return 1;
}

int Potch_AddDialog(int potch, int type) {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    GEVENTDIALOG_POTCH_INFO* r = Append(w.potch_info, w.potch_info_cnt, "money");
    if (!r) return 0;
    *r = {type, potch, 0};
    return 1;
}

int UniteAttack_AddDialog(int unite_id) {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    GEVENTDIALOG_UNITEATTACK_INFO* r = Append(w.unite_info, w.unite_info_cnt, "unite attack");
    if (!r) return 0;
    *r = {unite_id, 0};
    return 1;
}

int Common_AddDialog(int type) {
    GEVENTDIALOG_WORK& w = geventdialog_work;
    GEVENTDIALOG_COMMON_INFO* r = Append(w.common_info, w.common_info_cnt, "common");
    if (!r) return 0;
    *r = {type, 0};
    return 1;
}

// Must run before the items are added, because it compares the count held now with the item's
// limit. Holding 7 of at most 9 and gaining 5 queues "get 2" and "full 3". Returns 0 when the item
// was already at its limit, 1 otherwise, even if part did not fit.
int gEventDialogAddItemGet(int item_id, int num) {
    const int n = SlgItem_GetItemNum(item_id);
    // With item dialogs off the answer is 1 without looking at the limit.
    if (geventdialog_work.item_disp_off) return 1;
    const SLG_ITEM_DATA* item = SlgItem_GetItemPointer(item_id);
    // An item without data has no known limit, so the whole number is shown as gained.
    if (!item) {
        Item_AddDialog(item_id, num, 0);
        return 1;
    }
    const int limit = item->limit;
    const int total = n + num;
    if (total <= limit) {
        Item_AddDialog(item_id, num, 0);
        return 1;
    }
    if (n < limit) {
        Item_AddDialog(item_id, limit - n, 0);
        Item_AddDialog(item_id, total - limit, 1);
        return 1;
    }
    Item_AddDialog(item_id, num, 1);
    return 0;
}

void gEventDialogAddItemLost(int item_id, int num) {
    if (!geventdialog_work.item_disp_off) Item_AddDialog(item_id, num, 2);
}
void gEventDialogAddClearRankItemGet(int item_id, int num) {
    if (!geventdialog_work.item_disp_off) Item_AddDialog(item_id, num, 4);
}
void gEventDialogAddCItemSteel(int item_id, int num) {
    if (!geventdialog_work.item_disp_off) Item_AddDialog(item_id, num, 5);
}
void gEventDialogAddNakamaIn(int chara_id) {
    if (!geventdialog_work.party_disp_off) Party_AddDialog(chara_id, 2);
}
void gEventDialogAddNakamaDead(int chara_id) {
    if (!geventdialog_work.party_disp_off) Party_AddDialog(chara_id, 5);
}
void gEventDialogAddNakamaRetire(int chara_id) {
    if (!geventdialog_work.party_disp_off) Party_AddDialog(chara_id, 6);
}
void gEventDialogGetPotch(int potch) {
    if (!geventdialog_work.potch_disp_off) Potch_AddDialog(potch, 0);
}
void gEventDialogPayPotch(int potch) {
    if (!geventdialog_work.potch_disp_off) Potch_AddDialog(potch, 2);
}
void gEventDialogGetSkillPoint(int points) {
    if (!geventdialog_work.potch_disp_off) Potch_AddDialog(points, 4);
}
void gEventDialogStealPotch(int potch) {
    if (!geventdialog_work.potch_disp_off) Potch_AddDialog(potch, 5);
}
void gEventDialogUniteLearn(int unite_id) {
    if (!geventdialog_work.unite_disp_off) UniteAttack_AddDialog(unite_id);
}
void gEventDialogLoveLevelUp() {
    if (!geventdialog_work.common_disp_off) Common_AddDialog(3);
}
void gEventDialogQuestLevelUp() {
    if (!geventdialog_work.common_disp_off) Common_AddDialog(4);
}
void gEventDialogZavTrauma() {
    if (!geventdialog_work.common_disp_off) Common_AddDialog(5);
}
void gEventDialogDungeonEscape() {
    if (!geventdialog_work.common_disp_off) Common_AddDialog(6);
}
