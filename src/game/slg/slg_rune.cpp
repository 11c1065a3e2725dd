#include "src/game/slg/slg_rune.h"

#include "src/game/slg/slg_grid.h"

// Filled in with the rune execution.
void SlgRune_Init() {}
void SlgRune_Quit() {}

// Filled in with the rune execution.
int SlgRune_IsTaskRunning() { return 0; }
int SlgRune_GetUseMagicAfterPos(int, int, const SLGGRID_POS* source_gpos, SLGGRID_POS*, SLGGRID_POS* after_gpos) {
    *after_gpos = *source_gpos;
    return 0;
}

// Filled in with the rune execution.
int SlgRune_CheckUsableMagicStatus(int, int, int) { return 0; }
int SlgRune_CheckUsableMagic(int, int, int, SLGGRID_POS*, int) { return 0; }

// Filled in with the rune execution.
SLG_RUNE_WORK* SlgRune_SetStartInfo(int, int, int, SLGGRID_POS*, int) { return nullptr; }
int SlgRune_TaskStart(void*) { return 1; }
int SlgRune_CheckMagicEfctFlg(void*, int) { return 0; }
