/*
 * Passes arm visibility on to the scene character's draw group flags; no state is kept here, so a
 * getter answers whatever the group's flag holds at that moment.
 */
#include "src/game/slg/slg_glm.h"

#include "src/map3d/m3_sc.h"

namespace {
constexpr int GROUP_LEFT_ARM = 1;
constexpr int GROUP_RIGHT_ARM = 2;
}  // namespace

void SlgGlmSetLeftArmDisp(SubCharacter* sc, int mode) { SCSetGroupDrawFlag(sc, GROUP_LEFT_ARM, mode); }
int SlgGlmGetLeftArmDisp(SubCharacter* sc) { return SCGroupDrawFlag(sc, GROUP_LEFT_ARM); }
void SlgGlmSetRightArmDisp(SubCharacter* sc, int mode) { SCSetGroupDrawFlag(sc, GROUP_RIGHT_ARM, mode); }
int SlgGlmGetRightArmDisp(SubCharacter* sc) { return SCGroupDrawFlag(sc, GROUP_RIGHT_ARM); }
