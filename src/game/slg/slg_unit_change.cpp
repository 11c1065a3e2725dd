#include "src/game/slg/slg_unit_change.h"

void _slgunit_alphaanime_exec(SLGUNIT_CHARAWORK*, float) {}

void _slgunit_get_ridepos(SLGUNIT_WORK* uwork, zuFVec* dest_pos) {
    SLGUNIT_CHARAWORK* mount = &uwork->chara[1];
    if (mount->scp) {
        SCSetPos(mount->scp, &uwork->chara[0].pos);
        SCUpdate(mount->scp);
    }
    *dest_pos = uwork->chara[0].pos;
}
void SlgUnit_SetAlphaAnime(int, int, float, float, float) {}
