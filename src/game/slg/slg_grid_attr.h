// Grid element attributes: the per-cell attribute records and their turns.
#pragma once

// Turn-end countdown of the cells' attributes (not built yet: ends).
int _slggrid_atr_exec(void* data);
