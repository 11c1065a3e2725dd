/*
 * Replaces the engine functions around the battle camera, hit marks and attack sounds with small
 * fakes that share one global state, camfake::world. A test fills in the tables it needs, runs the
 * engine code, then reads back what the fakes recorded there. Lookups fall back to a default when
 * a test gave no entry, while effect instances and scene characters are real blocks from the
 * engine heap, so a test can count leaks. Instances belong to the caller until EfctBasicDestroy;
 * characters stay until FreeCharacters.
 */
#include "tests/src/game/slg/camera/cam_fakes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/map3d/m3_sc.h"
#include "zu/sys/zu_memory.h"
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

// Tests assign a new World{} over this object rather than making another one, so its address stays
// the same and pointers to its members remain usable.
World world;

namespace {

// An instance with its frame's matrix behind it.
struct FakeEfct {
    // Must stay the first member: callers only hold a pointer to the header, and EfctBasicDestroy
    // passes that same pointer to zuFree, which needs the start of the block.
    EfctHeader header;
    zuMat frame;
};
// Every block made by Character, so that FreeCharacters can release them even after a test has
// reset world.scp.
std::vector<SubCharacter*> characters;

}  // namespace

// Works only for instances from the fake EfctBasicCreate, whose frame pointer really leads to a
// zuMat.
zuMat* FrameOf(EfctHeader* h) { return reinterpret_cast<zuMat*>(h->frame); }

// Builds position, rotation and matrix so that they agree, since the code under test may read any
// of them. The rows of the matrix are the character's axes: with a yaw of pi/2, s is 1 and k is 0,
// so X becomes (0, 0, -1) and Z becomes (1, 0, 0), a character facing +x. All other fields are
// zero from zuCalloc.
SubCharacter* Character(const zuFVec& pos, float yaw, int radius) {
    SubCharacter* c = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    c->pos = pos;
    c->rot = zuFVec{0.0f, yaw, 0.0f, 0.0f};
    const float s = std::sin(yaw), k = std::cos(yaw);
    c->mat.v[0] = zuFVec{k, 0.0f, -s, 0.0f};
    c->mat.v[1] = zuFVec{0.0f, 1.0f, 0.0f, 0.0f};
    c->mat.v[2] = zuFVec{s, 0.0f, k, 0.0f};
    c->mat.v[3] = pos;
    c->radius = static_cast<u16>(radius);
    characters.push_back(c);
    return c;
}

// Entries in world.scp are not removed, so call this only when nothing will look up a character
// again before the next reset. A test that compares heap block counts has to call it first.
void FreeCharacters() {
    for (SubCharacter* c : characters) zuFree(c);
    characters.clear();
}

// Searches with find because operator[] would add an entry for each key asked about, and the map
// is const here.
int Get(const std::map<int, int>& m, int key, int dflt) {
    const auto it = m.find(key);
    return it == m.end() ? dflt : it->second;
}

// Rows run along z and columns along x, so cell (2, 3) lies at x 300, z 200. The height comes from
// the table, or is 0.
zuFVec Centre(int v, int h) {
    const auto it = world.height.find({v, h});
    return zuFVec{h * kCell, it == world.height.end() ? 0.0f : it->second, v * kCell, 1.0f};
}

}  // namespace camfake

using camfake::world;

