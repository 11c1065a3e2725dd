// Status screens: the header window (face, name, level, experience, element)
// and six pages of one character or monster, turned with left and right;
// the header and the parameter comparison window are reused by the other
// party menus. The screen is passive: its owner reads confirm and cancel.
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    SLGMENU_DISPSTATUS_STEP_INIT = 0,
    SLGMENU_DISPSTATUS_STEP_OPEN = 1,
    SLGMENU_DISPSTATUS_STEP_SELECT = 2,
    SLGMENU_DISPSTATUS_STEP_CLOSE = 3,
    SLGMENU_DISPSTATUS_STEP_END = 4,
};

enum {
    MENU_STATUS_HP = 0,
    MENU_STATUS_EQUIP = 1,
    MENU_STATUS_RUNE = 2,
    MENU_STATUS_WEAPON = 3,
    MENU_STATUS_SKILL = 4,
    MENU_STATUS_UNITE = 5,
    MENU_STATUS_MAX = 6,
};

struct SlgMenu_DispStatus_Data {
    MenuWindowData* menu_status0;                  // header
    MenuWindowData* menu_status[MENU_STATUS_MAX];  // pages
    int return_id;
    int chara_id;       // shown; 0 or less shows empty windows
    int chara_id_new;   // requested, taken over by the next page step
    short step;
    short cursor_no;
    int status_switch;     // page shown; kept between openings
    int unite_disp_flag;   // unite page filter: 0 battle, 1 setup, 3 by character
};

int SlgMenu_DispStatus_Init(int chara_id);
int SlgMenu_DispStatus_Init2(int chara_id, int dx, int dy, int disp_flag);
// 1 once the header and the current page are in and the others out.
int SlgMenu_DispStatus_Open();
// One frame of the screen; 0.
int SlgMenu_DispStatus();
// Shows another character at once on the current page; 1.
int SlgMenu_DispStatus_Remake(int chara_id);
int SlgMenu_DispStatus_SetCharaID(int chara_id);
int SlgMenu_DispStatus_GetCharaID();
// 1 once all seven windows are out.
int SlgMenu_DispStatus_Close();
// Like Close; frees the windows on the frame they are out, then 1.
int SlgMenu_DispStatus_Quit();

MenuWindowData* SlgMenu_DispStatus0Init(int dx, int dy);
void SlgMenu_DispStatus0Remake(MenuWindowData* wd, int chara_id);
MenuWindowData* SlgMenu_DispStatusHpInit(int dx, int dy, int type = 1);
void SlgMenu_DispStatusHpRemake(MenuWindowData* wd, int chara_id, int type);
MenuWindowData* SlgMenu_DispStatusWeaponInit(int dx, int dy, int type = 1);
void SlgMenu_DispStatusWeaponRemake(MenuWindowData* wd, int chara_id, int type);
MenuWindowData* SlgMenu_DispSkillInit(int dx, int dy, int cursor_flag = 0, int type = 1);
void SlgMenu_DispSkillRemake(MenuWindowData* wd, int chara_id, int cursor_flag, int type);
void SlgMenu_DispStatusRemake(MenuWindowData* wd, int chara_id, int sw, int unite_disp_flag);

MenuWindowData* SlgMenu_DispStatusUpDownInit(int chara_id, int dx, int dy);
void SlgMenu_DispStatusUpDownSetBk(int chara_id);
void SlgMenu_DispStatusUpDownRemake(MenuWindowData* wd, int chara_id);
// The rows for a candidate item in a position; the record is left as found.
void SlgMenu_DispStatusUpDownItemRemake(MenuWindowData* wd, int chara_id, int equip_pos, int item_id);
