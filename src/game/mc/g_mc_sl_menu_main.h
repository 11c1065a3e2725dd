// The earlier product's save file list: five panels over the 80 save
// numbers of the chosen card, filled in the background while the player
// browses; a chosen valid save is loaded, confirmed and copied into the
// card file buffer.
#pragma once
#include "src/game/mc/g_mc_sl_menu.h"

namespace GMc {
namespace SaveLoadMenuMain {
// `p_` is the slot menu's data (shared). False for null, when process `id_`
// exists, or when it cannot be made.
bool Create(int id_, int prio_, void* p_);
}  // namespace SaveLoadMenuMain

// The text of one panel for save number `no` (load mode) into `buf`.
char* SLMenuMainPanelText(char* buf, const SLMenuData_* d, int no);
}  // namespace GMc
