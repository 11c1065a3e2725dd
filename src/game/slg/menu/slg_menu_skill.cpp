/*
 * Runs two skill menus as step machines: the camp menu, where a party member learns, raises,
 * equips and removes skills, and an equip menu for one given character. Each keeps its windows in
 * its own SkillMenuWork, and SharedStep runs the slot choice and command window for both. The
 * skill list and the command table are single shared buffers: SlgCamp_SkillList must fill the
 * first before a list window is made, and SlgCamp_SkillMenuRemake refills the second for each
 * command window. A flag of 0 stands for the camp menu and 1 for the equip menu throughout.
 */
#include "src/game/slg/menu/slg_menu_skill.h"

#include <algorithm>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_skill.h"
#include "src/sys/s_step.h"

namespace {

constexpr int SKILL_ID_MAX = 35, SKILL_LEVEL_MAX = 6, LIST_ROWS = 10, CHARA_MAX = 143;
constexpr int TEX_SKILL_LIST = 16849, TEX_EQUIPPED = 16848, TEX_SP = 16799, TEX_ARROW_UP = 16457, TEX_ARROW_DOWN = 16454;
constexpr int MSG_KEY_GUIDE = 4, MSG_CAP_BEFORE = 153, MSG_CAP_AFTER = 154, MSG_SP = 78;
constexpr int MSG_NO_LEVELUP = 158, MSG_NO_REMOVE = 159;
// The cost's right edge: inside the list's 336-wide plate, clear of the
// skill page that stands from x 344 and of the level letter at 252.
constexpr int COST_RIGHT = 324;
// Indexed by skill level: 0 is a blank for a skill not yet learned, 1 is E and 6 is S.
constexpr const char* level_letter[SKILL_LEVEL_MAX + 1] = {" ", "E", "D", "C", "B", "A", "S"};

// Slots opened by level, by tens of levels. Character levels end at 50;
// anything from 60 on (a level no character reaches) keeps the last band.
constexpr int skill_level_band[7] = {3, 4, 5, 6, 7, 8, 8};

// Ids 1 to 35 are each added at most once, so the 36 entries cannot overflow. Both menus read this
// one list, which describes the character last passed to SlgCamp_SkillList.
short skill_list_work[36];
int skill_num;
// At most two rows are in use at once: learn stands alone, and level-up can be joined by either
// equip or remove, since one needs the skill out of the slots and the other in one.
MenuItemWork menu_item_tbl[4];
int menu_item_num;

// The windows of one of the two menus.
struct SkillMenuWork {
    // The equip menu leaves menu_member and menu_sp null, and every other pointer is null while
    // its window does not exist.
    MenuWindowData* menu_member;
    MenuWindowData* menu_status0;
    MenuWindowData* menu_status_skill;
    MenuWindowData* menu_skill_list;
    MenuWindowData* menu_sp;
    MenuWindowData* menu_skill_menu;
    // The command taken, kept here because its window is freed before the command is carried out.
    int select_id;
    int chara_id;
};
SkillMenuWork camp_work, equip_work;

namespace camp_step {
enum {
    STEP_PARTY_INIT = 0,
    STEP_PARTY_OPEN = 1,
    STEP_PARTY_SELECT = 2,
    STEP_PARTY_CLOSE = 3,
    STEP_PARTY_SKILL_SELECT_OPEN = 4,
    STEP_PARTY_SKILL_SELECT = 5,
    STEP_PARTY_SKILL_SELECT_CLOSE = 6,
    STEP_PARTY_SKILL_POS_SELECT_OPEN = 7,
    STEP_PARTY_SKILL_POS_SELECT = 8,
    STEP_PARTY_SKILL_POS_SELECT_CLOSE = 9,
    STEP_PARTY_SKILL_MENU_OPEN = 10,
    STEP_PARTY_SKILL_MENU = 11,
    STEP_PARTY_SKILL_MENU_CLOSE = 12,
    STEP_PARTY_SKILL_MENU_SELECT0 = 13,
    STEP_PARTY_SKILL_MENU_SELECT = 14,
    STEP_PARTY_SKILL_REMOVE_OPEN = 15,
    STEP_PARTY_SKILL_REMOVE = 16,
    STEP_PARTY_SKILL_REMOVE_CLOSE = 17,
    STEP_END = 18,
};
}  // namespace camp_step

// The skill-equip menu's steps: the same names without the member steps.
namespace equip_step {
enum {
    STEP_PARTY_INIT = 0,
    STEP_PARTY_SKILL_SELECT_OPEN = 1,
    STEP_PARTY_SKILL_SELECT = 2,
    STEP_PARTY_SKILL_SELECT_CLOSE = 3,
    STEP_PARTY_SKILL_POS_SELECT_OPEN = 4,
    STEP_PARTY_SKILL_POS_SELECT = 5,
    STEP_PARTY_SKILL_POS_SELECT_CLOSE = 6,
    STEP_PARTY_SKILL_MENU_OPEN = 7,
    STEP_PARTY_SKILL_MENU = 8,
    STEP_PARTY_SKILL_MENU_CLOSE = 9,
    STEP_PARTY_SKILL_MENU_SELECT0 = 10,
    STEP_PARTY_SKILL_MENU_SELECT = 11,
    STEP_PARTY_SKILL_REMOVE_OPEN = 12,
    STEP_PARTY_SKILL_REMOVE = 13,
    STEP_PARTY_SKILL_REMOVE_CLOSE = 14,
    STEP_PARTY_CLOSE = 15,
    STEP_END = 16,
};
}  // namespace equip_step

short S(int v) { return static_cast<short>(v); }

// Takes the pointer by reference and nulls it, so the null tests in Slide and ListSkill see that
// the window is gone.
void Free(MenuWindowData*& w) {
    if (w) MenuWindowFree(w);
    w = nullptr;
}

// The next level of a skill with a recorded cost and that cost; false when
// there is none.
bool NextLevel(int chara_id, int skill, int& level, int& cost) {
    // Levels with a cost of 0 are skipped: at level 2, with 0 recorded for 3 and 50 for 4, the
    // result is level 4 at cost 50. On false, level and cost keep what the caller put in them.
    for (int n = SlgData_GetSkillLevelNoEquipItem(chara_id, skill) + 1; n <= SKILL_LEVEL_MAX; n++) {
        const int p = SlgSkill_GetPoint(chara_id, skill, n);
        if (p != 0) {
            level = n;
            cost = p;
            return true;
        }
    }
    return false;
}

// The slot that holds the skill, or -1.
int EquippedSlot(int chara_id, int skill) {
    for (int i = 0; i < SlgData_GetEquipSkillNums(chara_id); i++)
        if (SlgData_GetSkill(chara_id, i) == skill) return i;
    return -1;
}

int ListSkill(const MenuWindowData* list) {
    // The scroll offset plus the cursor's visible row gives the list index: base 3 and cursor 4 is
    // entry 7. No window, or an index outside the list, gives skill 0.
    return list ? SlgCamp_GetSkillListID(list->menu_y_base + list->cursor_y) : 0;
}

void ShowExplain(int skill) { SlgMenu_SetTitlebar_HelpMsgL(17, skill > 0 ? SlgSkill_GetExplainID(skill) : 0); }

// Call once per frame until it returns 1. There is no early exit, so all windows of both groups
// move in the same frame, and 1 comes only when each has arrived. Null windows are passed over and
// do not hold up the result.
int Slide(std::initializer_list<MenuWindowData*> in, std::initializer_list<MenuWindowData*> out) {
    int done = 1;
    for (MenuWindowData* w : in)
        if (w && !MenuWindowMoveOpen(w)) done = 0;
    for (MenuWindowData* w : out)
        if (w && !MenuWindowMoveClose(w)) done = 0;
    return done;
}

void RefreshMember(SkillMenuWork& m) {
    SlgMenu_MemberListDispRemake(m.menu_member);
    // The character is read back from the remade list, and both status pages are then drawn for
    // it, so the id has to be fetched before they are.
    m.chara_id = SlgMenu_MemberListGetCharaID(m.menu_member);
    SlgMenu_DispStatus0Remake(m.menu_status0, m.chara_id);
    SlgMenu_DispSkillRemake(m.menu_status_skill, m.chara_id, 1, 3);
}

void ShowCap() {
    SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
    SlgMenu_SetTitlebar_HelpMsg_LevelBetween(10, MSG_CAP_BEFORE, SlgMenu_GetSkillLevelMax(), 10, MSG_CAP_AFTER);
}

// The skill list's input shared by both menus: 1 chosen, -1 cancelled.
int SkillSelect(SkillMenuWork& m, int flag) {
    const int result = MenuWindowSubScroll(m.menu_skill_list);
    // The rows are drawn from menu_y_base, so after a change they are rebuilt; otherwise the text
    // could belong to other skills than the one ListSkill finds.
    if (MenuWindowSubGetChangeFlag()) SlgCamp_SkillListRemake(m.menu_skill_list, m.chara_id, flag);
    const int skill = ListSkill(m.menu_skill_list);
    ShowExplain(skill);
    if (result < 0) {
        ShowExplain(0);
        MenuWindowSECallCancel(m.menu_skill_list);
        return -1;
    }
    if (result == 0) return 0;
    // The equip menu refuses a skill that has not been learned, matching its grey row. The camp
    // menu lets it through, because learning is the command offered there.
    if (flag && SlgData_GetSkillLevelNoEquipItem(m.chara_id, skill) == 0) {
        MenuWindowSECallError(m.menu_skill_list);
        return 0;
    }
    // The window is only built here; the menu_open step grows it to full size and the menu step
    // reads its input.
    m.menu_skill_menu = SlgCamp_SkillMenuInit(m.chara_id, skill, flag);
    MenuWindowSECallOK(m.menu_skill_list);
    return 1;
}

// The slot choice on the skill page: 1 done (set or cancelled), else 0.
int PosSelect(SkillMenuWork& m) {
    const int result = MenuWindowSub(m.menu_status_skill);
    if (result > 0) {
        // The skill still comes from the list's cursor, which stands still while the skill page
        // has the input, and the page's cursor row is the slot number. A refusal of -1 keeps the
        // player in the choice.
        if (SlgData_SetSkill(m.chara_id, ListSkill(m.menu_skill_list), m.menu_status_skill->cursor_y) == -1) {
            MenuWindowSECallError(m.menu_status_skill);
            return 0;
        }
        MenuWindowSECallOK(m.menu_status_skill);
        return 1;
    }
    if (result < 0) {
        MenuWindowSECallCancel(m.menu_status_skill);
        return 1;
    }
    return 0;
}

void PosSelectClose(SkillMenuWork& m, int flag) {
    // Reached after a cancel as well as after a set. The equipped marks and the page are redrawn,
    // then the cursor leaves the page and the list is brought back up.
    SlgCamp_SkillListRemake(m.menu_skill_list, m.chara_id, flag);
    SlgMenu_DispSkillRemake(m.menu_status_skill, m.chara_id, 1, 3);
    MenuWindowSetCursorOn(m.menu_status_skill, WINCUR_OFF);
    MenuWindowWindowUp(m.menu_skill_list);
}

// The command window's input: 1 an enabled command taken, -1 cancelled.
int SkillMenu(SkillMenuWork& m, bool help) {
    const int result = MenuWindowSub(m.menu_skill_menu);
    const int row = m.menu_skill_menu->cursor_y;
    if (help) {
        const int command = SlgCamp_SkillMenuGetCommand(row);
        // A greyed level-up or remove row says why it cannot be taken; any other row keeps the
        // skill's explanation.
        if (!SlgCamp_SkillMenuGetFlag(row) && command == SLG_CAMP_SKILL_LEVELUP)
            SlgMenu_SetTitlebar_HelpMsg(10, MSG_NO_LEVELUP);
        else if (!SlgCamp_SkillMenuGetFlag(row) && command == SLG_CAMP_SKILL_REMOVE)
            SlgMenu_SetTitlebar_HelpMsg(10, MSG_NO_REMOVE);
        else
            SlgMenu_SetTitlebar_HelpMsg(17, SlgSkill_GetExplainID(ListSkill(m.menu_skill_list)));
    }
    if (result < 0) {
        MenuWindowSECallCancel(m.menu_skill_menu);
        return -1;
    }
    if (result == 0) return 0;
    // The input result is the row plus one, leaving 0 free for no input: 1 is row 0 of the command
    // table.
    if (!SlgCamp_SkillMenuGetFlag(result - 1)) {
        MenuWindowSECallError(m.menu_skill_menu);
        return 0;
    }
    MenuWindowSECallOK(m.menu_skill_menu);
    return 1;
}

// Closes the command window and keeps its command; 1 once done.
int MenuSelect0(SkillMenuWork& m) {
    if (!MenuWindowClose(m.menu_skill_menu)) return 0;
    // The command has to be read before the window is freed, as the row is known only from the
    // window's cursor.
    m.select_id = SlgCamp_SkillMenuGetCommand(m.menu_skill_menu->cursor_y);
    Free(m.menu_skill_menu);
    return 1;
}

void RemoveSkill(SkillMenuWork& m, int flag) {
    const int slot = EquippedSlot(m.chara_id, ListSkill(m.menu_skill_list));
    // Putting skill 0 in the slot empties it. A skill found in no slot changes nothing, though the
    // list and page are still redrawn.
    if (slot >= 0) SlgData_SetSkillForce(m.chara_id, 0, slot);
    SlgCamp_SkillListRemake(m.menu_skill_list, m.chara_id, flag);
    SlgMenu_DispSkillRemake(m.menu_status_skill, m.chara_id, 1, 3);
}

void StartPosSelect(SkillMenuWork& m) {
    MenuWindowData* w = m.menu_status_skill;
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    // Only opened slots can be reached by the cursor. At level 25, a character with eight slots
    // gets five rows, so a cursor left on row 6 by an earlier choice goes back to 0.
    w->cursor_y_num = static_cast<s8>(SlgMenu_GetEquipSkillMax(m.chara_id));
    w->cursor_y_max = w->cursor_y_num;
    if (w->cursor_y >= w->cursor_y_num) w->cursor_y = 0;
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
}

// The step numbers of the slot choice and the command window, which both
// menus run alike; `back` is where they return to the skill list.
struct SharedSteps {
    // Both menus fill this by position, so changing the order of these fields without changing
    // both tables would send steps to the wrong handlers.
    int back, pos_open, pos, pos_close, menu_open, menu, menu_close, menu_select0, menu_select;
};

// Runs the slot choice and command window steps; false for any other step.
bool SharedStep(SkillMenuWork& m, int flag, const SharedSteps& s) {
    // Read once, so a step set below runs on the next call, not in this one. True means the step
    // belongs here, even if it is still waiting for a window. Learn and level-up in menu_select
    // fall through to false, and PartySkillStep carries them out.
    const int step = StepValue();
    if (step == s.pos_open) {
        MenuWindowWindowUp(m.menu_status_skill);
        StepSetValue(s.pos);
    } else if (step == s.pos) {
        if (PosSelect(m)) StepSetValue(s.pos_close);
    } else if (step == s.pos_close) {
        PosSelectClose(m, flag);
        StepSetValue(s.back);
    } else if (step == s.menu_open) {
        if (!MenuWindowOpen(m.menu_skill_menu)) return true;
        MenuWindowSetCursorOn(m.menu_skill_menu, WINCUR_CURSOR);
        StepSetValue(s.menu);
    } else if (step == s.menu) {
        // Only the camp menu, with flag 0, shows help for the row under the cursor.
        const int r = SkillMenu(m, flag == 0);
        if (r < 0) StepSetValue(s.menu_close);
        if (r > 0) StepSetValue(s.menu_select0);
    } else if (step == s.menu_close) {
        if (!MenuWindowClose(m.menu_skill_menu)) return true;
        Free(m.menu_skill_menu);
        StepSetValue(s.back);
    } else if (step == s.menu_select0) {
        if (MenuSelect0(m)) StepSetValue(s.menu_select);
    } else if (step == s.menu_select && m.select_id == SLG_CAMP_SKILL_EQUIP) {
        StartPosSelect(m);
        StepSetValue(s.pos_open);
    } else if (step == s.menu_select && m.select_id == SLG_CAMP_SKILL_REMOVE) {
        RemoveSkill(m, flag);
        StepSetValue(s.back);
    } else {
        return false;
    }
    return true;
}

int PartySkillStep() {
    using namespace camp_step;
    SkillMenuWork& m = camp_work;
    static constexpr SharedSteps shared = {STEP_PARTY_SKILL_SELECT,      STEP_PARTY_SKILL_POS_SELECT_OPEN,
                                           STEP_PARTY_SKILL_POS_SELECT,  STEP_PARTY_SKILL_POS_SELECT_CLOSE,
                                           STEP_PARTY_SKILL_MENU_OPEN,   STEP_PARTY_SKILL_MENU,
                                           STEP_PARTY_SKILL_MENU_CLOSE,  STEP_PARTY_SKILL_MENU_SELECT0,
                                           STEP_PARTY_SKILL_MENU_SELECT};
    // Shared steps end the frame here; the switch sees only the steps that are the camp menu's
    // own, plus the learn and level-up commands.
    if (SharedStep(m, 0, shared)) return 0;
    switch (StepValue()) {
    case STEP_PARTY_INIT:
        m = {};
        m.menu_sp = SlgCamp_SkillPointTotalInit();
        SlgCamp_SkillPointTotalRemake(m.menu_sp, SlgGameWork_GetSkillPoint());
        slg_menu_data_init();
        m.menu_member = SlgMenu_MemberListDispInit(0, -24);
        m.menu_status0 = SlgMenu_DispStatus0Init(0, -24);
        m.menu_status_skill = SlgMenu_DispSkillInit(0, -24, 1, 3);
        // The cleared record holds no character yet; this takes it from the new member list and
        // fills both status pages.
        RefreshMember(m);
        StepSetValue(STEP_PARTY_OPEN);
        return 0;
    case STEP_PARTY_OPEN:
        // Also entered on the way back from the skill list. Passing through here again restores
        // the level cap message, which was deleted when the list was opened.
        if (!Slide({m.menu_sp, m.menu_member, m.menu_status0, m.menu_status_skill}, {})) return 0;
        ShowCap();
        StepSetValue(STEP_PARTY_SELECT);
        return 0;
    case STEP_PARTY_SELECT: {
        const int result = MenuWindowSubScroll(m.menu_member);
        if (MenuWindowSubGetChangeFlag()) {
            RefreshMember(m);
            // Another member may have fewer opened slots, so the slot cursor starts again from the
            // top.
            m.menu_status_skill->cursor_y = 0;
        }
        if (result < 0) {
            MenuWindowSECallCancel(m.menu_member);
            SlgMenu_DeleteTitlebar_HelpMsg_Nums();
            StepSetValue(STEP_PARTY_CLOSE);
        } else if (result > 0 && m.chara_id > 0) {
            // The list must be collected before the window is made, because the window takes its
            // row counts from skill_num.
            SlgCamp_SkillList(m.chara_id);
            m.menu_skill_list = SlgCamp_SkillListInit(m.chara_id, 0, 0, -24);
            SlgMenu_DeleteTitlebar_HelpMsg_Nums();
            MenuWindowSECallOK(m.menu_member);
            StepSetValue(STEP_PARTY_SKILL_SELECT_OPEN);
        }
        return 0;
    }
    case STEP_PARTY_CLOSE:
        if (Slide({}, {m.menu_sp, m.menu_member, m.menu_status0, m.menu_status_skill})) StepSetValue(STEP_END);
        return 0;
    case STEP_PARTY_SKILL_SELECT_OPEN:
        // The member list leaves while the skill list comes in; the status pages and the point
        // total stay where they are.
        if (!Slide({m.menu_skill_list}, {m.menu_member})) return 0;
        MenuWindowSetCursorOn(m.menu_skill_list, WINCUR_CURSOR);
        StepSetValue(STEP_PARTY_SKILL_SELECT);
        return 0;
    case STEP_PARTY_SKILL_SELECT: {
        const int r = SkillSelect(m, 0);
        if (r < 0) StepSetValue(STEP_PARTY_SKILL_SELECT_CLOSE);
        if (r > 0) StepSetValue(STEP_PARTY_SKILL_MENU_OPEN);
        return 0;
    }
    case STEP_PARTY_SKILL_SELECT_CLOSE:
        if (!Slide({m.menu_member}, {m.menu_skill_list})) return 0;
        Free(m.menu_skill_list);
        // Equipping, removing or raising skills may have changed what the member list and pages
        // show, so they are redrawn before the player can pick a member again.
        RefreshMember(m);
        StepSetValue(STEP_PARTY_OPEN);
        return 0;
    case STEP_PARTY_SKILL_MENU_SELECT: {
        const int skill = ListSkill(m.menu_skill_list);
        switch (m.select_id) {
        case SLG_CAMP_SKILL_LEARN:
        case SLG_CAMP_SKILL_LEVELUP: {
            int level = 0, cost = 0;
            // The points are checked again: they may have changed since the
            // window was built.
            if (NextLevel(m.chara_id, skill, level, cost) && SlgGameWork_GetSkillPoint() >= cost) {
                // The level set is the one NextLevel found, which can be more than one above the
                // old: with 100 points and a cost of 30, 70 remain and the skill takes that level.
                SlgGameWork_SubSkillPoint(cost);
                SlgData_SetSkillLevel(m.chara_id, skill, level);
            }
            SlgCamp_SkillListRemake(m.menu_skill_list, m.chara_id, 0);
            SlgCamp_SkillPointTotalRemake(m.menu_sp, SlgGameWork_GetSkillPoint());
            if (m.select_id == SLG_CAMP_SKILL_LEVELUP) SlgMenu_DispSkillRemake(m.menu_status_skill, m.chara_id, 1, 3);
            StepSetValue(STEP_PARTY_SKILL_SELECT);
            return 0;
        }
        default:
            return 0;
        }
    }
    case STEP_END:
        // The skill list and command window are not freed here, as leaving their own steps has
        // already freed them.
        Free(m.menu_sp);
        Free(m.menu_member);
        Free(m.menu_status0);
        Free(m.menu_status_skill);
        return 1;
    default:
        return 0;
    }
}

int SkillEquipStep(int chara_id) {
    using namespace equip_step;
    SkillMenuWork& m = equip_work;
    // Here the way back leads to the open step rather than straight to the select step as in the
    // camp menu, so the key guide and the list cursor are set again after each command.
    static constexpr SharedSteps shared = {STEP_PARTY_SKILL_SELECT_OPEN, STEP_PARTY_SKILL_POS_SELECT_OPEN,
                                           STEP_PARTY_SKILL_POS_SELECT,  STEP_PARTY_SKILL_POS_SELECT_CLOSE,
                                           STEP_PARTY_SKILL_MENU_OPEN,   STEP_PARTY_SKILL_MENU,
                                           STEP_PARTY_SKILL_MENU_CLOSE,  STEP_PARTY_SKILL_MENU_SELECT0,
                                           STEP_PARTY_SKILL_MENU_SELECT};
    if (SharedStep(m, 1, shared)) return 0;
    switch (StepValue()) {
    case STEP_PARTY_INIT:
        m = {};
        // The argument is read in this step only; later steps work on the stored id, so passing
        // another character while the menu is up has no effect.
        m.chara_id = chara_id;
        m.menu_status0 = SlgMenu_DispStatus0Init(0, 0);
        SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
        m.menu_status_skill = SlgMenu_DispSkillInit(0, 0, 1, 3);
        SlgMenu_DispSkillRemake(m.menu_status_skill, chara_id, 1, 3);
        SlgCamp_SkillList(chara_id);
        m.menu_skill_list = SlgCamp_SkillListInit(chara_id, 1, 0, 0);
        StepSetValue(STEP_PARTY_SKILL_SELECT_OPEN);
        return 0;
    case STEP_PARTY_SKILL_SELECT_OPEN:
        if (!Slide({m.menu_status0, m.menu_status_skill, m.menu_skill_list}, {})) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
        MenuWindowSetCursorOn(m.menu_skill_list, WINCUR_CURSOR);
        StepSetValue(STEP_PARTY_SKILL_SELECT);
        return 0;
    case STEP_PARTY_SKILL_SELECT: {
        const int r = SkillSelect(m, 1);
        if (r < 0) StepSetValue(STEP_PARTY_CLOSE);
        if (r > 0) StepSetValue(STEP_PARTY_SKILL_MENU_OPEN);
        return 0;
    }
    case STEP_PARTY_CLOSE:
        // All three windows leave together, and the list is freed with the others in the end step,
        // since this menu has no member list to return to.
        if (Slide({}, {m.menu_status0, m.menu_status_skill, m.menu_skill_list})) StepSetValue(STEP_END);
        return 0;
    case STEP_END:
        Free(m.menu_status0);
        Free(m.menu_status_skill);
        Free(m.menu_skill_list);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int SlgMenu_GetSkillLevelMax() {
    int n = 0;
    // The cap grows with the number of characters that have flag 1 set: 4 of them give level 2, 5
    // give 3, 20 give 4, 40 give 5 and 50 give 6.
    for (int id = 0; id < CHARA_MAX; id++)
        if (SlgData_CheckCharaFlag(id, 1)) n++;
    if (n < 5) return 2;
    if (n < 20) return 3;
    if (n < 40) return 4;
    if (n < 50) return 5;
    return 6;
}

int SlgMenu_GetEquipSkillMax(int chara_id) {
    // Level 25 falls in band 2 and opens 5 slots; 60 and above stay in band 6. The clamp keeps the
    // index inside the table, and the character's own slot count still limits the result.
    const int band = std::clamp(SlgData_GetLevel(chara_id) / 10, 0, 6);
    return std::min(SlgData_GetEquipSkillNums(chara_id), skill_level_band[band]);
}

void SlgCamp_SkillList(int chara_id) {
    // The old list is dropped first. Skills with grow type 0 are left out, and the rest stand in
    // ascending id order.
    skill_num = 0;
    for (int id = 1; id <= SKILL_ID_MAX; id++)
        if (SlgData_GetSkillGrowType(chara_id, id) != 0) skill_list_work[skill_num++] = static_cast<short>(id);
}

int SlgCamp_GetSkillListNum() { return skill_num; }
int SlgCamp_GetSkillListID(int no) { return no >= 0 && no < skill_num ? skill_list_work[no] : 0; }

MenuWindowData* SlgCamp_SkillListInit(int chara_id, int flag, int dx, int dy) {
    MenuWindowData* w = SlgMenu_CreateTexWindow(TEX_SKILL_LIST, dx, dy + 112, true);
    w->x_speed = w->y_speed = 32;
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    // Visible rows against all rows: with 14 skills the cursor has 10 rows to move in and the list
    // scrolls over the other 4.
    w->cursor_y_num = static_cast<s8>(std::min(skill_num, LIST_ROWS));
    w->cursor_y_max = static_cast<s16>(skill_num);
    SlgCamp_SkillListRemake(w, chara_id, flag);
    MenuWindowSetSE(w, 1);
    return w;
}

void SlgCamp_SkillListRemake(MenuWindowData* wd, int chara_id, int flag) {
    if (!wd) return;
    // Text, cursors, marks and arrows are all children of the window and are drawn anew each time,
    // so they must go first or they would pile up.
    MenuWindowChildPartsFree(wd);
    const int top = wd->menu_y_base;
    const int slots = SlgData_GetEquipSkillNums(chara_id);
    for (int k = 0; k < LIST_ROWS && top + k < skill_num; k++) {
        const int skill = skill_list_work[top + k];
        const int y = 41 + 24 * k;
        // A level from a damaged record shows as the nearest letter.
        const int level = std::clamp(SlgData_GetSkillLevelNoEquipItem(chara_id, skill), 0, SKILL_LEVEL_MAX);
        MenuWindowDataStr* name = MenuWindowSetMessageID(wd, 17, SlgSkill_GetNameID(skill), 19, S(y));
        MenuWindowDataStr* last = MenuWindowSetStr(wd, const_cast<char*>(level_letter[level]), 252, S(y));
        if (flag && level == 0) {
            SlgMenu_SetStrGrey(name);
            SlgMenu_SetStrGrey(last);
        }
        int next = 0, cost = 0;
        // The cost shown is that of the next level that has one; a skill at level 6, or with no
        // further cost recorded, has no number in its row.
        if (level < SKILL_LEVEL_MAX && NextLevel(chara_id, skill, next, cost))
            last = MenuWindowSetNumber(wd, cost, 4, COST_RIGHT, S(y));
        if (flag) SlgMenu_SetStrGrey(last);
        MenuWindowSetCursorType(MenuWindowCreateCursor(wd, 0, static_cast<s8>(k), 16, S(y - 1), 0, 0), 6, 0, 0);
        for (int i = 0; i < slots; i++)
            if (SlgData_GetSkill(chara_id, i) == skill) {
                MenuWindowSetTextureAuto(wd, TEX_EQUIPPED, 8, S(y + 3))->prio = 2;
                break;
            }
    }
    // With 14 skills, top 0 shows only the down arrow, top 2 shows both, and top 4 shows only the
    // up arrow because 4 + 10 reaches the end.
    if (top > 0) MenuWindowSetTextureAuto(wd, TEX_ARROW_UP, 176, 24);
    if (top + LIST_ROWS < skill_num) MenuWindowSetTextureAuto(wd, TEX_ARROW_DOWN, 176, 280);
}

MenuWindowData* SlgCamp_SkillPointTotalInit() { return SlgMenu_CreateTexWindow(TEX_SP, 8, 392, true); }

void SlgCamp_SkillPointTotalRemake(MenuWindowData* wd, int sp) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    MenuWindowSetMessageID(wd, 10, MSG_SP, 12, 12)->font_type = 3;
    MenuWindowSetNumber(wd, sp, 9, 276, 12);
}

MenuWindowData* SlgCamp_SkillMenuInit(int chara_id, int skill_id, int flag) {
    MenuWindowData* w = MenuWindowCreate(3, 1, 192, 160, 256, 120);
    w->x_speed = w->y_speed = w->w_speed = w->h_speed = 32;
    w->w_start = w->w = 32;
    w->h_start = w->h = 32;
    // The commands are worked out before the size is set, since the height below depends on
    // menu_item_num.
    SlgCamp_SkillMenuRemake(w, chara_id, skill_id, flag);
    // Grows from its centre to the height its commands need.
    w->w_end = 256;
    // One command gives 72 and two give 96. For two, the half differences below are 112 across and
    // 32 down from the 32 by 32 start.
    w->h_end = static_cast<float>(48 + 24 * menu_item_num);
    w->ax = (w->w_end - w->w_start) / 2;
    w->ay = (w->h_end - w->h_start) / 2;
    MenuWindowSetSE(w, 1);
    return w;
}

void SlgCamp_SkillMenuRemake(MenuWindowData* wd, int chara_id, int skill_id, int flag) {
    const int level = SlgData_GetSkillLevelNoEquipItem(chara_id, skill_id);
    int next = 0, cost = 0;
    const bool has_next = NextLevel(chara_id, skill_id, next, cost);
    const int sp = SlgGameWork_GetSkillPoint();
    // The table is rebuilt even when no window is passed; the null test comes after it, so the row
    // lookups can be used without drawing.
    menu_item_num = 0;
    auto add = [](int id, bool on) { menu_item_tbl[menu_item_num++] = {static_cast<s8>(on), 9, static_cast<s16>(7 + id), static_cast<s16>(id), 0}; };
    if (flag == 0 && level == 0) {
        // With no level yet, learn is the only row. It is greyed when the points fall short or no
        // level has a cost.
        add(SLG_CAMP_SKILL_LEARN, has_next && cost <= sp);
    } else {
        // Level-up stays visible but grey when the points fall short or the cap is reached: at
        // level 3 with a cap of 3, 3 > 3 fails.
        if (flag == 0 && level < SKILL_LEVEL_MAX && has_next)
            add(SLG_CAMP_SKILL_LEVELUP, cost <= sp && SlgMenu_GetSkillLevelMax() > level);
        const int slot = EquippedSlot(chara_id, skill_id);
        if (slot < 0 && level > 0) {
            // One slot that accepts the skill is enough to offer equip; which slot is used is
            // settled later in PosSelect.
            for (int i = 0; i < SlgData_GetEquipSkillNums(chara_id); i++)
                if (SlgData_CheckEquipSkill(chara_id, skill_id, i)) {
                    add(SLG_CAMP_SKILL_EQUIP, true);
                    break;
                }
        }
        // Remove is greyed when the check fails for the slot that holds the skill, and SkillMenu
        // then answers it with the error sound.
        if (slot >= 0) add(SLG_CAMP_SKILL_REMOVE, SlgData_CheckEquipSkill(chara_id, skill_id, slot) != 0);
    }
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    for (int j = 0; j < menu_item_num; j++) {
        MenuWindowDataStr* s = MenuWindowSetMessageID(wd, 9, menu_item_tbl[j].msg_id, 24, S(26 + 24 * j));
        if (!menu_item_tbl[j].flag) SlgMenu_SetStrGrey(s);
        MenuWindowSetCursorType(MenuWindowCreateCursor(wd, 0, static_cast<s8>(j), 8, S(24 + 24 * j), 0, 0), 1, 0, 0);
    }
    wd->cursor_x_num = 1;
    wd->cursor_x_max = 1;
    wd->cursor_y_num = static_cast<s8>(menu_item_num);
    wd->cursor_y_max = static_cast<s16>(menu_item_num);
    // A remake can leave fewer rows than before, so a cursor past the end returns to the first.
    if (wd->cursor_y >= menu_item_num) wd->cursor_y = 0;
    MenuWindowSetCursorOn(wd, WINCUR_CURSOR);
}

// A row outside the table gives command -1 here and flag 0 below, so it counts as disabled.
int SlgCamp_SkillMenuGetCommand(int row) { return row >= 0 && row < menu_item_num ? menu_item_tbl[row].id : -1; }
int SlgCamp_SkillMenuGetFlag(int row) { return row >= 0 && row < menu_item_num ? menu_item_tbl[row].flag : 0; }

int SlgCamp_PartySkill() {
    // The menu's steps run one step level below the caller's. The result is held in a variable so
    // that the level is raised again before returning; an early return between the two calls would
    // leave them unbalanced.
    StepLowerLevel();
    const int result = PartySkillStep();
    StepUpperLevel();
    return result;
}

int SlgMenu_SkillEquip(int chara_id) {
    StepLowerLevel();
    // Gives 0 while the menu runs and 1 once its windows have been freed.
    const int result = SkillEquipStep(chara_id);
    StepUpperLevel();
    return result;
}
