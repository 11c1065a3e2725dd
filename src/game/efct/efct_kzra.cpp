/*
 * Looks up start and end points on the characters' skeletons and hands them to the character
 * effects that move a victim over the given time. A call with a missing character does nothing.
 */
#include "src/game/efct/efct_kzra.h"

#include "src/game/efct/efct_chara_effect.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/slg/slg_access.h"

namespace {

constexpr int KZRA_ROOT_SKELTON = 0;
constexpr int KZRA_MOUTH_SKELTON = 2;
constexpr int KZRA_SPIT_NULL = 53;

}  // namespace

void EfctKZRAStartSwallow(SubCharacter* kzraSC, SubCharacter* targetSC, float time) {
    if (!kzraSC || !targetSC) return;
    zuFVec start{}, end{};
    // The end point is read once and shared by rider and mount, so both are drawn to the same
    // spot.
    EfctSCGetSkeltonPos(&end, kzraSC, KZRA_MOUTH_SKELTON);
    EfctSCGetSkeltonPos(&start, targetSC, KZRA_ROOT_SKELTON);
    EfctCharaEffectCharaSwallow(targetSC, 0.0f, &start, &end, time);
    // start is reused: the mount leaves from its own root.
    if (SubCharacter* mount = SlgAccess_GetRideOnChara(targetSC)) {
        EfctSCGetSkeltonPos(&start, mount, KZRA_ROOT_SKELTON);
        EfctCharaEffectCharaSwallow(mount, 0.0f, &start, &end, time);
    }
}

// The two unnamed parameters have no influence on the throw.
void EfctKZRAStartSpit(SubCharacter* kzraSC, SubCharacter* targetSC, int, int, float time) {
    if (!kzraSC || !targetSC) return;
    zuFVec start{};
    EfctSCGetNullPos(&start, kzraSC, KZRA_SPIT_NULL);
    // The victim lands at the world origin.
    const zuFVec end{0.0f, 0.0f, 0.0f, 1.0f};
    EfctCharaEffectCharaSpit(targetSC, 1.0f, &start, &end, time);
}
