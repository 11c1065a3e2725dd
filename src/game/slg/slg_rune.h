// Rune execution: one magic being executed.
#pragma once

struct SLGGRID_POS;
struct SLG_RUNE_WORK;

void SlgRune_Init();
void SlgRune_Quit();
// Prepares the work of one magic; null when both works are in use. The
// caller adds SlgRune_TaskStart with the work as data.
SLG_RUNE_WORK* SlgRune_SetStartInfo(int rune_id, int magic_id, int unit_index, SLGGRID_POS* base_gpos, int dir);
int SlgRune_TaskStart(void* data);
