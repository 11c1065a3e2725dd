/*
 * Keeps one shared list of characters for the menus and supplies the rules and windows they have
 * in common. A builder empties the list and refills it through Add, with SlgMenu_CheckJoinBattle
 * as the common test, and the getters then read it by index. There is a single list, so running
 * another builder replaces what an earlier menu was reading. The equipped counts walk the
 * character ids directly and leave the list alone. Windows and dialogs are made by an Init
 * function and redrawn by a Remake.
 */
#include "src/game/slg/menu/slg_menu_data.h"

#include <algorithm>

#include "src/game/g_message.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

// Column 0 of a row is the character id and column 1 its flag. Rows from slg_menu_chara_max on may
// hold leftovers of an earlier build.
struct MenuCharaData {
    int slg_menu_chara_data[SLG_MENU_CHARA_MAX][2];
    int slg_menu_chara_max;
};
MenuCharaData menu_chara;

// Ids 1 to 142 plus the -1 row of the item selling list make 143 rows, exactly SLG_MENU_CHARA_MAX,
// so a higher limit here needs a larger list too.
constexpr int CHARA_ID_MAX = 142;
constexpr int PARTY_SLOTS = 12;
constexpr int HUNTER_ALWAYS = 57;   // listed for quests although it cannot die

// Saved record flags and table bits the rules read.
constexpr int FLAG_JOINED = 0x1, FLAG_AWAY = 0x100;
constexpr int BFLAG_BATTLE = 0x1, BFLAG_SUPPORT = 0x2, BFLAG_NO_DIE = 0x10;

constexpr int EQUIP_SLOTS = 10, RUNE_POSITIONS = 3;

void Clear() { menu_chara.slg_menu_chara_max = 0; }

void Add(int chara_id, int flag) {
    MenuCharaData& m = menu_chara;
    if (m.slg_menu_chara_max >= SLG_MENU_CHARA_MAX) return;
    m.slg_menu_chara_data[m.slg_menu_chara_max][0] = chara_id;
    m.slg_menu_chara_data[m.slg_menu_chara_max][1] = flag;
    m.slg_menu_chara_max++;
}

bool Listed(int chara_id) {
    for (int i = 0; i < menu_chara.slg_menu_chara_max; i++)
        if (menu_chara.slg_menu_chara_data[i][0] == chara_id) return true;
    return false;
}

// The unit holding the character, or -1 (an index is tested as unsigned
// below 79).
int HoldingUnit(int chara_id) {
    // As unsigned, a negative index becomes a huge number, so one comparison turns down both -1
    // and an index past the last unit.
    const int u = SlgUnit_GetUnitIndexFromCharaIDAll(chara_id);
    return static_cast<unsigned>(u) < static_cast<unsigned>(SLGUNIT_MAX) ? u : -1;
}

bool Held(int chara_id) { return HoldingUnit(chara_id) >= 0; }

bool IsUnitType(int u, int type) { return u >= 0 && SlgUnit_GetUnitType(u) == type; }

template <class F>
void AddEvery(F keep) {
    for (int id = 1; id <= CHARA_ID_MAX; id++)
        if (keep(id)) Add(id, 1);
}

// Counts across the characters who may take part in battle.
template <class F>
int CountParty(F count) {
    int n = 0;
    for (int id = 1; id <= CHARA_ID_MAX; id++)
        if (SlgMenu_CheckJoinBattle(id)) n += count(id);
    return n;
}

void Colour(MenuWindowData* wd, s16 r, s16 g, s16 b) {
    wd->r = r;
    wd->g = g;
    wd->b = b;
    wd->a = 128;
    wd->a_bk = 128;
}

// ---- yes/no dialogs ----

constexpr int DIALOG_W = 256, DIALOG_H = 152, DIALOG_START = 32;
constexpr int BUTTON_MSG_TYPE = 9, BUTTON_LEFT_MSG = 21, BUTTON_RIGHT_MSG = 22;
constexpr int BUTTON_LEFT_CX = 76, BUTTON_RIGHT_CX = 180, BUTTON_Y = 98;
constexpr int PLATE_ON = 16199, PLATE_OFF = 16198;

