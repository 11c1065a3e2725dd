#include "src/game/g_epilogue.h"

int gEpilogueNarration() { return 1; }
