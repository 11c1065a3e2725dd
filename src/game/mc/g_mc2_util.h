// Card utilities of this product's saves.
#pragma once
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/sys/slg_savedata.h"

namespace GMc2 {
namespace Util {

// Fills the icon description of save `no` at level `lv` with play time
// `time` (shown as hours and minutes); null for a null record.
sceMcIconSys* InitIconSys(sceMcIconSys* p_buf, int no, int lv, GTimerData_ time);

}  // namespace Util
}  // namespace GMc2