// The window starts as a 32 by 32 square in the middle of its final area: ax is (256 - 32) / 2 =
// 112 and ay is (152 - 32) / 2 = 60.
MenuWindowData* DialogBase() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 192, 164, DIALOG_W, DIALOG_H);
    w->w = w->h = w->w_start = w->h_start = DIALOG_START;
    w->ax = (DIALOG_W - DIALOG_START) / 2.0f;
    w->ay = (DIALOG_H - DIALOG_START) / 2.0f;
    MenuWindowSetMessageID(w, BUTTON_MSG_TYPE, BUTTON_LEFT_MSG,
                           static_cast<short>(BUTTON_LEFT_CX - gMessageGetWidth(BUTTON_MSG_TYPE, 0, BUTTON_LEFT_MSG, 0) / 2),
                           BUTTON_Y);
    MenuWindowSetMessageID(w, BUTTON_MSG_TYPE, BUTTON_RIGHT_MSG,
                           static_cast<short>(BUTTON_RIGHT_CX - gMessageGetWidth(BUTTON_MSG_TYPE, 0, BUTTON_RIGHT_MSG, 0) / 2),
                           BUTTON_Y);
    if (w->cursor_x_num == 0) w->cursor_x_num = 2;
    if (w->cursor_y_num == 0) w->cursor_y_num = 1;
    if (w->cursor_x_max == 0) w->cursor_x_max = 2;
    if (w->cursor_y_max == 0) w->cursor_y_max = 1;
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    w->cursor_x = 1;
    return w;
}

// Lines 0 to max-1 up to the first empty one: their number and the widest.
int Lines(int msg_data, int msg_id, int max, int* widest) {
    *widest = 0;
    // Counting ends at the first line without width: widths 80, 120, 0 with max 3 give 2 lines and
    // a widest of 120.
    int n = 0;
    for (; n < max; n++) {
        const int w = gMessageGetWidth(msg_data, 0, msg_id, n);
        if (w <= 0) break;
        *widest = std::max(*widest, w);
    }
    return n;
}

}  // namespace

int SlgMenu_GetCharaData(int index) {
    if (index < 0 || index >= menu_chara.slg_menu_chara_max) return 0;
    return menu_chara.slg_menu_chara_data[index][0];
}

int SlgMenu_GetCharaDataFlag(int index) {
    if (index < 0 || index >= menu_chara.slg_menu_chara_max) return 0;
    return menu_chara.slg_menu_chara_data[index][1];
}

int SlgMenu_GetCharaMax() { return menu_chara.slg_menu_chara_max; }

// Having joined or being held by a friend unit gives the 1, and the tests after it can only take
// it away. A joined character held by an NPC unit starts at 1 and ends at 0.
int SlgMenu_CheckJoinBattle(int chara_id_) {
    const int u = HoldingUnit(chara_id_);
    int result = SlgData_CheckCharaFlag(chara_id_, FLAG_JOINED) || IsUnitType(u, SLG_UNIT_TYPE_FRIEND) ? 1 : 0;
    if (SlgData_CheckCharaFlag(chara_id_, FLAG_AWAY)) result = 0;
    if (IsUnitType(u, SLG_UNIT_TYPE_NPC)) result = 0;
    // Either bit is enough; the character is turned down when both are clear.
    if (!SlgData_GetBflagsNo(chara_id_, BFLAG_BATTLE) && !SlgData_GetBflagsNo(chara_id_, BFLAG_SUPPORT)) result = 0;
    if (SlgData_IsDead(chara_id_)) result = 0;
    if (SlgData_GetModelIDNow(chara_id_) <= 0) result = 0;
    return result;
}

// Characters in the party slots come first, in slot order, and the others follow by id. With 5 and
// 3 in the slots and 1 to 5 able to fight, the list reads 5, 3, 1, 2, 4.
void slg_menu_data_init() {
    Clear();
    for (int i = 0; i < PARTY_SLOTS; i++) {
        const int id = SlgGameWork_GetUnitCharaID(i, 0);
        if (id == 0 || Listed(id) || !SlgMenu_CheckJoinBattle(id)) continue;
        Add(id, 1);
    }
    AddEvery([](int id) { return !Listed(id) && SlgMenu_CheckJoinBattle(id); });
}

