#include "tests/src/game/slg/camera/cam_fakes.h"

#include "src/game/g_focus.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/sys/g_pad.h"
#include "zu/scene/zu_scene.h"
#include "src/map3d/m3_view.h"
#include "tests/support/wrap_real.h"

namespace camfake {

World world;

int Get(const std::map<int, int>& m, int key, int dflt) {
    const auto it = m.find(key);
    return it == m.end() ? dflt : it->second;
}

zuFVec Centre(int v, int h) {
    const auto it = world.height.find({v, h});
    return zuFVec{h * kCell, it == world.height.end() ? 0.0f : it->second, v * kCell, 1.0f};
}

}  // namespace camfake

using camfake::world;

TEST_WRAP_REAL(SlgGrid_GetCenterWorldPos);
TEST_WRAP_REAL(SlgGrid_GetGridKind);
TEST_WRAP_REAL(SlgCursor_GetPos);
TEST_WRAP_REAL(SlgCursor_IsPosChange);
TEST_WRAP_REAL(gPadPushF);
TEST_WRAP_REAL(gPadRStickX);
TEST_WRAP_REAL(gPadRStickY);
TEST_WRAP_REAL(SlgUnit_SetModelScaleAllLinear);
TEST_WRAP_REAL(gSetFocusMode);
TEST_WRAP_REAL(gSetFocusSwaps);
TEST_WRAP_REAL(gFocusSetByView);
TEST_WRAP_REAL(SetCameraCenter);
TEST_WRAP_REAL(SetCameraLookCenter);
TEST_WRAP_REAL(gSoundSECall);
TEST_WRAP_REAL(SlgUnit_GetCharaID);
TEST_WRAP_REAL(SlgData_GetModelIDNow);
TEST_WRAP_REAL(Slg_IsCharaID);
TEST_WRAP_REAL(SlgData_CheckTypeFlag);
TEST_WRAP_REAL(SlgData_GetWeaponType);
TEST_WRAP_REAL(zuSetFieldOfViewInY);
TEST_WRAP_REAL(zuSetNearClip);
TEST_WRAP_REAL(zuSetFarClip);
TEST_WRAP_REAL(zuSetFogNearFar);
TEST_WRAP_REAL(zuSetFogColor);
TEST_WRAP_REAL(zuSetFogPower);
TEST_WRAP_REAL(CallViewManagerVSync);
TEST_WRAP_REAL(SetCameraRoll);
TEST_WRAP_REAL(CameraLookSwitch);

extern "C" {
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* dest, const SLGGRID_POS* pos) {
    *dest = camfake::Centre(pos->v, pos->h);
}
int __wrap__Z19SlgGrid_GetGridKindPK11SLGGRID_POS(const SLGGRID_POS* pos) {
    const auto it = world.kind.find({pos->v, pos->h});
    return it == world.kind.end() ? 1 : it->second;
}
SLGGRID_POS* __wrap__Z16SlgCursor_GetPosv() { return &world.cursor; }
int __wrap__Z21SlgCursor_IsPosChangev() { return world.cursor_moved; }
int __wrap__Z9gPadPushFii(int pad, int func) { return pad == 0 && func == 5 ? world.push_camera_button : 0; }
float __wrap__Z11gPadRStickXi(int) { return world.stick_x; }
float __wrap__Z11gPadRStickYi(int) { return world.stick_y; }
void __wrap__Z30SlgUnit_SetModelScaleAllLinearf(float rate) { world.model_scale = rate; }
void __wrap__Z13gSetFocusModei(int mode) { world.focus_mode = mode; }
void __wrap__Z14gSetFocusSwapsii(int level, int n) { world.focus[level].first = n; }
void __wrap__Z15gFocusSetByViewif(int level, float view) { world.focus[level].second = view; }
void __wrap__Z15SetCameraCenterPK6zuFVec(const zuFVec* eye) { world.eye = *eye; }
void __wrap__Z19SetCameraLookCenterPK6zuFVec(const zuFVec* look) {
    world.look = *look;
    world.views++;
}
void __wrap__Z12gSoundSECalli(int call) { world.sounds.push_back(call); }
// The scene context and the view manager are not brought up here.
void __wrap__Z19zuSetFieldOfViewInYf(float fov) { world.fovy = fov; }
void __wrap__Z13zuSetNearClipf(float) {}
void __wrap__Z12zuSetFarClipf(float) {}
void __wrap__Z15zuSetFogNearFarff(float, float) {}
void __wrap__Z13zuSetFogColorfff(float, float, float) {}
void __wrap__Z13zuSetFogPoweri(int power) { world.fog_power = power; }
void __wrap__Z20CallViewManagerVSyncv() {}
void __wrap__Z13SetCameraRollf(float) {}
void __wrap__Z16CameraLookSwitchi(int) {}
int __wrap__Z18SlgUnit_GetCharaIDii(int unit, int slot) {
    return slot == 0 ? camfake::Get(world.unit_chara, unit, -1) : -1;
}
int __wrap__Z21SlgData_GetModelIDNowi(int id) { return camfake::Get(world.model, id, 1); }
int __wrap__Z13Slg_IsCharaIDi(int id) { return id >= 0 && !camfake::Get(world.monster, id, 0); }
int __wrap__Z21SlgData_CheckTypeFlagii(int id, int flag) { return (camfake::Get(world.type_flags, id, 0) & flag) != 0; }
int __wrap__Z21SlgData_GetWeaponTypei(int id) { return camfake::Get(world.weapon, id, 0); }
}
