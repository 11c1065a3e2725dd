// The stage title card at the opening of a battle.
#pragma once

void SlgStage_TitleStartInit();
int SlgStage_TitleStartMain();
void SlgStage_TitleStartQuit();
// The stage conditions window of the stage command menu (nothing shown
// yet: the window closes at once).
void SlgStage_OptionTermsInit();
int SlgStage_OptionTermsMain();
void SlgStage_OptionTermsQuit();
