// Recorders of the magic-control, camera, battle-camera, character-effect,
// setting and render-list services the later instruction families call.
#include <cstdio>
#include <string>

#include "src/game/efct/efct_basic.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

using efctinst::calls;

namespace {
// Seven significant digits with trailing zeros dropped: 2.0f logs as "2" and 0.1f as "0.1", so
// expected log lines have to be spelled that way.
std::string str(float f) {
    char s[32];
    std::snprintf(s, sizeof(s), "%.7g", static_cast<double>(f));
    return s;
}
// Only x, y and z are printed, so a difference in w does not show in the log.
std::string str(const zuFVec* v) { return "(" + str(v->x) + "," + str(v->y) + "," + str(v->z) + ")"; }
std::string str(int i) { return std::to_string(i); }
std::string chara(const SubCharacter* sc) { return sc ? "chara" + std::to_string(sc->chara_id) : "none"; }

// Puts a space before the first argument and commas between the rest: line("dmgpos", 1, 0) gives
// "dmgpos 1,0". An empty what gives " 1,0", which callers append to text of their own. The str
// overloads must stay above this template, because for int and float arguments only those declared
// before it are found.
template <typename... T>
std::string line(const char* what, T... v) {
    std::string s = what;
    const char* sep = " ";
    ((s += sep + str(v), sep = ","), ...);
    return s;
}

// Logs the call and gives the case's answer to it.
int record(const std::string& l) {
    // Logged before the answer is asked, so an answer function that looks at the log already finds
    // this call in it.
    calls.log.push_back(l);
    return calls.answer ? calls.answer(l) : 0;
}

// A getter of a point: the case's point when the character is found.
int point(const std::string& l, zuFVec* p) {
    calls.log.push_back(l);
    // A character that is not found still leaves its log line, but *p stays as the caller had it.
    if (!calls.charaFound) return 0;
    *p = calls.charaPos;
    return 1;
}
}  // namespace

