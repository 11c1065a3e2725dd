// Common event dialogs: a framed plate with one line of text (a message of the
// dialog archive with an item, character or unite attack name, or an amount)
// and optionally the button mark at its right end. Each call draws one frame
// and returns 1, or 0 when it drew nothing (no such item, character or unite
// attack). The plain forms are centred on the screen with the button mark;
// the Ex forms take the centre and whether the mark is shown.
#pragma once
#include "zu/zu_types.h"

// Dialog archive (message kind 16) and its entry.
constexpr int MENU_DIALOG_MSG_TYPE = 16;
constexpr int MENU_DIALOG_MSG_DAR_ID = 11629;

// Items.
int MenuDialogDispItemGet(int item_id, int num);
int MenuDialogDispItemFull(int item_id, int num);
int MenuDialogDispItemLost(int item_id, int num);
int MenuDialogDispItemReturn(int item_id, int num);
int MenuDialogDispClearRankItemGet(int item_id, int num);
int MenuDialogDispItemSteel(int item_id, int num);
int MenuDialogDispItemGetEx(int item_id, int num, int x, int y, int is_disp_button);
int MenuDialogDispItemFullEx(int item_id, int num, int x, int y, int is_disp_button);
int MenuDialogDispItemLostEx(int item_id, int num, int x, int y, int is_disp_button);
int MenuDialogDispItemReturnEx(int item_id, int num, int x, int y, int is_disp_button);
int MenuDialogDispClearRankItemGetEx(int item_id, int num, int x, int y, int is_disp_button);
int MenuDialogDispItemSteelEx(int item_id, int num, int x, int y, int is_disp_button);

// Party members.
int MenuDialogDispPartyIn(int chara_id);
int MenuDialogDispPartyOut(int chara_id);
int MenuDialogDispNakamaIn(int chara_id);
int MenuDialogDispTogetherIn(int chara_id);
int MenuDialogDispTogetherOut(int chara_id);
int MenuDialogDispNakamaDead(int chara_id);
int MenuDialogDispNakamaRetire(int chara_id);

// Money and skill points.
int MenuDialogDispPotchGet(s64 potch);
int MenuDialogDispPotchLost(s64 potch);
int MenuDialogDispPotchPay(s64 potch);
int MenuDialogDispPotchFull(s64 potch);
int MenuDialogDispSkillPointGet(s64 skill_point);
int MenuDialogDispPotchSteal(s64 potch);
int MenuDialogDispPotchGetEx(s64 potch, int x, int y, int is_disp_button);
int MenuDialogDispPotchLostEx(s64 potch, int x, int y, int is_disp_button);
int MenuDialogDispPotchPayEx(s64 potch, int x, int y, int is_disp_button);
int MenuDialogDispPotchFullEx(s64 potch, int x, int y, int is_disp_button);
int MenuDialogDispSkillPointGetEx(s64 skill_point, int x, int y, int is_disp_button);
int MenuDialogDispPotchStealEx(s64 potch, int x, int y, int is_disp_button);

// Texts without arguments.
int MenuDialogDispRecoverAll();
int MenuDialogDispDoorLock();
int MenuDialogDispDoorClose();
int MenuDialogDispLoveLevelUp();
int MenuDialogDispQuestLevelUp();
int MenuDialogDispZavLevelUp();
int MenuDialogDispDungeonEscape();

// Unite attacks.
int MenuDialogDispUniteLearn(int unite_id);
int MenuDialogDispUniteLevelUP(int unite_id);
int MenuDialogDispUniteLearnEx(int unite_id, int x, int y, int is_disp_button);
int MenuDialogDispUniteLevelUPEx(int unite_id, int x, int y, int is_disp_button);

// The shared steps.
int DispItemDialog_(int item_id, int num, int dialog_type, int x, int y, int is_disp_button);
int DispPartyDialog_(int chara_id, int dialog_type);
int DispPotchDialog_(s64 potch, int dialog_type, int x, int y, int is_disp_button);
int DispCommonDialog_(int dialog_type, int is_disp_button);
int DispUniteDialog_(int unite_id, int dialog_type, int x, int y, int is_disp_button);
// Binds the dialog archive; 1.
int DispDialogPre_();
// Draws the box of a text `width` pixels wide centred on x at y; 0 for a null
// string, else 1.
int DispDialog_(const char* str, int width, int x, int y, int is_disp_button);
