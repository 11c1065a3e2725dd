// Unite attack menus: the entry window (the attack's name and its members'
// faces), the battle's choice of a unite attack with the formation picture
// and long explanation on the help button, and the unite page of the status
// screen. The camp's unite list reuses the entry window, the picture and the
// member look-up.
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    SLGMENU_SELECTUNITE_STEP_INIT = 0,
    SLGMENU_SELECTUNITE_STEP_OPEN = 1,
    SLGMENU_SELECTUNITE_STEP_SELECT = 2,
    SLGMENU_SELECTUNITE_STEP_FORM_LOAD_INIT = 3,
    SLGMENU_SELECTUNITE_STEP_FORM_LOAD = 4,
    SLGMENU_SELECTUNITE_STEP_FORM_OPEN = 5,
    SLGMENU_SELECTUNITE_STEP_FORM_SELECT = 6,
    SLGMENU_SELECTUNITE_STEP_FORM_CLOSE = 7,
    SLGMENU_SELECTUNITE_STEP_CLOSE = 8,
    SLGMENU_SELECTUNITE_STEP_END = 9,
};

constexpr int SLG_UNITE_ENTRY_MAX = 4;
constexpr int SLG_UNITE_FORMATION_MAX = 36;

struct SlgMenu_SelectUnite_Data {
    MenuWindowData* menu_unite_formation;
    MenuWindowData* menu_item;                             // the list
    MenuWindowData* menu_item_sub[SLG_UNITE_ENTRY_MAX];   // its entries
    int unite_id[SLG_UNITE_ENTRY_MAX];
    int usable[SLG_UNITE_ENTRY_MAX];
    int select_unite_id;
    int return_id;
    int chara_id;
    int unit_index;
    short step;
    short cursor_no;
    MenuWindowDataStr* menu_help_str;
};

// Formation pictures by unite id: the data file holding the picture and
// the texture number it carries.
struct SlgUniteFormationTex {
    int data_id;
    int tex_id;
};
extern const SlgUniteFormationTex unite_formation_tex_data[SLG_UNITE_FORMATION_MAX];

// Member no of a unite attack; for the two ride-on attacks the leading
// character of the unit holding the mount of that ride-on type (0 when the
// mount is not on the map).
int SlgMenu_UniteGetJoinCharaID(int unite_id, int no);

MenuWindowData* SlgMenu_DispUniteInit(MenuWindowData* wd, int chara_id, int cursor_flag, int unite_id, int x, int y, int ctr,
                                      int dark, int type);
void SlgMenu_DispUniteRemake(MenuWindowData* wd, int chara_id, int cursor_flag, int ctr, int dark, int type);
MenuWindowData* SlgMenu_DispUnite_Init(int dx, int dy, int type);
void SlgMenu_DispUnite_Remake(MenuWindowData* wd, int chara_id, int disp_flag, int type);

MenuWindowData* SlgCamp_UniteFormationInit(int dx, int dy);
void SlgCamp_UniteFormationRemake(MenuWindowData* wd, int unite_id);

int slg_form_file_size();
void SlgForm_InitMalloc();
void SlgForm_LoadTex(int slg_form_id);
void SlgForm_SetTex(int form_id);
void SlgForm_FreeTex();
void SlgForm_FreeMalloc();

int SlgMenu_SelectUnite_Init(int unit_index);
// 1 once the list is open.
int SlgMenu_SelectUnite_Open();
// 0 while choosing, -1 cancelled, the chosen unite attack.
int SlgMenu_SelectUnite();
int SlgMenu_SelectUnite_GetUniteID();
// 1 once the list is out (the key help is then removed).
int SlgMenu_SelectUnite_Close();
// 0 while sliding out; then frees the list and gives the choice.
int SlgMenu_SelectUnite_Quit();
