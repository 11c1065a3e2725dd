// The earlier product's save file list: five panels over the 80 save
// numbers of the chosen card, filled in the background while the player
// browses. Loading, a chosen valid save is loaded, confirmed and copied into
// the card file buffer; saving, the buffer is written to the chosen number,
// over a save there only after the player agreed.
#pragma once
#include "src/game/mc/g_mc_sl_menu.h"

namespace GMc {
namespace SaveLoadMenuMain {
// `p_` is the slot menu's data (shared). False for null, when process `id_`
// exists, or when it cannot be made.
bool Create(int id_, int prio_, void* p_);
}  // namespace SaveLoadMenuMain

// The text of one panel for save number `no` into `buf`; `mc_free` is the
// card's free space (a free number without room for a save says so when
// saving), `saving_no` the number being saved (-1: none).
char* SLMenuMainPanelText(char* buf, const SLMenuData_* d, int no, int mc_free = 0, int saving_no = -1);
}  // namespace GMc
