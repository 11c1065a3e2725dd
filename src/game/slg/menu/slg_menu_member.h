// Member selection: the member list (face, level, name, role icon and mount
// of each character of the menu character list), with the status screen of
// the character under the cursor beside it; the battle's character change
// and the hunter guild's choice of a member to send. The list window is
// also the character list of the other party menus.
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    SLGMENU_SELECTMEMBER_STEP_INIT = 0,
    SLGMENU_SELECTMEMBER_STEP_OPEN = 1,
    SLGMENU_SELECTMEMBER_STEP_SELECT = 2,
    SLGMENU_SELECTMEMBER_STEP_NG = 3,
    SLGMENU_SELECTMEMBER_STEP_NG2 = 4,
    SLGMENU_SELECTMEMBER_STEP_CLOSE = 5,
    SLGMENU_SELECTMEMBER_STEP_END = 6,
};

struct SlgMenu_SelectMember_Data {
    MenuWindowData* menu_member;
    int return_id;   // the chosen character, -1 when cancelled
    int chara_id;    // under the cursor
    short step;
    short cursor_no;
};

MenuWindowData* SlgMenu_MemberListDispInit(int dx, int dy);
void SlgMenu_MemberListDispRemake(MenuWindowData* wd);
// The character under the list's cursor (0 for an empty list).
int SlgMenu_MemberListGetCharaID(MenuWindowData* wd);

int SlgMenu_SelectMember_Init();
// 0 when no member may go (nothing is created), else 1.
int SlgMenu_SelectMember_HunterQuest_Init();
// 1 once the list and the status screen are open.
int SlgMenu_SelectMember_Open();
// 0 while choosing, -1 cancelled, the chosen character (battle).
int SlgMenu_SelectMember();
// The same for the hunter guild.
int SlgMenu_SelectMember_Wmap();
int SlgMenu_SelectMember_GetCharaID();
// 1 once the list and the status screen have slid out.
int SlgMenu_SelectMember_Close();
// 0 while sliding out; then frees the list, quits the status screen and
// gives the choice.
int SlgMenu_SelectMember_Quit();
