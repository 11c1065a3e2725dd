#include "src/game/g_option.h"

// Filled in with the system options; until then the first language.

int gOptionGetLanguage() { return 0; }
