#include "src/game/g_title.h"

int gGameLogo() { return 1; }
int gGameDemo() { return 1; }
int gGameTitle() { return 2; }