void slg_menu_hunterquest_init() {
    Clear();
    AddEvery([](int id) {
        return SlgMenu_CheckJoinBattle(id) && (!SlgData_GetBflagsNo(id, BFLAG_NO_DIE) || id == HUNTER_ALWAYS);
    });
}

// A friend unit's character is left out here although the join test accepts it, because a unit
// already holds it.
void slg_menu_taikimember_init() {
    Clear();
    AddEvery([](int id) { return !Held(id) && SlgMenu_CheckJoinBattle(id); });
}

void slg_menu_data_itemsell_init() {
    Clear();
    // This row stands ahead of the characters, so code that walks the list must allow for an id
    // that is no character.
    Add(-1, 0);
    for (int id = 1; id <= CHARA_ID_MAX; id++)
        if (SlgMenu_CheckJoinBattle(id)) Add(id, SlgData_GetModelIDNow(id) > 0 ? 1 : 0);
}

void slg_menu_smith_init() {
    Clear();
    AddEvery([](int id) { return SlgMenu_CheckJoinBattle(id) && !SlgData_GetBflagsNo(id, BFLAG_SUPPORT); });
}

// For each waiting character the next held one further down is moved in front of it. With B and D
// held, A B C D becomes B A C D and then B D A C. A negative id is not displaced when its turn
// comes, so the -1 row of the selling list stays first.
void slg_menu_taikimember_sort_active() {
    MenuCharaData& m = menu_chara;
    for (int i = 0; i < m.slg_menu_chara_max; i++) {
        const int id = m.slg_menu_chara_data[i][0];
        if (id < 0 || Held(id)) continue;
        int j = i + 1;
        while (j < m.slg_menu_chara_max && !Held(m.slg_menu_chara_data[j][0])) j++;
        if (j >= m.slg_menu_chara_max) continue;
        const int moved[2] = {m.slg_menu_chara_data[j][0], m.slg_menu_chara_data[j][1]};
        // Copying from the back keeps a row from being overwritten before it has moved down.
        for (int k = j; k > i; k--) {
            m.slg_menu_chara_data[k][0] = m.slg_menu_chara_data[k - 1][0];
            m.slg_menu_chara_data[k][1] = m.slg_menu_chara_data[k - 1][1];
        }
        m.slg_menu_chara_data[i][0] = moved[0];
        m.slg_menu_chara_data[i][1] = moved[1];
    }
}

int SlgMenu_IsMonsterID(int chara_id) {
    return chara_id > 0 && Held(chara_id) && !Slg_IsCharaID(chara_id) ? 1 : 0;
}

void SlgMenu_SetCharaRGBA(int chara_id, MenuWindowData* wd) {
    const int u = chara_id > 0 ? HoldingUnit(chara_id) : -1;
    if (IsUnitType(u, SLG_UNIT_TYPE_ENEMY)) Colour(wd, 166, 120, 113);
    else if (IsUnitType(u, SLG_UNIT_TYPE_NPC)) Colour(wd, 100, 107, 78);
    else Colour(wd, 128, 128, 128);
}

int SlgMenu_GetEquipItemNum(int item_id) {
    // A rune sphere is counted in the rune positions instead of the equipment slots, so its item
    // id is first turned into a rune id.
    if (const int rune = SlgItem_SphereToRuneID(item_id)) return SlgMenu_GetEquipRuneNum(rune);
    return CountParty([item_id](int id) {
        int n = 0;
        for (int slot = 0; slot < EQUIP_SLOTS; slot++) n += SlgData_GetEquipItem(id, slot) == item_id;
        return n;
    });
}

int SlgMenu_GetEquipRuneNum(int rune_id) {
    return CountParty([rune_id](int id) {
        int n = 0;
        for (int pos = 0; pos < RUNE_POSITIONS; pos++) n += SlgData_GetEquipSphere(id, pos) == rune_id;
        return n;
    });
}

