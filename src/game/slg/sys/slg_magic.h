// Magic (rune) table. Only what the areas ask of it is here so far: no
// record, so every rune passes through units and has no type or flag.
#pragma once

// Nonzero when the magic's flags hold any bit of `flag`.
int gSlgMagicCheckFlag(int magic_id, int flag);
// 1 when the rune passes through units (every id except 51).
int gSlgMagicIsThrough(int magic_id);
// The magic's type (3: a unite attack); -1 without a record.
int gSlgMagicGetMagicType(int magic_id);
