// Rune (magic) table. Only what the unit facade asks of it is here so far,
// answering as for a magic without a record.
#pragma once

int gSlgMagicCheckFlag(int magic_id, int flag);
int gSlgMagicGetArea(int magic_id, int range, int level);
int gSlgMagicGetChantTurn(int magic_id);