MenuWindowData* SlgMenu_FukuroInit(int type) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 0, 72, 336, 272);
    // The window is 336 wide, so it starts just outside the left edge and can slide in to x 0.
    w->x_start = w->rx = -336;
    w->y_start = w->ry = 72;
    w->x_speed = w->y_speed = 32;
    SlgMenu_ItemListSetGrid(w, SlgMenu_GetItemStackNum_Assort(type));
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    return SlgMenu_FukuroRemake(w, type);
}

MenuWindowData* SlgMenu_FukuroRemake(MenuWindowData* item_w, int type) {
    constexpr int ROWS = 10;
    constexpr u32 TRAIT_UNAVAILABLE = 0x10;
    const int base = item_w->menu_y_base;
    const int stacks = SlgMenu_GetItemStackNum_Assort(type);
    MenuWindowChildFree(item_w);
    // Row i shows stack base + i. A stack without item data gets no text, but its cell is still
    // set.
    for (int i = 0; i < ROWS && base + i < stacks; i++) {
        const SlgItemObject* stack = SlgMenu_GetItemSackInfo_Assort(type, base + i);
        const SLG_ITEM_DATA* item = stack && stack->id ? SlgItem_GetItemPointer(stack->id) : nullptr;
        if (item)
            SlgMenu_ItemListSetRow(item_w, i, stack->id, stack->num, 5, type == 0 && (item->trait_info & TRAIT_UNAVAILABLE));
        SlgMenu_ItemListSetCell(item_w, i);
    }
    SlgMenu_ItemListSetMarkers(item_w);
    SlgMenu_ItemListSetGrid(item_w, stacks);
    // Pulls the scroll base back when the end of the list is in reach: with 12 stacks and a base
    // of 5, 5 + 10 passes the end and the base becomes 2.
    if (base + ROWS >= stacks) {
        item_w->menu_y_base = static_cast<s16>(std::max(stacks - ROWS, 0));
        // An emptied list keeps the cursor on its first row.
        if (stacks - ROWS < 0 && item_w->cursor_y >= stacks) item_w->cursor_y = static_cast<s8>(std::max(stacks - 1, 0));
    }
    return item_w;
}

// The text starts 12 higher for each line, at y 42, 30 or 18 for one, two or three lines, with its
// widest line centred on x 128.
MenuWindowData* SlgMenu_DialogInit(int msg_data, int msg_id) {
    MenuWindowData* w = DialogBase();
    int widest = 0;
    const int n = Lines(msg_data, msg_id, 3, &widest);
    MenuWindowSetMessageID(w, msg_data, msg_id, static_cast<short>(DIALOG_W / 2 - widest / 2), static_cast<short>(54 - 12 * n));
    return w;
}

MenuWindowData* SlgMenu_DialogInit2(int msg_data, int msg_id) {
    MenuWindowData* w = DialogBase();
    const int widest = gMessageGetWidth(msg_data, 0, msg_id, 0);
    MenuWindowSetMessageID(w, msg_data, msg_id, static_cast<short>(DIALOG_W / 2 - widest / 2), 30);
    return w;
}

MenuWindowData* SlgMenu_DialogDropInit(int msg_data, int msg_id, int item_id) {
    MenuWindowData* w = DialogBase();
    int widest = 0;
    Lines(msg_data, msg_id, 2, &widest);
    MenuWindowSetMessageID(w, msg_data, msg_id, static_cast<short>(132 - widest / 2), 18);
    MenuWindowSetMessageID(w, 6, SlgItem_GetItemNameID(item_id), 12, 39);
    return w;
}

// Called repeatedly while a dialog is open, so that the lit plate follows the cursor. The old
// textures go first, or plates would pile up.
MenuWindowData* SlgMenu_DialogRemake(MenuWindowData* wd) {
    if (!wd) return wd;
    MenuWindowChildTexFree(wd);
    MenuWindowSetTextureAuto(wd, wd->cursor_x == 0 ? PLATE_ON : PLATE_OFF, 32, 96);
    MenuWindowSetTextureAuto(wd, wd->cursor_x == 0 ? PLATE_OFF : PLATE_ON, 136, 96);
    return wd;
}