// Each function named in this list has its __wrap_ definition further down.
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
TEST_WRAP_REAL(CameraMatrixR);
TEST_WRAP_REAL(EfctBasicStart);
TEST_WRAP_REAL(SlgUnit_GetSCP);
TEST_WRAP_REAL(EfctBasicCreate);
TEST_WRAP_REAL(EfctBasicDestroy);
TEST_WRAP_REAL(EfctSCGetNullMat);
TEST_WRAP_REAL(EfctFrameGetMatrix);
TEST_WRAP_REAL(SCGetTopSkeletonPos);
TEST_WRAP_REAL(SlgUnit_GetWorldPos);
TEST_WRAP_REAL(EfctBasicSetLocalPos);
TEST_WRAP_REAL(SlgUnit_IsMoveProtect);
TEST_WRAP_REAL(SlgUnit_IsThrowWeapon);
TEST_WRAP_REAL(SlgUnit_GetGridCenterWorldPos);
TEST_WRAP_REAL(EfctLoadingDataHeaderAttachAllData);
TEST_WRAP_REAL(EfctLoadingDataHeaderDetachAllData);
TEST_WRAP_REAL(SlgCharaSpecificEfctDataGetBashiEfctDarID);
TEST_WRAP_REAL(EfctControlWorkStartArrow);
TEST_WRAP_REAL(EfctControlWorkDelSwordImage);
TEST_WRAP_REAL(EfctControlWorkInitSwordImage);
TEST_WRAP_REAL(EfctControlWorkStartSwordImage);
TEST_WRAP_REAL(EfctControlWorkDestroySwordImage);
TEST_WRAP_REAL(EfctControlWorkFadeOutSwordImage);
TEST_WRAP_REAL(EfctControlWorkAddCharaSwordImage);
TEST_WRAP_REAL(EfctBasicControlWorkGetSwordImageWork);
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
// The linker's wrap option sends calls of a function to the symbol with the __wrap_ prefix. The
// rest of the name is the mangled C++ name, which encodes the parameter types, so a changed engine
// signature needs a changed name here; extern "C" keeps the compiler from mangling it again.
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* dest, const SLGGRID_POS* pos) {
    *dest = camfake::Centre(pos->v, pos->h);
}
int __wrap__Z19SlgGrid_GetGridKindPK11SLGGRID_POS(const SLGGRID_POS* pos) {
    const auto it = world.kind.find({pos->v, pos->h});
    return it == world.kind.end() ? 1 : it->second;
}
SLGGRID_POS* __wrap__Z16SlgCursor_GetPosv() { return &world.cursor; }
int __wrap__Z21SlgCursor_IsPosChangev() { return world.cursor_moved; }
// Only function 5 on pad 0 reads the scripted button; every other query answers 0.
int __wrap__Z9gPadPushFii(int pad, int func) { return pad == 0 && func == 5 ? world.push_camera_button : 0; }
float __wrap__Z11gPadRStickXi(int) { return world.stick_x; }
float __wrap__Z11gPadRStickYi(int) { return world.stick_y; }
void __wrap__Z30SlgUnit_SetModelScaleAllLinearf(float rate) { world.model_scale = rate; }
void __wrap__Z13gSetFocusModei(int mode) { world.focus_mode = mode; }
// Count and distance of a level arrive through two separate calls, each filling its half of the
// pair and leaving the other as it was.
void __wrap__Z14gSetFocusSwapsii(int level, int n) { world.focus[level].first = n; }
void __wrap__Z15gFocusSetByViewif(int level, float view) { world.focus[level].second = view; }
void __wrap__Z15SetCameraCenterPK6zuFVec(const zuFVec* eye) { world.eye = *eye; }
// A view is counted here and not when the eye is set, so an eye without a look point does not
// raise the count.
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
// Any one of the asked bits is enough, and the answer is 1 rather than the bit itself: flags 256
// asked for 256 give 1.
int __wrap__Z21SlgData_CheckTypeFlagii(int id, int flag) { return (camfake::Get(world.type_flags, id, 0) & flag) != 0; }
int __wrap__Z21SlgData_GetWeaponTypei(int id) { return camfake::Get(world.weapon, id, 0); }
zuMat* __wrap__Z13CameraMatrixRv() { return &world.camera; }
int __wrap__Z14EfctBasicStartP10EfctHeader(EfctHeader*) {
    world.started++;
    return 1;
}
SubCharacter* __wrap__Z14SlgUnit_GetSCPii(int unit, int slot) {
    const auto it = world.scp.find(unit);
    return slot == 0 && it != world.scp.end() ? it->second : nullptr;
}
// Null data gives no instance and counts nothing, which is how a mark whose entry is not loaded
// goes without its effect. Otherwise header and matrix share one zeroed block.
EfctHeader* __wrap__Z15EfctBasicCreateP12EfctInitData(EfctInitData* init) {
    if (!init) return nullptr;
    auto* e = static_cast<camfake::FakeEfct*>(zuCalloc(1, sizeof(camfake::FakeEfct)));
    e->header.frame = reinterpret_cast<EfctFrame*>(&e->frame);
    world.created++;
    world.live.push_back(&e->header);
    return &e->header;
}
// An unknown or already destroyed instance fails the test and returns before zuFree, so the heap
// is not damaged and the test can go on to report.
void __wrap__Z16EfctBasicDestroyP10EfctHeaderii(EfctHeader* h, int, int) {
    auto it = std::find(world.live.begin(), world.live.end(), h);
    if (it == world.live.end()) {
        ADD_FAILURE() << "destroying an instance that does not exist";
        return;
    }
    world.live.erase(it);
    world.destroyed++;
    zuFree(h);
}
// Answers only for null 8 of a character with an entry; otherwise it returns 0 and leaves the
// output untouched. The matrix carries just the position in its last row, the axes are zero.
int __wrap__Z16EfctSCGetNullMatP5zuMatP12SubCharacteri(zuMat* get, SubCharacter* scp, int null_id) {
    const auto it = world.null8.find(scp);
    if (null_id != 8 || it == world.null8.end()) return 0;
    std::memset(get, 0, sizeof(*get));
    get->v[3] = it->second;
    return 1;
}
// Undoes the cast made in EfctBasicCreate, so engine code writes straight into the matrix that
// FrameOf shows to the test.
zuMat* __wrap__Z18EfctFrameGetMatrixP9EfctFrame(EfctFrame* frame) { return reinterpret_cast<zuMat*>(frame); }
void __wrap__Z19SCGetTopSkeletonPosP12SubCharacterP6zuFVec(SubCharacter* scp, zuFVec* pos) {
    const auto it = world.top.find(scp);
    *pos = it == world.top.end() ? scp->pos : it->second;
}
void __wrap__Z19SlgUnit_GetWorldPosiiP6zuFVec(int unit, int, zuFVec* pos) { *pos = world.world_pos[unit]; }
int __wrap__Z20EfctBasicSetLocalPosP10EfctHeaderPK6zuFVec(EfctHeader* h, const zuFVec* pos) {
    world.local_pos[h] = *pos;
    return 1;
}
int __wrap__Z21SlgUnit_IsMoveProtecti(int unit) { return camfake::Get(world.protect, unit, 0); }
int __wrap__Z21SlgUnit_IsThrowWeaponi(int unit) { return camfake::Get(world.throw_weapon, unit, 0); }
void __wrap__Z29SlgUnit_GetGridCenterWorldPosiP6zuFVec(int unit, zuFVec* pos) { *pos = world.cell_centre[unit]; }
// Only successful attaches are counted, so a balanced run ends with attached equal to detached.
// The returned pointer is just a non-null token, the same for every entry; it points at a single
// char and must not be read as init data.
EfctInitData* __wrap__Z34EfctLoadingDataHeaderAttachAllDatai(int id) {
    if (!camfake::Get(world.loaded, id, 0)) return nullptr;
    world.attached++;
    static char init_data;
    return reinterpret_cast<EfctInitData*>(&init_data);
}
void __wrap__Z34EfctLoadingDataHeaderDetachAllDatai(int) { world.detached++; }
int __wrap__Z41SlgCharaSpecificEfctDataGetBashiEfctDarIDii(int id, int kind) {
    return kind == 0 ? camfake::Get(world.own_mark, id, 0) : 0;
}
// The record leaves out the height: slot 3 at x 100, z 200, type 1 and 0.5 s reads "arrow 3 100
// 200 type 1 0.500".
int __wrap__Z25EfctControlWorkStartArrowiP6zuFVec19EfctSwordImageATypef(int no, zuFVec* pos, int type, float time) {
    char b[96];
    std::snprintf(b, sizeof b, "arrow %d %g %g type %d %.3f", no, pos->x, pos->z, type, time);
    world.sword.push_back(b);
    return 0;
}
int __wrap__Z28EfctControlWorkDelSwordImagei(int no) {
    world.sword.push_back("del " + std::to_string(no));
    return 0;
}
void __wrap__Z29EfctControlWorkInitSwordImagev() {
    world.sword.push_back("init");
    world.sword_work = true;
}
int __wrap__Z30EfctControlWorkStartSwordImagei19EfctSwordImageAType(int no, int type) {
    world.sword.push_back("start " + std::to_string(no) + " type " + std::to_string(type));
    return 0;
}
int __wrap__Z32EfctControlWorkDestroySwordImagev() {
    world.sword.push_back("destroy");
    world.sword_work = false;
    return 0;
}
int __wrap__Z32EfctControlWorkFadeOutSwordImagei(int no) {
    world.sword.push_back("fade " + std::to_string(no));
    return 0;
}
// Scripted slots are handed out first, in order, and a scripted -1 is still logged as "add -1".
// After that the slot is the length of the log before this call: 0 on an empty log, 2 after two
// records. Numbers given this way do not repeat, as the log grows with every add.
int __wrap__Z33EfctControlWorkAddCharaSwordImagePv(void*) {
    int slot = static_cast<int>(world.sword.size());
    if (!world.sword_slots.empty()) {
        slot = world.sword_slots.front();
        world.sword_slots.erase(world.sword_slots.begin());
    }
    world.sword.push_back("add " + std::to_string(slot));
    return slot;
}
// Non-null only between init and destroy, so the code under test can ask whether the service is
// up. The static header stays zeroed and stands for no live instance.
EfctHeader* __wrap__Z37EfctBasicControlWorkGetSwordImageWorkv() {
    static EfctHeader work;
    return world.sword_work ? &work : nullptr;
}
}
