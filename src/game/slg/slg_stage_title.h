// The stage title card at the opening of a battle.
#pragma once

void SlgStage_TitleStartInit();
int SlgStage_TitleStartMain();
void SlgStage_TitleStartQuit();
