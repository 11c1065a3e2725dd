// The setup's member list: every character who may fight, those on the map
// first, with the status screen beside it and the grid cursor following a
// placed character. A confirmed character gets a small command window:
// place or take off, equipment, skills, ride on, get off. Placing picks a
// placement cell (replacing a unit there when it may be replaced) and then
// a facing.
#pragma once
#include "src/game/menu/menu_window.h"

// Command ids of the window.
enum {
    SLG_SETUP_MEMBER_SET = 1,
    SLG_SETUP_MEMBER_EQUIP = 2,
    SLG_SETUP_MEMBER_SKILL = 3,
    SLG_SETUP_MEMBER_RIDEON = 4,
    SLG_SETUP_MEMBER_RIDEOFF = 5,
    SLG_SETUP_MEMBER_REMOVE = 6,
};

// One frame; 1 on the frame the list has closed.
int SlgMenu_MemberList();
MenuWindowData* SlgMenu_MemberListSetupMenuInit(int unit_index);
// Fills the five rows for the character (and its unit, 79 or more for none).
void SlgMenu_MemberListSetupMenuRemake(MenuWindowData* menu_select, int unit_index, int chara_id);
// Puts the list cursor on the character; nothing when it is not listed.
void SlgMenu_SetCursorPos_Memberlist(MenuWindowData* menu_member, int chara_id);
