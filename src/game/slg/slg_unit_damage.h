// Turn damage display queue. Not built yet: set-up and end do nothing.
#pragma once

void SlgUnit_AddDamageInit();
void SlgUnit_AddDamageQuit();