extern "C" {
// The linker's --wrap option sends calls of the mangled name to the function with __wrap_ in front
// of it. extern "C" keeps the name as spelled here, so the parameters have to match the mangled
// signature by hand.
int __wrap__Z17EMCGetCharaDmgPosP10EfctHeaderiiP6zuFVec(EfctHeader*, int role, int no, zuFVec* p) {
    return point(line("dmgpos", role, no), p);
}
int __wrap__Z20EMCGetCharaCenterPosP10EfctHeaderiP6zuFVec(EfctHeader*, int role, zuFVec* p) {
    return point(line("center", role), p);
}
int __wrap__Z25EMCGetCharaMagicDamagePosP10EfctHeaderiiP6zuFVec(EfctHeader*, int role, int no, zuFVec* p) {
    return point(line("magicdmgpos", role, no), p);
}
int __wrap__Z32EMCGetTargetDamageCharaCenterPosP10EfctHeaderP6zuFVec(EfctHeader*, zuFVec* p) {
    return point("target damage center", p);
}
int __wrap__Z28EMCSlgGetTargetCenterGridPosP10EfctHeaderP6zuFVec(EfctHeader*, zuFVec* p) {
    return point("center grid", p);
}
// The yaw toward the case's point from the mover's place.
int __wrap__Z23EMCGetRotateGradToCharaP10EfctHeaderiiPK6zuFVecPS1_(EfctHeader*, int role, int no, const zuFVec* from,
                                                                      zuFVec* rot) {
    calls.log.push_back(line("grad", role, no) + " from " + str(from));
    if (!calls.charaFound) return 0;
    *rot = zuFVec{0.0f, calls.charaPos.x - from->x, 0.0f, 0.0f};
    return 1;
}
void __wrap__Z26EfctBasicAttachCharaToSelfP10EfctHeaderiii(EfctHeader* h, int role, int no, int mat) {
    // Pushed straight to the log, so the case's answer function is not asked about an attach.
    calls.log.push_back(std::string("attach to ") + h->name + line("", role, no, mat));
}
void __wrap__Z31EfctCameraQuakeSetVerticalQuakefff(float amp, float freq, float time) {
    // The result is dropped, but going through record still runs the answer function, so a case
    // can act at the moment of the call.
    record(line("vquake", amp, freq, time));
}
void __wrap__Z23EfctBasicCameraSetAngleff(float p, float t) { record(line("angle", p, t)); }
void __wrap__Z25EfctBasicCameraMoveLookAtP6zuFVecf(zuFVec* p, float t) { record("lookat " + str(p) + " " + str(t)); }
void __wrap__Z37EfctBasicCameraTransitionSystemLookAtf(float t) { record(line("system lookat", t)); }
int __wrap__Z21EMCSlgCheckAnimMotionP10EfctHeaderii(EfctHeader*, int side, int id) {
    return record(line("anim", side, id));
}
int __wrap__Z21EMCCheckAnimBtlMotionP10EfctHeaderii(EfctHeader*, int side, int id) {
    return record(line("btlanim", side, id));
}
int __wrap__Z26EmcSlgCheckRideOnMotionEndP10EfctHeaderii(EfctHeader*, int side, int no) {
    return record(line("rideon end", side, no));
}
void __wrap__Z13EMCTargetFadeP10EfctHeaderiff(EfctHeader*, int no, float a, float t) {
    record(line("target fade", no, a, t));
}
void __wrap__Z13EMCSourceFadeP10EfctHeaderiff(EfctHeader*, int no, float a, float t) {
    record(line("source fade", no, a, t));
}
void __wrap__Z20EMCSetSlgCharaMotionP10EfctHeaderiiiiiii(EfctHeader*, int role, int no, int id, int blend, int ride,
                                                         int neutral, int loop) {
    record(line("motion", role, no, id, blend, ride, neutral, loop));
}
void __wrap__Z29EmcSlgCharaAttacRideOnBoneRotP10EfctHeaderiii(EfctHeader*, int side, int no, int mode) {
    record(line("ride on bone", side, no, mode));
}
void __wrap__Z26EfctSlgCameraSetCameraModeif(int mode, float t) { record(line("slg camera mode", mode, t)); }
void __wrap__Z27EfctCharaEffectStartShiningP12SubCharacterif(SubCharacter* sc, int type, float t) {
    record("shining " + chara(sc) + line("", type, t));
}
void __wrap__Z25EfctCharaEffectStartBlur1P12SubCharacterif(SubCharacter* sc, int blend, float t) {
    record("blur1 " + chara(sc) + line("", blend, t));
}
void __wrap__Z25EfctCharaEffectStartBlur2P12SubCharacterif(SubCharacter* sc, int blend, float t) {
    record("blur2 " + chara(sc) + line("", blend, t));
}
void __wrap__Z25EfctCharaEffectStartWarp1P12SubCharacterPK6zuFVecf(SubCharacter* sc, const zuFVec* p, float t) {
    // Compares addresses, not coordinates: a copy of the position with equal values logs "
    // elsewhere".
    record("warp1 " + chara(sc) + (p == &sc->pos ? " at its pos" : " elsewhere") + line("", t));
}
// Asks the case without leaving a log line.
int __wrap__Z31GSettingGetSoundPlayerVoiceTypev() { return calls.answer ? calls.answer("voice type") : 0; }
// As the list does: the node kept in the header's field, a delete without
// one doing nothing.
void* __wrap__Z21EfctAfterSeaRenderAddP10EfctHeaderi(EfctHeader* h, int priority) {
    record(line("after sea add", priority));
    static int node[8];
    // The address serves only as a non-null node. The mask keeps the index within the eight ints,
    // so priorities 1 and 9 share one.
    h->afterSeaRender = &node[priority & 7];
    return h->afterSeaRender;
}
void __wrap__Z21EfctAfterSeaRenderDelP10EfctHeader(EfctHeader* h) {
    if (!h->afterSeaRender) return;
    h->afterSeaRender = nullptr;
    record("after sea del");
}
void __wrap__Z22EfctBasicSDCallFadeOutif(int no, float t) { record(line("sound fade", no, t)); }
}

extern "C" {
// The n-th damaged or healed character of a side, by the case's answer; none
// unless a case gives one.
int __wrap__Z21EMCGetReactionCharaIDP10EfctHeaderiii(EfctHeader*, int side, int reaction, int n) {
    // Not logged. An answer function set for other calls is asked here too and its result is
    // passed on as the id, so it has to return -1 itself for none.
    return calls.answer ? calls.answer(line("reaction", side, reaction, n)) : -1;
}
}
