#include "src/game/menu/menu_dialog.h"

// Filled in with the menu framework; nothing is drawn until then.

int MenuDialogDispItemGet(int, int) { return 1; }
int MenuDialogDispItemFull(int, int) { return 1; }
int MenuDialogDispItemLost(int, int) { return 1; }
int MenuDialogDispItemReturn(int, int) { return 1; }
int MenuDialogDispClearRankItemGet(int, int) { return 1; }
int MenuDialogDispItemSteel(int, int) { return 1; }
int MenuDialogDispPartyIn(int) { return 1; }
int MenuDialogDispPartyOut(int) { return 1; }
int MenuDialogDispNakamaIn(int) { return 1; }
int MenuDialogDispTogetherIn(int) { return 1; }
int MenuDialogDispTogetherOut(int) { return 1; }
int MenuDialogDispNakamaDead(int) { return 1; }
int MenuDialogDispNakamaRetire(int) { return 1; }
int MenuDialogDispPotchGet(int) { return 1; }
int MenuDialogDispPotchLost(int) { return 1; }
int MenuDialogDispPotchPay(int) { return 1; }
int MenuDialogDispPotchFull(int) { return 1; }
int MenuDialogDispSkillPointGet(int) { return 1; }
int MenuDialogDispPotchSteal(int) { return 1; }
int MenuDialogDispUniteLearn(int) { return 1; }
int MenuDialogDispRecoverAll() { return 1; }
int MenuDialogDispDoorLock() { return 1; }
int MenuDialogDispDoorClose() { return 1; }
int MenuDialogDispLoveLevelUp() { return 1; }
int MenuDialogDispQuestLevelUp() { return 1; }
int MenuDialogDispZavLevelUp() { return 1; }
int MenuDialogDispDungeonEscape() { return 1; }
