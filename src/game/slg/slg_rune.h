// Rune execution: one magic being executed.
#pragma once

void SlgRune_Init();
void SlgRune_Quit();
// 1 while any rune work is in use (no runes yet: 0).
int SlgRune_IsTaskRunning();

struct SLGGRID_POS;
// The cell a caster ends on after a magic that carries it through its target.
int SlgRune_GetUseMagicAfterPos(int unit_index, int magic_id, const SLGGRID_POS* source_gpos,
                                SLGGRID_POS* target_gpos, SLGGRID_POS* after_gpos);
