/*
 * Describes a save's icon with three equal grey lights and "mox.ico"; GMcUtilMakeIconSys builds
 * the record itself.
 */
#include "src/game/mc/g_mc2_util.h"

sceMcIconSys* GMc2::Util::InitIconSys(sceMcIconSys* p_buf, int no, int lv, GTimerData_ time) {
    const float c = GMcUtilFloatBits(0x3F4CCCCC);   // 0.8 as the record stores it
    const float light[3][4] = {{c, c, c, 0}, {c, c, c, 0}, {c, c, c, 0}};
    return GMcUtilMakeIconSys(p_buf, no, lv, time, light, "mox.ico");
}
