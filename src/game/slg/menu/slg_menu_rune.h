// Rune and magic selection: the rune window (a character's three rune slots,
// also the rune page of the status screen and the slot list of the rune
// master), the magic window (the four magics of one rune) and the battle's
// choice of a rune and one of its magics, with the magic's long explanation
// on the help button. Also the help-message flag and the rune chosen at the
// rune master.
#pragma once
#include <initializer_list>

#include "src/game/menu/menu_window.h"

enum {
    SLGMENU_SELECTRUNE_STEP_INIT = 0,
    SLGMENU_SELECTRUNE_STEP_OPEN = 1,
    SLGMENU_SELECTRUNE_STEP_SELECT = 2,
    SLGMENU_SELECTMAGIC_STEP_SELECT = 3,
    SLGMENU_SELECTMAGIC_STEP_HELP = 4,
    SLGMENU_SELECTMAGIC_STEP_HELP_WAIT = 5,
    SLGMENU_SELECTRUNE_STEP_CLOSE = 6,
    SLGMENU_SELECTRUNE_STEP_END = 7,
};

struct SlgMenu_SelectRune_Data {
    MenuWindowData* menu_rune;
    MenuWindowData* menu_magic;
    int rune_id;     // the sphere in the slot under the rune cursor
    int magic_id;    // the magic under the magic cursor, 0 when none
    int return_id;   // the chosen magic (or sphere), -1 when cancelled
    int chara_id;
    short step;
    short cursor_no;   // magic level index under the magic cursor
    MenuWindowDataStr* menu_help_str;
};

// Rune display types of the rune window.
enum {
    SLG_RUNE_DISP_BATTLE = 0,
    SLG_RUNE_DISP_STATUS = 1,
    SLG_RUNE_DISP_PLAIN = 2,
    SLG_RUNE_DISP_DETACH = 3,
    SLG_RUNE_DISP_ATTACH = 4,
};

int SlgMenu_GetHelpMessageFlag();
void SlgMenu_SetHelpMessageFlag(int flag);
void SlgWmap_SetSelectRuneID(int rune_id);
int SlgWmap_GetSelectRuneID();

MenuWindowData* SlgMenu_DispRuneInit(int dx, int dy, int cursor_flag, int type);
void SlgMenu_DispRuneRemake(MenuWindowData* wd, int chara_id, int cursor_flag, int type);
MenuWindowData* SlgMenu_DispMagicInit(int dx, int dy, int rune_no, int cursor_flag, int type);
void SlgMenu_DispMagicRemake(MenuWindowData* wd, int chara_id, int rune_no, int cursor_flag, int type);

int SlgMenu_SelectMagic_Init(int chara_id);
// 1 once both windows are open.
int SlgMenu_SelectMagic_Open();
// 0 while choosing, -1 cancelled at the rune step, the chosen magic id.
int SlgMenu_SelectMagic();
int SlgMenu_SelectMagic_GetRuneID();
int SlgMenu_SelectMagic_GetMagicID();
int SlgMenu_GetSelectMagic_GetRuneIDCursor();
void SlgMenu_SetSelectMagic_GetRuneIDCursor(int pos_y);
// 1 once both windows have slid out.
int SlgMenu_SelectMagic_Close();
// 0 while sliding out; then frees both windows and gives the choice.
int SlgMenu_SelectMagic_Quit();

int SlgMenu_SelectRune_Init(int chara_id);
int SlgMenu_SelectRune_Open();
// 0 while choosing, -1 cancelled, the sphere of a filled slot.
int SlgMenu_SelectRune();
int SlgMenu_SelectRune_Close();
int SlgMenu_SelectRune_Quit();

// Text colours of the party menus, set on a text part.
void SlgMenu_SetStrRGB(MenuWindowDataStr* s, int r, int g, int b);
inline void SlgMenu_SetStrGrey(MenuWindowDataStr* s) { SlgMenu_SetStrRGB(s, 55, 60, 62); }
inline void SlgMenu_SetStrUp(MenuWindowDataStr* s) { SlgMenu_SetStrRGB(s, 15, 20, 105); }
inline void SlgMenu_SetStrDown(MenuWindowDataStr* s) { SlgMenu_SetStrRGB(s, 100, 15, 15); }
// The key-help text (message 99 of kind 9) above a window at (24, -26).
MenuWindowDataStr* SlgMenu_SetKeyHelpStr(MenuWindowData* wd);
// A texture window sized from its texture at (x, y) that slides in from the
// right screen edge (x 640) or, with from_left, from minus its width.
MenuWindowData* SlgMenu_CreateTexWindow(int tex_id, int x, int y, bool from_left);
// One frame of the explanation in subtitle window 0: true once the player
// has closed it (it is then quit).
bool SlgMenu_SubtitleStep();
// 1 when every window step given has arrived (all of them are stepped).
inline int SlgMenu_AllDone(std::initializer_list<int> steps) {
    for (int done : steps)
        if (!done) return 0;
    return 1;
}
