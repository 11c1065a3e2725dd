/*
 * Answers the calls the event modules make into flags, items, pad, sound, battle and world map
 * from the one global `fakes`, and records what some of them asked. Each function has the linker's
 * wrap name, `__wrap_` plus the mangled symbol, so a wrapped call lands here. Because of extern
 * "C" the compiler can't check a signature against its mangled name; the two must be kept in step
 * by hand. Tests set fields before a step and read the records after it, and EventLayersInit
 * replaces the whole object, so values set before SetUp are lost.
 */
#include "event_fixture.h"

#include <algorithm>

#include "zu/zu_vector.h"

EventFakes fakes;

extern "C" {
// Only the low 8 bits are returned, while an increment works on the full int: 255 plus 1 is stored
// as 256 and reads back as 0.
u8 __wrap__Z13gFlagGetValuej(u32 id) { return static_cast<u8>(fakes.flags[id]); }
void __wrap__Z13gFlagSetValuejh(u32 id, u8 v) { fakes.flags[id] = v; }
void __wrap__Z15gGameModeChangei(int mode) {
    fakes.mode_changes.push_back(mode);
    // The first request stays pending: modes 3 then 5 record both but leave 3.
    if (fakes.pending_mode < 1) fakes.pending_mode = mode;
}
int __wrap__Z17gGameIsModeChangev() { return fakes.pending_mode; }
int __wrap__Z23gGameModeGetCurrentModev() { return fakes.current_mode; }
int __wrap__Z18gOptionGetLanguagev() { return fakes.language; }
int __wrap__Z18SlgItem_GetItemNumi(int id) { return fakes.item_num[id]; }
SLG_ITEM_DATA* __wrap__Z22SlgItem_GetItemPointeri(int id) {
    auto it = fakes.items.find(id);
    // Map nodes don't move, so the pointer survives later insertions, but not a reset of `fakes`.
    return it == fakes.items.end() ? nullptr : &it->second;
}
int __wrap__Z22SlgGameWork_GetStageIDv() { return fakes.stage_id; }
int __wrap__Z16SlgMain_IsActivev() { return fakes.battle_active; }
int __wrap__Z9gPadPushFii(int pad, int func) { return pad == 0 && func == 0 ? fakes.decide : 0; }
void __wrap__Z12gSoundSECalli(int se) { fakes.se.push_back(se); }
float __wrap__Z6gGetDTv() { return fakes.dt; }
int __wrap__Z9gTaskAdd1iiPFiPvES_(int, int, int (*f)(void*), void* data) {
    // Nothing runs here; a test that wants the effects must call the stored functions itself.
    fakes.tasks.emplace_back(f, data);
    return 0;
}
int __wrap__Z21gMessageSetDarAddressii(int type, int no) {
    if (type == 2) fakes.message_binds.push_back(no);
    return 0;
}
void __wrap__Z13SlgEvent_Initi(int id) { fakes.middle_inits.push_back(id); }
// Counts down as it answers: 2 gives 1, 1, then 0 from there on.
int __wrap__Z13SlgEvent_Execv() { return fakes.middle_frames-- > 0; }
}

extern "C" void __wrap__Z13gFlagIncValueji(u32 id, int v) { fakes.flags[id] += v; }
extern "C" int __wrap__Z20SlgWmap_GetStartTypev() { return fakes.wmap_start_type; }
extern "C" void __wrap__Z16gSoundStreamPlayii(int ch, int str) { fakes.streams.emplace_back(ch, str); }

extern "C" {
int __wrap__Z22SlgData_CheckCharaFlagii(int id, int flag) { return fakes.chara_flags[id] & flag; }
void __wrap__Z20SlgData_SetCharaFlagiii(int id, int flag, int value) {
    if (value)
        fakes.chara_flags[id] |= flag;
    else
        fakes.chara_flags[id] &= ~flag;
}
int __wrap__Z20SlgGameWork_AddPotchi(int v) {
    // Returns the new total, not the amount applied: 300 less 500 gives 0.
    fakes.potch = std::clamp(fakes.potch + v, 0, 99999999);
    return fakes.potch;
}
short __wrap__Z18SlgWmap_GetPlaceIDv() { return static_cast<short>(fakes.place); }
int __wrap__Z19SlgWmap_GetShopModev() { return fakes.shop_mode; }
int __wrap__Z19SlgWmap_GetCIPLevelv() { return fakes.cip_level; }
int __wrap__Z31SlgMcGetVellCharaFellowshipFlagi(int id) { return fakes.vell_fellow[id]; }
int __wrap__Z26SlgMcGetVellCharaDeadStatei(int id) { return fakes.vell_dead[id]; }
int __wrap__Z31gMessageSubtitleGetSelectResulti(int) { return fakes.select_result; }
int __wrap__Z18gEventSubtitleInitii(int n, int) {
    fakes.subtitle_inits.push_back(n);
    return 1;
}
int __wrap__Z19SlgItem_AddItemSackii(int id, int n) {
    fakes.sack.emplace_back(id, n);
    return 0;
}
int __wrap__Z19SlgItem_SubItemSackii(int id, int n) {
    fakes.sack.emplace_back(id, -n);
    return 0;
}
}

extern "C" int __wrap__Z19SlgGame_CheckDirectiiii(int type, int p0, int p1, int p2) {
    fakes.direct_checks.push_back({type, p0, p1, p2});
    return fakes.check_direct;
}

// The dialog boxes draw nothing here (no display or 2D pool): the tests step
// the queues.
extern "C" void __wrap__Z19MenuWindowDispFrameiisssssPK6zuCVec(int, int, short, short, short, short, short,
                                                               const zuCVec*) {}
extern "C" int __wrap__Z19MFontPrintCodeStartv() { return 0; }
extern "C" int __wrap__Z17MFontPrintCodeEndv() { return 0; }
extern "C" void __wrap__Z21MenuWindowDispMessageisscPK6zuCVecPKcz(int, short, short, char, const zuCVec*, const char*, ...) {}
extern "C" void __wrap__Z23MenuWindowDispMessageIDissccPK6zuCVeciii(int, short, short, char, char, const zuCVec*, int, int,
                                                                    int) {}
