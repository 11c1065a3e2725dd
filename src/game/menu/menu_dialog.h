// Common dialogs of the menu framework: each draws its dialog, centred, for
// one frame and returns 1 when drawn.
#pragma once

int MenuDialogDispItemGet(int item_id, int num);
int MenuDialogDispItemFull(int item_id, int num);
int MenuDialogDispItemLost(int item_id, int num);
int MenuDialogDispItemReturn(int item_id, int num);
int MenuDialogDispClearRankItemGet(int item_id, int num);
int MenuDialogDispItemSteel(int item_id, int num);
int MenuDialogDispPartyIn(int chara_id);
int MenuDialogDispPartyOut(int chara_id);
int MenuDialogDispNakamaIn(int chara_id);
int MenuDialogDispTogetherIn(int chara_id);
int MenuDialogDispTogetherOut(int chara_id);
int MenuDialogDispNakamaDead(int chara_id);
int MenuDialogDispNakamaRetire(int chara_id);
int MenuDialogDispPotchGet(int potch);
int MenuDialogDispPotchLost(int potch);
int MenuDialogDispPotchPay(int potch);
int MenuDialogDispPotchFull(int potch);
int MenuDialogDispSkillPointGet(int potch);
int MenuDialogDispPotchSteal(int potch);
int MenuDialogDispUniteLearn(int unite_id);
int MenuDialogDispRecoverAll();
int MenuDialogDispDoorLock();
int MenuDialogDispDoorClose();
int MenuDialogDispLoveLevelUp();
int MenuDialogDispQuestLevelUp();
int MenuDialogDispZavLevelUp();
int MenuDialogDispDungeonEscape();
