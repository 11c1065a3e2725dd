#include "src/game/slg/slg_menu.h"

#include <cstdlib>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_menu_info.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/sys/g_pad.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int MENU_TASK_PRIORITY = 0x3000;
constexpr int MSG_BATTLE_MENU = 11;
constexpr int MSG_BATTLE_MENU_DAR = 51335;
constexpr int COMMAND_NUM = 10;
constexpr int UNIT_MAX = 79;
constexpr int FLAG_NO_TALK = 38, FLAG_NO_CHANGE = 36, FLAG_NO_RIDE = 37, FLAG_UNITE_ANNOUNCED = 177;
constexpr u16 PAD_UP = 0x1000, PAD_DOWN = 0x4000;
constexpr float SLIDE_TIME = 0.2f;

struct SlgMenuStatic {
    SLGMENU_WORK* local_menu_work[SLG_MENU_TYPE_MAX];
    void* block;
    short command_offset[COMMAND_NUM];
    int flg_precheck;
};
SlgMenuStatic menu;

// Labels and help lines (message type 11) of command ids 1..10; the
// Attack and Ride entries are rewritten for the unit each time the list is
// built.
int command_msg_table[COMMAND_NUM] = {1, 2, 4, 8, 3, 5, 11, 26, 10, 6};
int help_message_id[COMMAND_NUM] = {38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
// Unit status bits that disable command ids 0..10, and game flags.
const u64 command_disable_status[11] = {0,        0xAE0000, 0,        0x1A60000, 0xA40000, 0x8A60000,
                                        0x8A60000, 0xA40000, 0xA40000, 0,         0};
const u16 command_disable_bflag[11] = {0, 0, 0, 0, 0, 0, FLAG_NO_TALK, FLAG_NO_CHANGE, FLAG_NO_RIDE, 0, 0};
// Characters whose attack is a support command: (character, label, help).
const int attack_relabel[][3] = {{31, 30, 51}, {33, 34, 55}, {34, 28, 49}, {37, 32, 53},
                                 {38, 33, 54}, {43, 29, 50}, {50, 31, 52}};
const int add_w[6] = {0, 30, 30, 30, 30, 30};

int AddW() {
    const int lang = gOptionGetLanguage();
    return lang >= 0 && lang < 6 ? add_w[lang] : 0;
}

// The help bar, decide windows and skip icon.
// Filled in with the help bar and decide windows.
void help_init() {}
void help_quit() {}
void help_main() {}
void help_set(int, int, int) {}
void help_open() {}
void decide_init() {}
void decide_quit() {}
void skip_clear() {}
void skip_main() {}
void skip_quit() {}

void EndMenu(SLGMENU_WORK* m) {
    if (m->menu_work) m->menu_work->flag = 0;
    m->status = SLG_MENU_END;
    m->step = 0;
}

// Sub-menus and decide windows: closing at once, answering cancel.
// Filled in with the battle sub-menus and decide windows.
int _slgMenu_Rune(int menu_no);
int _slgMenu_Item(int menu_no);
int _slgMenu_Unite(int menu_no);
int _slgMenu_Select(int menu_no);
int _slgMenu_RideOn(int menu_no);
int _slgMenu_CharaChange(int menu_no);
int _slgMenu_StageCommand(int menu_no);
int _slgMenu_Status(int menu_no);
int _slgMenu_GiveUp(int menu_no);
int _slgMenu_NotBuilt(int menu_no) {
    SLGMENU_WORK* m = menu.local_menu_work[menu_no];
    m->select = -1;
    m->select_sub = -1;
    EndMenu(m);
    return 0;
}
int _slgMenu_Rune(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_Item(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_Unite(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_Select(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_RideOn(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_CharaChange(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_StageCommand(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_Status(int menu_no) { return _slgMenu_NotBuilt(menu_no); }
int _slgMenu_GiveUp(int menu_no) { return _slgMenu_NotBuilt(menu_no); }

}  // namespace

int _slgMenu_Command(int menu_no);

namespace {

const SlgMenuFunc menu_func_table[SLG_MENU_TYPE_MAX] = {
    _slgMenu_Command,  _slgMenu_Rune,   _slgMenu_Item,        _slgMenu_Unite,        SlgMenu_TurnInfo,
    _slgMenu_Select,   _slgMenu_Select, _slgMenu_Select,      _slgMenu_Select,       _slgMenu_Select,
    _slgMenu_Select,   _slgMenu_RideOn, _slgMenu_CharaChange, _slgMenu_StageCommand, _slgMenu_Status,
    _slgMenu_GiveUp,   _slgMenu_Select,
};

bool UnitMoved() { return SlgPTurn_CheckUnitAction(0x1) != 0; }

// ---------------------------------------------------------------------------
// Command enabling.

bool TalkPossible(int u) {
    SLGGRID_POS up;
    SlgUnit_GetPos(u, &up);
    for (int i = 0; i < 12; i++) {
        const int p = SlgUnit_GetLoveUnit(u, i);
        if (p < 0) continue;
        if (SlgUnit_GetGridDist(u, p) != 1) continue;
        SLGGRID_POS pp;
        SlgUnit_GetPos(p, &pp);
        if (SlgUnit_CheckEnableTalk(u, p, &up, &pp)) return true;
    }
    return SlgTalk_CheckEventTalk(u) != 0;
}

bool OnFlyOnlyCell(int u) {
    SLGGRID_POS pos;
    SlgUnit_GetPos(u, &pos);
    return SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(&pos)) != 0;
}

bool ChangePossible(int u) {
    if (SlgPTurn_CheckUnitAction(0x40)) return false;
    if (!SlgChara_CheckFlag(SlgUnit_GetCharaID(u, 0), 0x80)) return false;
    if (SlgChara_GetBattleCharaNums() < 1) return false;
    return !OnFlyOnlyCell(u);
}

bool RidePossible(int u) {
    if (SlgUnit_GetUnitType(u) != SLGUNIT_TYPE_PLAYER) return false;
    if (SlgPTurn_CheckUnitAction(0x80)) return false;
    if (SlgUnit_IsRideOn(u)) return !(SlgRide_GetRideType(u) == 2 && OnFlyOnlyCell(u));
    if (SlgData_IsSupport(SlgUnit_GetCharaID(u, 0))) return false;
    return SlgRide_CheckAbleRideOnAll(u) != 0;
}

}  // namespace

int _slgMenu_CheckCommandUse(SLGMENU_WORK* mwp, int command) {
    if (command >= 11 || command < 0) return 0;
    const int u = mwp->unit_index;
    if (command_disable_status[command] && SlgUnit_CheckStatus(u, command_disable_status[command])) return 0;
    if (command_disable_bflag[command] && gFlagGetValue(command_disable_bflag[command])) return 0;
    switch (command) {
    case SLG_MENUCOM_MOVE: return UnitMoved() ? 0 : 1;
    case SLG_MENUCOM_ATTACK: return SlgUnit_IsInvalidAttackStatus(u) ? 0 : 1;
    case SLG_MENUCOM_RUNE:
        for (int i = 0; i < 3; i++)
            if (gSlgSphereGetInfo(SlgUnit_GetEquipSphere(u, i), 0x100)) return 1;
        return 0;
    case SLG_MENUCOM_ITEM:
        for (int i = 2; i <= 9; i++) {
            const SLG_ITEM_USE_DATA* use = SlgItem_GetUseItemPointer(SlgUnit_GetEquipItem(u, i));
            if (use && (use->use_info & 2)) return 1;
        }
        return 0;
    case SLG_MENUCOM_UNITE_ATTACK:
        for (int i = 0; i < 4; i++) {
            const int id = SlgUnite_GetUniteAttackID(u, i);
            if (id >= 0 && SlgUnite_CheckLearnFlag(id)) return 1;
        }
        return 0;
    case SLG_MENUCOM_TALK: return TalkPossible(u) ? 1 : 0;
    case SLG_MENUCOM_CHANGE: return ChangePossible(u) ? 1 : 0;
    case SLG_MENUCOM_RIDEON: return RidePossible(u) ? 1 : 0;
    default: return 1;
    }
}

int enemy_check(int unit_index) {
    const int c = SlgUnit_GetCharaID(unit_index, 0);
    if (c == 43) return 1;
    const int magic = SlgSupport_GetMagicID(unit_index);
    if (magic > 0) {
        const int reach = SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit_index, magic, 1)) +
                          SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit_index, magic, 0));
        for (int t = 0; t < UNIT_MAX; t++) {
            if (t == unit_index || !SlgUnit_GetAliveUnitWork(t)) continue;
            if (SlgUnit_IsPartner(unit_index, t) && SlgUnit_GetGridDist(unit_index, t) <= reach) return 1;
        }
        return 0;
    }
    SLGGRID_POS pos;
    SlgUnit_GetPos(unit_index, &pos);
    SLGGRID_AREAINFO* area = SlgGrid_MakeAttackArea(&pos, SlgUnit_GetAttackArea(unit_index), 0,
                                                    SlgUnit_IsThrowWeapon(unit_index) ? 0 : 1, 0);
    int found = 0;
    for (int i = 0; area && i < area->pos_nums && !found; i++) {
        const int t = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (t < 0) continue;
        const int type = SlgUnit_GetUnitType(t);
        found = type == SLGUNIT_TYPE_ENEMY || type == SLGUNIT_TYPE_SPOBJ;
    }
    if (area) SlgGrid_ResetAreaInfo(area);
    return found;
}

void set_precheck(int onoff) {
    if (onoff) {
        menu.flg_precheck = 1;
        return;
    }
    if (!menu.flg_precheck) return;
    menu.flg_precheck = 0;
    if (UnitMoved())
        SlgTurn_GetAfterOrderPreCheckSort(0, SlgTurn_GetActionWaitTime(0));
    else
        SlgTurn_GetAfterOrderSortReset();
}

void SlgMenu_SetMenu(MenuWindowData* mwp, int sx, int sy, int ex, int ey, int sw, int sh, int ew, int eh,
                     float time) {
    mwp->flag = 1;
    mwp->x_start = mwp->x_target = mwp->rx = static_cast<float>(sx);
    mwp->y_start = mwp->y_target = mwp->ry = static_cast<float>(sy);
    mwp->x_end = static_cast<float>(ex);
    mwp->y_end = static_cast<float>(ey);
    mwp->w = static_cast<float>(sw);
    mwp->h = static_cast<float>(sh);
    mwp->w_end = static_cast<float>(ew);
    mwp->h_end = static_cast<float>(eh);
    const float per = time * (1.0f / 30.0f);
    mwp->x_speed = std::abs(ex - sx) / per;
    mwp->y_speed = std::abs(ey - sy) / per;
    mwp->w_speed = std::abs(ew - sw) / per;
    mwp->h_speed = std::abs(eh - sh) / per;
}

namespace {

// A disabled row's label is grey.
void _slgMenu_CommandSetFontColor(MenuWindowData* row, int onoff) {
    MenuWindowDataStr* label = row ? row->str_window_top : nullptr;
    if (!label || onoff) return;
    label->r = label->g = label->b = 64;
    label->a = 128;
}

void _slgMenu_CommandDispSwitch(SLGMENU_WORK* mwp, int on_off) {
    if (mwp->menu_work) mwp->menu_work->flag = static_cast<u_char>(on_off);
    for (MenuWindowData* row : mwp->mw_sub)
        if (row) row->flag = static_cast<u_char>(on_off);
}

int RowCommand(int row) { return row >= 0 && row < COMMAND_NUM ? menu.command_offset[row] : 0; }

void _slgMenu_CommandRemake(SLGMENU_WORK* mwp) {
    MenuWindowData* w = mwp->menu_work;
    MenuWindowChildWindowFree(w);
    std::memset(mwp->mw_sub, 0, sizeof mwp->mw_sub);
    w->cursor_x_num = 1;
    w->cursor_y_num = static_cast<s8>(mwp->items_max);
    if (w->cursor_x_max == 0 && w->cursor_y_max == 0) {
        w->cursor_x_max = 1;
        w->cursor_y_max = static_cast<short>(mwp->items_max);
    }
    MenuWindowSetCursorOn(w, 1);
    const int u = mwp->unit_index;
    const int c = SlgUnit_GetCharaID(u, 0);
    command_msg_table[SLG_MENUCOM_ATTACK - 1] = 2;
    help_message_id[SLG_MENUCOM_ATTACK - 1] = 39;
    for (const auto& r : attack_relabel)
        if (r[0] == c) {
            command_msg_table[SLG_MENUCOM_ATTACK - 1] = r[1];
            help_message_id[SLG_MENUCOM_ATTACK - 1] = r[2];
        }
    const bool riding = SlgUnit_IsRideOn(u) != 0;
    command_msg_table[SLG_MENUCOM_RIDEON - 1] = riding ? 27 : 26;
    help_message_id[SLG_MENUCOM_RIDEON - 1] = riding ? 73 : 45;
    for (int i = 0; i < mwp->items_max; i++) {
        MenuWindowData* row = MenuWindowCreateWindowCursor(w, 0, i, 0, 72 + 24 * i, 150 + AddW(), 24);
        mwp->mw_sub[i] = row;
        MenuWindowDataStr* label =
            MenuWindowSetMessageID(row, MSG_BATTLE_MENU, command_msg_table[RowCommand(i) - 1], 26, 1);
        if (!_slgMenu_CheckCommandUse(mwp, RowCommand(i))) _slgMenu_CommandSetFontColor(row, 0);
        if (label) label->font_type = 0;
    }
}

void AnnounceUnite(int u) {
    if (gFlagGetValue(FLAG_UNITE_ANNOUNCED)) return;
    for (int slot = 0; slot < 4; slot++) {
        const int id = SlgUnite_GetUniteAttackID(u, slot);
        if (id < 0) continue;
        if (!SlgUnite_CheckUsableUnitePoint(id) || SlgUnite_CheckMemberStatus(id) != 1) continue;
        if (SlgTalk_CheckFukidashiUniteOK(id) || !SlgUnite_CheckLearnFlag(id)) continue;
        SlgTalk_SetFukidashiUniteOK(id);
        SlgFukidashi_SetSerifu(u, 0, id, 24);
        gFlagSetValue(FLAG_UNITE_ANNOUNCED, 1);
        return;
    }
}

void CommandOpen(SLGMENU_WORK* mwp) {
    mwp->loop = 1;
    mwp->cancel = 0;
    mwp->select = 0;
    mwp->items_max = COMMAND_NUM;
    int n = 0;
    for (int id = 1; id <= COMMAND_NUM; id++) {
        if ((id == SLG_MENUCOM_CHANGE && gFlagGetValue(FLAG_NO_CHANGE)) ||
            (id == SLG_MENUCOM_RIDEON && gFlagGetValue(FLAG_NO_RIDE))) {
            mwp->items_max--;
            continue;
        }
        menu.command_offset[n++] = static_cast<short>(id);
    }
    for (; n < COMMAND_NUM; n++) menu.command_offset[n] = 0;
    MenuWindowData* w = mwp->menu_work;
    SlgMenu_SetMenu(w, -(160 + AddW()), 0, -10, 0, 130 + AddW(), 0, 130 + AddW(), 0, SLIDE_TIME);
    const int u = mwp->unit_index;
    const int last = mwp->items_max - 1;
    int row;
    if (mwp->previous_cursor)
        row = mwp->previous_cursor < mwp->items_max ? mwp->previous_cursor : last;
    else if (SlgUnit_CheckStatus(u, 0xA80000))
        row = last;
    else if (!UnitMoved())
        row = 0;
    else
        row = enemy_check(u) ? 1 : last;
    w->cursor_x = 0;
    w->cursor_y = static_cast<s8>(row);
    _slgMenu_CommandRemake(mwp);
    if (SlgUnit_GetUnitType(u) == SLGUNIT_TYPE_PLAYER) {
        help_set(0, 0, MSG_BATTLE_MENU);
        help_open();
    }
    SlgFukidashi_CheckRecover(SlgUnit_GetUnitWork(u));
    if (UnitMoved() && mwp->previous_cursor == 0) {
        for (int slot = 0; slot < 4; slot++)
            if (SlgUnite_CheckUsableUniteAttack(u, slot)) {
                SlgFukidashi_SetSerifu(u, 0, 0, 25);
                break;
            }
    }
    AnnounceUnite(u);
    set_precheck(0);
    mwp->step = 1;
}

void CommandSelect(SLGMENU_WORK* mwp) {
    MenuWindowData* w = mwp->menu_work;
    mwp->select = MenuWindowSub(w);
    if (mwp->cancel) mwp->select = -1;
    if (mwp->select != 0 || mwp->loop == 0) {
        if (mwp->select > 0 && !_slgMenu_CheckCommandUse(mwp, RowCommand(mwp->select - 1))) {
            mwp->select = 0;   // a disabled command cannot be chosen
            return;
        }
        mwp->step = 3;
        if (mwp->select < 1) {
            gSoundSECall(14);
            if (UnitMoved() && !SlgPTurn_CheckUnitAction(0x10000)) {
                SlgTurn_GetAfterOrderSortReset();
                menu.flg_precheck = 0;
            }
            return;
        }
        gSoundSECall(8);
        const int row = mwp->select - 1;
        mwp->previous_cursor = row;
        const int command = RowCommand(row);
        int kind = -1;
        switch (command) {
        case SLG_MENUCOM_MOVE: kind = 0; break;
        case SLG_MENUCOM_ATTACK: kind = 1; break;
        case SLG_MENUCOM_TALK: kind = 5; break;
        case SLG_MENUCOM_WAIT: kind = 8; break;
        default: break;
        }
        if (kind >= 0) {
            SlgTurn_GetAfterOrderPreCheckSort(0, SlgTurn_GetActionWaitTime(kind));
            set_precheck(1);
        }
        if (SlgUnit_GetUnitType(mwp->unit_index) == SLGUNIT_TYPE_PLAYER) {
            help_set(0, command_msg_table[command - 1], MSG_BATTLE_MENU);
            help_open();
        }
        return;
    }
    // Moving onto disabled rows with the d-pad passes over them.
    const u16 rep = gPadRepeat(0);
    const int dir = (rep & PAD_UP) ? -1 : (rep & PAD_DOWN) ? 1 : 0;
    if (!dir) return;
    for (int n = 0; n < mwp->items_max; n++) {
        if (_slgMenu_CheckCommandUse(mwp, RowCommand(w->cursor_y))) break;
        w->cursor_y = static_cast<s8>((w->cursor_y + dir + mwp->items_max) % mwp->items_max);
    }
}

}  // namespace

int _slgMenu_Command(int menu_no) {
    SLGMENU_WORK* mwp = menu.local_menu_work[menu_no];
    switch (mwp->step) {
    case 0: CommandOpen(mwp); break;
    case 1:
        if (MenuWindowMoveOpen(mwp->menu_work)) mwp->step = 2;
        break;
    case 2: CommandSelect(mwp); break;
    case 3:
        if (mwp->loop == 0) mwp->step = 4;
        break;
    case 4:
        if (MenuWindowMoveTarget(mwp->menu_work)) mwp->step = 5;
        break;
    default:
        _slgMenu_CommandDispSwitch(mwp, 0);
        EndMenu(mwp);
        return 0;
    }
    const int command = RowCommand(mwp->menu_work->cursor_y);
    if (command > 0) help_set(1, help_message_id[command - 1], MSG_BATTLE_MENU);
    return 0;
}

void SlgMenu_Init() {
    menu = SlgMenuStatic{};
    menu.block = zuCalloc(SLG_MENU_TYPE_MAX, sizeof(SLGMENU_WORK));
    auto* records = static_cast<SLGMENU_WORK*>(menu.block);
    for (int i = 0; i < SLG_MENU_TYPE_MAX; i++) {
        SLGMENU_WORK* m = &records[i];
        menu.local_menu_work[i] = m;
        if (i == SLG_MENU_TYPE_COMMAND || i == SLG_MENU_TYPE_STAGE_COMMAND) {
            m->menu_work = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
        } else {
            m->menu_work = MenuWindowCreate(3, 1, 0, 0, 10, 10);
            m->menu_work->flag = 0;
        }
        m->menu_no = i;
    }
    SlgMenu_TurnInfoInit(menu.local_menu_work[SLG_MENU_TYPE_TURNINFO]);
    gMessageSetDarAddress(MSG_BATTLE_MENU, MSG_BATTLE_MENU_DAR);
    SlgMenu_UnitInfoInit();
    SlgTask_AddTaskMain(MENU_TASK_PRIORITY, SlgMenu_Exec, nullptr, "SlgMenu_Exec");
    help_init();
    decide_init();
    SlgMenu_GridInit();
    menu.flg_precheck = 0;
    skip_clear();
}

void SlgMenu_Quit() {
    gMessageSetDarAddress(MSG_BATTLE_MENU, -1);
    for (SLGMENU_WORK* m : menu.local_menu_work) {
        if (!m) continue;
        MenuWindowFree(m->menu_work);
        std::memset(m, 0, sizeof *m);
    }
    SlgMenu_UnitInfoQuit();
    SlgMenu_TurnInfoQuit();
    if (menu.block) zuFree(menu.block);
    menu = SlgMenuStatic{};
    help_quit();
    decide_quit();
    SlgMenu_GridQuit();
    skip_quit();
}

int SlgMenu_Exec(void*) {
    for (int i = 0; i < SLG_MENU_TYPE_MAX; i++) {
        SLGMENU_WORK* m = menu.local_menu_work[i];
        if (m && m->status == SLG_MENU_DO) m->func(i);
    }
    SlgMenu_UnitInfoMain();
    const int mode = SlgGame_GetMode();
    if (mode == 1) {
        help_main();
        SlgMenu_GridMain();
    } else if (mode == 0) {
        SlgMenu_GridMain();
    }
    skip_main();
    return 0;
}

SLGMENU_WORK* SlgMenu_GetWork(int menu_no) {
    return menu_no >= 0 && menu_no < SLG_MENU_TYPE_MAX ? menu.local_menu_work[menu_no] : nullptr;
}

void SlgMenu_DispStart(int menu_no, int) {
    SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    if (!m || m->status == SLG_MENU_DO) return;
    m->loop = 1;
    m->status = SLG_MENU_DO;
    m->step = 0;
    m->select = 0;
    m->func = menu_func_table[menu_no];
    m->unit_index = -1;
}

void SlgMenu_DispStartWithUnitIndex(int menu_no, int unit_index) {
    SlgMenu_DispStart(menu_no);
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->unit_index = unit_index;
}

void SlgMenu_EndLoop(int menu_no) {
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->loop = 0;
}

int SlgMenu_IsEnd(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    return !m || m->status == SLG_MENU_END || m->status == SLG_MENU_IDLE ? 1 : 0;
}

void SlgMenu_SetCancel(int menu_no) {
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->cancel = 1;
}

int SlgMenu_GetSelect(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    if (!m) return 0;
    if (menu_no == SLG_MENU_TYPE_COMMAND && m->select > 0) return RowCommand(m->select - 1);
    return m->select;
}

namespace {
int MenuSelect(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    return m ? m->select : 0;
}
int MenuSelectSub(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    return m ? m->select_sub : 0;
}
}  // namespace

int SlgMenu_GetSelectRune() { return MenuSelectSub(SLG_MENU_TYPE_RUNE); }
int SlgMenu_GetSelectMagic() {
    return MenuSelectSub(SLG_MENU_TYPE_RUNE) == -1 ? -1 : MenuSelect(SLG_MENU_TYPE_RUNE);
}
int SlgMenu_GetSelectItem(int menu_no) { return MenuSelect(menu_no); }
int SlgMenu_GetSelectItemPos() { return MenuSelectSub(SLG_MENU_TYPE_ITEM); }
int SlgMenu_GetSelectUnite(int menu_no) { return MenuSelect(menu_no); }
int SlgMenu_GetSelectRideOnChara() { return MenuSelect(SLG_MENU_TYPE_RIDEON); }
int SlgMenu_GetSelectChangeChara() { return MenuSelect(SLG_MENU_TYPE_CHARACHANGE); }

void SlgMenu_InitCursorPosition(int menu_no) {
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->previous_cursor = 0;
    if (SLGMENU_WORK* m = SlgMenu_GetWork(SLG_MENU_TYPE_RUNE)) m->previous_cursor = 0;
    set_precheck(0);
}

void SlgMenu_ClearUniteFlag() { gFlagSetValue(FLAG_UNITE_ANNOUNCED, 0); }

// Filled in with the battle interface windows.
void SlgMenu_GridSet(int) {}
void SlgMenu_StrStatusInit() {}
void SlgMenu_StrStatusQuit() {}
