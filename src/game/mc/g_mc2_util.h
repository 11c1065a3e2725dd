// Card utilities of this product's saves.
#pragma once
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/sys/slg_savedata.h"

namespace GMc2 {
namespace Util {

// Scratch of a space count: one of this product's file sets with its buffers.
struct NeedSizeType_ {
    zuMcFile zu_file;
    zuMcFileData zu_file_data[3];
    sceMcIconSys icon_sys;
    u_char icon_data[61738];
    SlgMcFileType mc_file;
};

// Fills the icon description of save `no` at level `lv` with play time
// `time` (shown as hours and minutes); null for a null record.
sceMcIconSys* InitIconSys(sceMcIconSys* p_buf, int no, int lv, GTimerData_ time);

}  // namespace Util
}  // namespace GMc2
