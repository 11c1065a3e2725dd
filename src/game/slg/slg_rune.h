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

// Whether the unit's state lets it use the magic of the sphere now.
int SlgRune_CheckUsableMagicStatus(int sphere_id, int magic_id, int unit_index);
// Whether the unit may use the magic of the sphere aimed at `base_gpos` in direction `dir`.
int SlgRune_CheckUsableMagic(int sphere_id, int magic_id, int unit_index, SLGGRID_POS* base_gpos, int dir);

struct SLG_RUNE_WORK;
// Prepares a work for the magic of the sphere cast by the unit at `base_gpos`
// in direction `dir`; null when both works are in use.
SLG_RUNE_WORK* SlgRune_SetStartInfo(int rune_id, int magic_id, int unit_index, SLGGRID_POS* base_gpos, int dir);
// The rune's battle task (priority 12288), given the work as data.
int SlgRune_TaskStart(void* data);
// The rune effect's flags word masked by `flg`; 0 without an effect.
int SlgRune_CheckMagicEfctFlg(void* data, int flg);
