// The stage opening and the condition panels. While the map's introduction
// camera flies over the field a title card with the map's name fades in;
// then the screen fades through black back to the battle view and two panels
// show the win and lose conditions until a button press. The stage command
// menu opens the two panels alone.
#pragma once

void SlgStage_TitleStartInit();
// One frame of the opening; 1 when it is over.
int SlgStage_TitleStartMain();
void SlgStage_TitleStartQuit();
void SlgStage_OptionTermsInit();
// One frame of the condition panels; 1 once they have closed.
int SlgStage_OptionTermsMain();
void SlgStage_OptionTermsQuit();
