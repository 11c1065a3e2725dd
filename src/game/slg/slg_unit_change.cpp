#include "src/game/slg/slg_unit_change.h"

#include <cmath>

#include "src/game/efct/efct_chara_sub.h"
#include "src/game/slg/slg_support_command.h"

namespace {

bool IsZero(float v) { return std::fabs(v) <= SLGUNIT_ALPHA_EPSILON; }

}  // namespace

void _slgunit_alphaanime_set(SLGUNIT_CHARAWORK* cwork, float base, float at, float time) {
    if (IsZero(base - at) || IsZero(time)) {
        if (cwork->scp) SCSetAlpha(cwork->scp, at);
        return;
    }
    cwork->bAlpha = base < at ? SLGUNIT_ALPHA_UP : SLGUNIT_ALPHA_DOWN;
    cwork->alpha = base;
    cwork->at_alpha = at;
    cwork->vel_alpha = (at - base) / time;
}

void _slgunit_alphaanime_exec(SLGUNIT_CHARAWORK* cwork, float dt) {
    cwork->alpha += cwork->vel_alpha * dt;
    if ((cwork->bAlpha == SLGUNIT_ALPHA_UP && cwork->alpha >= cwork->at_alpha) ||
        (cwork->bAlpha == SLGUNIT_ALPHA_DOWN && cwork->alpha <= cwork->at_alpha)) {
        cwork->alpha = cwork->at_alpha;
        cwork->bAlpha = SLGUNIT_ALPHA_NONE;
    }
    if (!cwork->scp) return;
    SCDisplaySwitch(cwork->scp, std::fabs(cwork->alpha) > SLGUNIT_ALPHA_EPSILON ? 1 : 0);
    SCSetAlpha(cwork->scp, cwork->alpha);
}

void SlgUnit_SetAlphaAnime(int unit_index, int chara_type, float base_alpha, float at_alpha, float time) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, chara_type);
    if (!c) return;
    _slgunit_alphaanime_set(c, base_alpha, at_alpha, time);
    if (chara_type != 0) return;
    if (std::fabs(at_alpha) > SLGUNIT_ALPHA_EPSILON)
        SlgSupport_RneGridEfct(unit_index, 0);
    else
        SlgSupport_RneGridEfctAllDispOff(unit_index);
}

int SlgUnit_IsAlphaAnime(int unit_index, int chara_type) {
    const SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, chara_type);
    return c ? c->bAlpha : 0;
}

void _slgunit_get_ridepos(SLGUNIT_WORK* uwork, zuFVec* dest_pos) {
    SLGUNIT_CHARAWORK* mount = &uwork->chara[1];
    *dest_pos = uwork->chara[0].pos;
    if (!mount->scp) return;
    SCSetPos(mount->scp, &uwork->chara[0].pos);
    SCUpdate(mount->scp);
    // Without a saddle node the rider keeps its own place.
    zuMat m;
    if (EfctSCGetNullMat(&m, mount->scp, 27)) *dest_pos = m.v[3];
}

void SlgUnit_UnitChangeStart(int, int) {}
void SlgUnit_UnitChangeEnd(int) {}
void SlgUnit_UnitCharaChangeQuick(int, int) {}
void SlgUnit_UnitChangeFishmanStart(int, int) {}
void SlgUnit_UnitChangeFishmanEnd(int) {}
void SlgUnit_UnitDeadChangeStart(int, int) {}
void SlgUnit_UnitDeadChangeEnd(int) {}
void SlgUnit_RideStart(int, int, int) {}
void SlgUnit_RideEnd(int, int) {}
void SlgUnit_RideQuick(int, int, int) {}
