// The tutorial pages of the stage command menu and the camp.
#pragma once

// Opens the pages; 1.
int SlgMenu_Tutorial_Init();
// One frame of the pages; nonzero once they are closed.
int SlgMenu_Tutorial();
