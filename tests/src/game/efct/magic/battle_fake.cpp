#include "tests/src/game/efct/magic/battle_fake.h"

#include "src/game/slg/slg_grid.h"

namespace mctest {
BattleFake battle;
}  // namespace mctest

using mctest::battle;
using mctest::BattleCall;

namespace {
// Only the character's pointer is kept. The new call is left at the back of the list, where fakes
// with a vector argument then fill in `v`.
void record(const char* name, int index, SubCharacter* sc, int a = 0, int b = 0, int c = 0, float f = 0.0f) {
    BattleCall call;
    call.name = name;
    call.index = index;
    call.sc = sc;
    call.a = a;
    call.b = b;
    call.c = c;
    call.f = f;
    battle.calls.push_back(call);
}
}  // namespace

extern "C" {

// The text after `__wrap_` is the mangled signature, so a changed parameter list needs a new name
// here; extern "C" stops it being mangled again.
void __wrap__Z21SlgAccess_StartDamageiP12SubCharacter(int i, SubCharacter* sc) { record("damage", i, sc); }
void __wrap__Z22SlgAccess_StartRecoveriP12SubCharacter(int i, SubCharacter* sc) { record("recover", i, sc); }
void __wrap__Z20SlgAccess_EndRecoveriP12SubCharacter(int i, SubCharacter* sc) { record("recover end", i, sc); }
void __wrap__Z22SlgAccess_StatusChangeiP12SubCharacter(int i, SubCharacter* sc) { record("status", i, sc); }
// The motion number goes into `index`, so `a`, `b` and `c` hold frames, rideOn and neutral.
void __wrap__Z19SlgAccess_SetMotionP12SubCharacteriiii(SubCharacter* sc, int m, int frames, int rideOn, int neutral) {
    record("motion", m, sc, frames, rideOn, neutral);
}
// A query, yet recorded, so a test can count how often it was asked.
int __wrap__Z30SlgAccess_CheckNormalAttackEndiP12SubCharacter(int i, SubCharacter* sc) {
    record("attack end?", i, sc);
    return battle.normalAttackEnd;
}
void __wrap__Z26SlgAccess_ChangeGridStatusitt(int i, unsigned short h, unsigned short v) {
    record("cell", i, nullptr, h, v);
}
void __wrap__Z28SlgAccess_CallVoiceForSourceiP12SubCharacteri(int i, SubCharacter* sc, int voice) {
    record("voice", i, sc, voice);
}
void __wrap__Z21SlgAccess_SetCharaPosP12SubCharacteriP6zuFVec(SubCharacter* sc, int rideOn, zuFVec* pos) {
    record("place", 0, sc, rideOn);
    battle.calls.back().v = *pos;
}
int __wrap__Z21SlgAccess_GetCharaDirP12SubCharacter(SubCharacter*) { return battle.charaDir; }
int __wrap__Z25SlgAccess_GetCharaGridPosP12SubCharacterP11SLGGRID_POS(SubCharacter*, SLGGRID_POS* g) {
    *g = battle.unitGrid;
    return 1;
}
int __wrap__Z19SlgData_GetSizeTypei(int) { return battle.sizeType; }
// Cells are 10 units wide, as the fixture's cell finder has them.
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* d, const SLGGRID_POS* p) {
    *d = zuFVec{p->h * 10.0f + 5.0f, 0.0f, p->v * 10.0f + 5.0f, 1.0f};
}
void __wrap__Z26EfctCharaEffectCharaRotateP12SubCharacteriiiPK6zuFVecf(SubCharacter* sc, int, int, int,
                                                                       const zuFVec* rot, float time) {
    record("rotate", 0, sc, 0, 0, 0, time);
    battle.calls.back().v = *rot;
}
void __wrap__Z31EfctCharaEffectCharaRotateResetP12SubCharacteriiif(SubCharacter* sc, int, int, int, float time) {
    record("rotate reset", 0, sc, 0, 0, 0, time);
}
// Only the z of `dir` is kept, in `f`, and the last int is dropped.
int __wrap__Z29EfctControlWorkStartBashiMarkiiPK6zuFVecS1_i(int si, int arms, const zuFVec* pos, const zuFVec* dir,
                                                            int) {
    record("mark", si, nullptr, arms);
    battle.calls.back().v = *pos;
    battle.calls.back().f = dir->z;
    return 0;
}
void __wrap__Z19zuGraphicFadeinTimef(float t) { record("fade in", 0, nullptr, 0, 0, 0, t); }
void __wrap__Z15SCSetAnimeSpeedP12SubCharacterf(SubCharacter* sc, float s) { record("speed", 0, sc, 0, 0, 0, s); }

}  // extern "C"
