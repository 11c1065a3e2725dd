// Magic (rune) table. Only what the unit facade and the areas ask of it is
// here so far, answering as for a magic without a record (every rune but 51
// passes through units).
#pragma once

// Nonzero when the magic's flags hold any bit of `flag`.
int gSlgMagicCheckFlag(int magic_id, int flag);
int gSlgMagicGetArea(int magic_id, int range, int level);
int gSlgMagicGetChantTurn(int magic_id);
// 1 when the rune passes through units (every id except 51).
int gSlgMagicIsThrough(int magic_id);
// The magic's type (3: a unite attack); -1 without a record.
int gSlgMagicGetMagicType(int magic_id);
