// Battle menus: a fixed table of 17 small menus (the command list, its
// sub-menus, the stage command menu, the give-up choice and the decide
// windows). The unit turn opens a menu, polls its result each frame, lets it
// close with SlgMenu_EndLoop and waits for SlgMenu_IsEnd; the menu task runs
// the step function of every open menu once a frame.
#pragma once
#include "zu/zu_types.h"

struct _MenuWindowData;
typedef struct _MenuWindowData MenuWindowData;

enum {
    SLG_MENU_TYPE_COMMAND = 0,
    SLG_MENU_TYPE_RUNE = 1,
    SLG_MENU_TYPE_ITEM = 2,
    SLG_MENU_TYPE_UNITE = 3,
    SLG_MENU_TYPE_TURNINFO = 4,
    SLG_MENU_TYPE_CHANT_START = 5,
    SLG_MENU_TYPE_CHANT_END = 6,
    SLG_MENU_TYPE_CHANT_CONTINUE = 7,
    SLG_MENU_TYPE_MAGIC_END = 8,
    SLG_MENU_TYPE_YESNO = 9,
    SLG_MENU_TYPE_AI_WAIT = 10,
    SLG_MENU_TYPE_RIDEON = 11,
    SLG_MENU_TYPE_CHARACHANGE = 12,
    SLG_MENU_TYPE_STAGE_COMMAND = 13,
    SLG_MENU_TYPE_STATUS = 14,
    SLG_MENU_TYPE_GIVEUP = 15,
    SLG_MENU_TYPE_RETRY_YESNO = 16,
    SLG_MENU_TYPE_MAX = 17,
};

// What the command list answers.
enum {
    SLG_MENUCOM_CANCEL = -1,
    SLG_MENUCOM_NONE = 0,
    SLG_MENUCOM_MOVE = 1,
    SLG_MENUCOM_ATTACK = 2,
    SLG_MENUCOM_RUNE = 3,
    SLG_MENUCOM_ITEM = 4,
    SLG_MENUCOM_UNITE_ATTACK = 5,
    SLG_MENUCOM_TALK = 6,
    SLG_MENUCOM_CHANGE = 7,
    SLG_MENUCOM_RIDEON = 8,
    SLG_MENUCOM_STATUS = 9,
    SLG_MENUCOM_WAIT = 10,
    SLG_MENUCOM_CHANT_CONTINUE = 11,
    SLG_MENUCOM_CHANT_CANCEL = 12,
};

// The turn steps the help bar follows (SlgPTurn_GetStep).
enum {
    PTURN_STEP_MENUSTOP = -1,
    PTURN_STEP_NONE = 0,
    PTURN_STEP_UNIT_SELECT = 1,
    PTURN_STEP_UNIT_STATUS = 2,
    PTURN_STEP_DIR_SELECT = 3,
    PTURN_STEP_ATMOVE_SELECT = 4,
    PTURN_STEP_ATTACK_SELECT = 5,
    PTURN_STEP_MAGIC_SELECT = 6,
    PTURN_STEP_UNITE_SELECT = 7,
    PTURN_STEP_TALK_SELECT = 8,
    PTURN_STEP_MOVE = 9,
    PTURN_STEP_ATTACK = 10,
    PTURN_STEP_MAGIC = 11,
    PTURN_STEP_UNITE = 12,
    PTURN_STEP_TALK = 13,
    PTURN_STEP_CHANGE_CHARA_MENU = 14,
    PTURN_STEP_CHANGE_CHARA = 15,
    PTURN_STEP_RIDEON = 16,
    PTURN_STEP_COMMAND_SELECT = 17,
    PTURN_STEP_LEVELUP = 18,
    PTURN_STEP_STAGE_COMMAND = 19,
    PTURN_STEP_DEAD = 20,
    PTURN_STEP_STATUS = 21,
};

// What the stage command menu answers.
enum {
    SLG_SMENUCOM_CANCEL = -1,
    SLG_SMENUCOM_STRATEGY = 1,
    SLG_SMENUCOM_BREAK = 2,
    SLG_SMENUCOM_RETRY = 3,
    SLG_SMENUCOM_OPTION = 4,
    SLG_SMENUCOM_TUTO = 5,
};

enum MENU_STATUS { SLG_MENU_IDLE = 0, SLG_MENU_DO = 1, SLG_MENU_END = 2 };

typedef int (*SlgMenuFunc)(int menu_no);

struct SLGMENU_WORK {
    int menu_no;
    int step;
    int sub_step;
    MENU_STATUS status;
    short loop;            // 1 while the owner keeps the menu open
    short cancel;          // the command list's next input reads as a cancel
    float timer;
    int select;            // command list: chosen row + 1, or -1 for cancel
    int select_sub;
    int select_unit;
    int unit_index;
    int cursor_init;
    int rune_id, magic_id;
    int previous_cursor;   // the row the cursor opens on next time
    MenuWindowData* menu_work;
    MenuWindowData* mw_sub[12];
    int items_max;
    SlgMenuFunc func;
};

void SlgMenu_Init();
void SlgMenu_Quit();
// The menu task: runs every open menu once a frame; never ends.
int SlgMenu_Exec(void* data);

// Opens a menu unless it is already open.
void SlgMenu_DispStart(int menu_no, int param = 0);
void SlgMenu_DispStartWithUnitIndex(int menu_no, int unit_index);
// Lets the menu close.
void SlgMenu_EndLoop(int menu_no);
// 1 once the menu has closed or was never opened.
int SlgMenu_IsEnd(int menu_no);
void SlgMenu_SetCancel(int menu_no);
// The menu's result: for the command list the command id of the chosen
// row, 0 while nothing is chosen, -1 for cancel.
int SlgMenu_GetSelect(int menu_no);
void SlgMenu_InitCursorPosition(int menu_no);
// The sub-menus' results: 0 while nothing is chosen, -1 after a cancel.
int SlgMenu_GetSelectRune();
int SlgMenu_GetSelectMagic();
int SlgMenu_GetSelectItem(int menu_no);
int SlgMenu_GetSelectItemPos();
int SlgMenu_GetSelectUnite(int menu_no);
int SlgMenu_GetSelectRideOnChara();
int SlgMenu_GetSelectChangeChara();
// Lets the next turn announce a unite attack again.
void SlgMenu_ClearUniteFlag();
SLGMENU_WORK* SlgMenu_GetWork(int menu_no);

// The help bar: line `type` (0..2) shows message `id` of `message_type`.
void SlgMenu_SetHelpMessage(int message_type, int type, int id);
// The turn closes the help bar.
void SlgMenu_SetHelpCloseMessage();
// 0 while the help bar is fully shown, 1 when fully hidden.
float SlgMenu_GetHelpBarTime();
// Shows (nonzero) or hides the battle event's skip icon.
void SlgMenu_SetSkipIcon(int disp_flag);

void SlgMenu_StrStatusInit();
void SlgMenu_StrStatusQuit();
