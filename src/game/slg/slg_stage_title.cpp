#include "src/game/slg/slg_stage_title.h"

// Filled in with the battle interface windows.
void SlgStage_TitleStartInit() {}
int SlgStage_TitleStartMain() { return 1; }
void SlgStage_TitleStartQuit() {}

// Filled in with the battle interface windows.
void SlgStage_OptionTermsInit() {}
int SlgStage_OptionTermsMain() { return 1; }
void SlgStage_OptionTermsQuit() {}
