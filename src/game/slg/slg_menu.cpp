#include "src/game/slg/slg_menu.h"

#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_task.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int MENU_TASK_PRIORITY = 0x3000;

struct SlgMenuStatic {
    SLGMENU_WORK* local_menu_work[SLG_MENU_TYPE_MAX];
    void* block;
};
SlgMenuStatic menu;

// Sub-menus and windows of the battle interface not built yet: each closes
// at once, answering cancel.
int _slgMenu_NotBuilt(int menu_no) {
    SLGMENU_WORK* m = menu.local_menu_work[menu_no];
    m->select = -1;
    m->select_sub = -1;
    m->status = SLG_MENU_END;
    m->step = 0;
    return 0;
}

int _slgMenu_Command(int menu_no) { return _slgMenu_NotBuilt(menu_no); }

const SlgMenuFunc menu_func_table[SLG_MENU_TYPE_MAX] = {
    _slgMenu_Command,  _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt,
    _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt,
    _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt, _slgMenu_NotBuilt,
};

}  // namespace

void SlgMenu_Init() {
    menu = SlgMenuStatic{};
    menu.block = zuCalloc(SLG_MENU_TYPE_MAX, sizeof(SLGMENU_WORK));
    auto* records = static_cast<SLGMENU_WORK*>(menu.block);
    for (int i = 0; i < SLG_MENU_TYPE_MAX; i++) {
        menu.local_menu_work[i] = &records[i];
        records[i].menu_no = i;
    }
    SlgTask_AddTaskMain(MENU_TASK_PRIORITY, SlgMenu_Exec, nullptr, "SlgMenu_Exec");
}

void SlgMenu_Quit() {
    if (menu.block) zuFree(menu.block);
    menu = SlgMenuStatic{};
}

int SlgMenu_Exec(void*) {
    for (int i = 0; i < SLG_MENU_TYPE_MAX; i++) {
        SLGMENU_WORK* m = menu.local_menu_work[i];
        if (m && m->status == SLG_MENU_DO) m->func(i);
    }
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
    return m ? m->select : 0;
}

void SlgMenu_InitCursorPosition(int menu_no) {
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->previous_cursor = 0;
    if (SLGMENU_WORK* m = SlgMenu_GetWork(SLG_MENU_TYPE_RUNE)) m->previous_cursor = 0;
}

void SlgMenu_ClearUniteFlag() { gFlagSetValue(177, 0); }

// Filled in with the battle menus.
void SlgMenu_GridSet(int) {}
void SlgMenu_StrStatusInit() {}
void SlgMenu_StrStatusQuit() {}
