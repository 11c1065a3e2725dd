#include "src/game/slg/slg_cursor.h"

namespace {
SLGGRID_POS cursor_pos = {0, 0};
}  // namespace

SLGGRID_POS* SlgCursor_GetPos() { return &cursor_pos; }
int SlgCursor_GetMoveDirRecord() { return -1; }
