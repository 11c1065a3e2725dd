/*
 * Replaces the game's battle, data, texture, subtitle and pad calls at link time, so that menu
 * code runs unchanged on state a test has chosen. A call to a wrapped symbol lands in its __wrap_
 * function, while the __real_ name reaches the game's own function. Nearly all answers come from
 * the one global fakes, which tests fill before stepping a menu and read afterwards for the
 * recorded calls. Some wrappers always answer from it, some pass through unless data_fake or
 * skill_fake is set, and level and slot count pass through for characters without an entry.
 */
#include "tests/src/game/slg/menu/party_fakes.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_data.h"
#include "tests/src/game/menu/menu_input.h"
#include "tests/support/wrap_real.h"
#include "zu/zu_types.h"

// Shared by all tests in the program. PartyMenuTest assigns a fresh value in both SetUp and
// TearDown, so nothing set here outlives a test.
PartyFakes fakes;

namespace {
// Gives 0 for an unknown key, a negative index or one past the end. A test may therefore list
// fewer entries than there are slots: with {5}, index 0 gives 5 and index 1 gives 0.
int At(const std::map<int, std::vector<int>>& m, int key, int i) {
    const auto it = m.find(key);
    return it != m.end() && i >= 0 && i < static_cast<int>(it->second.size()) ? it->second[i] : 0;
}
// Looks up without operator[], so that a query never adds an entry. The fallback's type comes from
// the map alone, which lets callers pass {} for an empty Magic.
template <class M, class K>
auto Find(const M& m, const K& k, typename M::mapped_type fallback) {
    const auto it = m.find(k);
    return it == m.end() ? fallback : it->second;
}
}  // namespace

// The names are the mangled C++ ones behind the linker's prefix: __real_ plus _Z34... gives
// __real__Z34.... extern "C" keeps them from being mangled again, and the trailing letters encode
// the parameter types, so a changed game signature needs a new name here.
extern "C" int __real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int);
extern "C" int __wrap__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int chara_id) { return Find(fakes.unit_of, chara_id, -1); }
extern "C" int __real__Z19SlgUnit_GetUnitTypei(int);
extern "C" int __wrap__Z19SlgUnit_GetUnitTypei(int unit) { return Find(fakes.unit_type, unit, 0); }
extern "C" int __real__Z23SlgRune_CheckUsableRuneii(int, int);
// The unit is ignored: a sphere in the set is usable for all units.
extern "C" int __wrap__Z23SlgRune_CheckUsableRuneii(int, int sphere) { return fakes.usable_runes.count(sphere) ? 1 : 0; }
extern "C" int __real__Z18SlgUnit_GetMagicIDiii(int, int, int);
// This and the next two calls read one record by sphere and level, whatever the unit, so id, count
// and maximum agree. A pair without a record gives 0 for all three.
extern "C" int __wrap__Z18SlgUnit_GetMagicIDiii(int, int sphere, int level) {
    return Find(fakes.magics, std::pair{sphere, level}, {}).id;
}
extern "C" int __real__Z24SlgUnit_GetMagicCountMaxiii(int, int, int);
extern "C" int __wrap__Z24SlgUnit_GetMagicCountMaxiii(int, int sphere, int level) {
    return Find(fakes.magics, std::pair{sphere, level}, {}).max;
}
extern "C" int __real__Z21SlgUnit_GetMagicCountiii(int, int, int);
extern "C" int __wrap__Z21SlgUnit_GetMagicCountiii(int, int sphere, int level) {
    return Find(fakes.magics, std::pair{sphere, level}, {}).count;
}
extern "C" int __real__Z22SlgData_GetEquipSphereii(int, int);
extern "C" int __wrap__Z22SlgData_GetEquipSphereii(int chara, int slot) { return Find(fakes.spheres, std::pair{chara, slot}, 0); }
extern "C" int __real__Z29SlgData_CheckEquipSphereParamii(int, int);
// The set lists the exceptions, so a character has a slot unless a test says otherwise.
extern "C" int __wrap__Z29SlgData_CheckEquipSphereParamii(int chara, int slot) {
    return fakes.no_slot.count({chara, slot}) ? 0 : 1;
}
extern "C" int __real__Z24SlgData_CheckEquipSphereiii(int, int, int);
extern "C" int __wrap__Z24SlgData_CheckEquipSphereiii(int chara, int slot, int sphere) {
    // Checked first because a fixed slot refuses everything, even sphere 0, which empties it. In
    // other slots 0 is accepted without looking at the refused set.
    if (fakes.fixed_slot.count({chara, slot})) return 0;
    return sphere != 0 && fakes.refused_spheres.count(sphere) ? 0 : 1;
}
extern "C" int __real__Z20gMessageSubtitleInitiiii(int, int, int, int);
// Logs the name and message, and marks the window open. It leaves subtitle_status alone, so a test
// has to set that itself to make the line last.
extern "C" int __wrap__Z20gMessageSubtitleInitiiii(int, int name_id, int msg_id, int) {
    fakes.subtitles.push_back({name_id, msg_id});
    fakes.subtitle_open = true;
    return 1;
}
extern "C" int __real__Z25gMessageSubtitleGetStatusi(int);
extern "C" int __wrap__Z25gMessageSubtitleGetStatusi(int) { return fakes.subtitle_status; }
extern "C" int __real__Z20gMessageSubtitleDrawi(int);
// Returns the same value as the status call, so a caller sees one consistent state whichever of
// the two it asks.
extern "C" int __wrap__Z20gMessageSubtitleDrawi(int) { return fakes.subtitle_status; }
extern "C" int __real__Z27gMessageSubtitlePageControlv();
extern "C" int __wrap__Z27gMessageSubtitlePageControlv() { return 0; }
extern "C" void __real__Z20gMessageSubtitleQuiti(int);
// Closing keeps the logged subtitles, which can still be checked afterwards.
extern "C" void __wrap__Z20gMessageSubtitleQuiti(int) { fakes.subtitle_open = false; }

extern "C" int __real__Z25SlgUnite_GetUniteAttackIDii(int, int);
extern "C" int __wrap__Z25SlgUnite_GetUniteAttackIDii(int unit, int no) { return At(fakes.unit_unites, unit, no); }
extern "C" int __real__Z34SlgUnite_GetUniteAttackIDByCharaIDii(int, int);
extern "C" int __wrap__Z34SlgUnite_GetUniteAttackIDByCharaIDii(int chara, int no) { return At(fakes.chara_unites, chara, no); }
extern "C" int __real__Z23SlgUnite_CheckLearnFlagi(int);
extern "C" int __wrap__Z23SlgUnite_CheckLearnFlagi(int unite) { return fakes.learned.count(unite) ? 1 : 0; }
extern "C" int __real__Z23SlgUnite_CheckMemberAlli(int);
extern "C" int __wrap__Z23SlgUnite_CheckMemberAlli(int unite) { return fakes.members_all.count(unite) ? 1 : 0; }
extern "C" int __real__Z31SlgUnite_CheckUsableUniteAttackii(int, int);
// Keyed by unit and slot number, unlike the learned and member checks above, which take the unite
// attack's id.
extern "C" int __wrap__Z31SlgUnite_CheckUsableUniteAttackii(int unit, int no) { return fakes.usable_unites.count({unit, no}) ? 1 : 0; }
extern "C" int __real__Z25SlgUnite_GetJoinCharaNumsi(int);
// Counts the same list that the member lookup below indexes, so a loop up to this count stays
// within it.
extern "C" int __wrap__Z25SlgUnite_GetJoinCharaNumsi(int unite) {
    const auto it = fakes.unite_members.find(unite);
    return it == fakes.unite_members.end() ? 0 : static_cast<int>(it->second.size());
}
extern "C" int __real__Z23SlgUnite_GetJoinCharaIDii(int, int);
extern "C" int __wrap__Z23SlgUnite_GetJoinCharaIDii(int unite, int no) { return At(fakes.unite_members, unite, no); }
extern "C" int __real__Z18SlgRide_GetCharaIDi(int);
extern "C" int __wrap__Z18SlgRide_GetCharaIDi(int type) { return Find(fakes.ride_chara, type, 0); }
extern "C" int __real__Z18SlgUnit_GetCharaIDii(int, int);
extern "C" int __wrap__Z18SlgUnit_GetCharaIDii(int unit, int slot) { return Find(fakes.unit_chara, std::pair{unit, slot}, 0); }
extern "C" int __real__Z30SlgRide_CheckAbleRideOnCharaIDii(int, int);
extern "C" int __wrap__Z30SlgRide_CheckAbleRideOnCharaIDii(int unit, int chara) { return fakes.ride_able.count({unit, chara}) ? 1 : 0; }
// The mount slot follows the ride calls, the pair ending as the last start asked.
extern "C" void __real__Z17SlgUnit_RideStartiii(int, int, int);
extern "C" void __wrap__Z17SlgUnit_RideStartiii(int unit, int chara, int onoff) {
    // The sign tells on from off: putting 77 on and taking it off logs 77, -77.
    fakes.rides.push_back(onoff ? chara : -chara);
    // Slot 1 holds the mount. Taking off erases it whatever character is passed, and a later
    // lookup then gives 0.
    if (onoff) fakes.unit_chara[{unit, 1}] = chara;
    else fakes.unit_chara.erase({unit, 1});
}
extern "C" void __real__Z15SlgUnit_RideEndii(int, int);
// Does nothing, since the start call has already changed the slot.
extern "C" void __wrap__Z15SlgUnit_RideEndii(int, int) {}
extern "C" int __real__Z11gDataLoadAtiijPv(int, int, u_int, void*);
// When faked, nothing is written to the address; the file number is logged and the load reported
// as started.
extern "C" int __wrap__Z11gDataLoadAtiijPv(int kind, int pri, u_int file, void* address) {
    if (!fakes.data_fake) return __real__Z11gDataLoadAtiijPv(kind, pri, file, address);
    fakes.loads.push_back(static_cast<int>(file));
    // Sets the countdown and does not add to it, so several loads started together still end after
    // two polls.
    fakes.loading_frames = 2;
    return 1;
}
extern "C" int __real__Z9gDataLoadiij(int, int, u_int);
extern "C" int __wrap__Z9gDataLoadiij(int kind, int pri, u_int file) {
    if (!fakes.data_fake) return __real__Z9gDataLoadiij(kind, pri, file);
    fakes.loads.push_back(static_cast<int>(file));
    fakes.loading_frames = 2;
    return 1;
}
TEST_WRAP_REAL(__real__Z9gDataLoadiij);
extern "C" int __real__Z14gDataIsLoadingv();
extern "C" int __wrap__Z14gDataIsLoadingv() {
    if (!fakes.data_fake) return __real__Z14gDataIsLoadingv();
    // Each poll uses up one frame: from 2 the answers are 2, 1, then 0 from there on. Code that
    // polls twice in a frame sees the load end sooner.
    return fakes.loading_frames > 0 ? fakes.loading_frames-- : 0;
}
extern "C" int __real__Z8DataSizei(int);
extern "C" int __wrap__Z8DataSizei(int id) {
    if (!fakes.data_fake) return __real__Z8DataSizei(id);
    // Ids 268 to 301 get sizes 64 to 97, one apart, so that a mixed-up id shows in the size: 270
    // gives 66. Others have size 0.
    return id >= 268 && id <= 301 ? 64 + (id - 268) : 0;
}
extern "C" int __real__Z9gDataFreej(u_int);
extern "C" int __wrap__Z9gDataFreej(u_int file) {
    if (!fakes.data_fake) return __real__Z9gDataFreej(file);
    fakes.frees.push_back(static_cast<int>(file));
    return 1;
}
extern "C" int __real__Z6TexAddPv(void*);
extern "C" int __wrap__Z6TexAddPv(void* data) {
    if (!fakes.data_fake) return __real__Z6TexAddPv(data);
    fakes.tex_added.push_back(data);
    // Zero means success here, unlike the 1 returned by the load fakes.
    return 0;   // registered
}
extern "C" int __real__Z6TexDelPv(void*);
extern "C" int __wrap__Z6TexDelPv(void* data) {
    if (!fakes.data_fake) return __real__Z6TexDelPv(data);
    fakes.tex_deleted.push_back(data);
    return 1;
}

extern "C" SlgFukidashiInfo* __real__Z24SlgFukidashiData_GetInfoiiii(int, int, int, int);
extern "C" SlgFukidashiInfo* __wrap__Z24SlgFukidashiData_GetInfoiiii(int type, int chara, int, int) {
    // Static so that the returned pointer stays valid after the call. The next successful call
    // overwrites it, so a caller must not keep an earlier result.
    static SlgFukidashiInfo info;
    const auto it = fakes.refusal_line.find(chara);
    // Only type 19 with an entry for the character gets a line; all else gets null.
    if (type != 19 || it == fakes.refusal_line.end()) return nullptr;
    info = {0, static_cast<short>(it->second)};
    return &info;
}

extern "C" int __real__Z16SlgData_GetLeveli(int);
extern "C" int __wrap__Z16SlgData_GetLeveli(int chara) {
    // Tests for the entry before using operator[], which would otherwise add a 0 and hide the real
    // record from then on.
    return fakes.level.count(chara) ? fakes.level[chara] : __real__Z16SlgData_GetLeveli(chara);
}
extern "C" int __real__Z25SlgData_GetEquipSkillNumsi(int);
extern "C" int __wrap__Z25SlgData_GetEquipSkillNumsi(int chara) {
    return fakes.skill_slots.count(chara) ? fakes.skill_slots[chara] : __real__Z25SlgData_GetEquipSkillNumsi(chara);
}
extern "C" int __real__Z24SlgData_GetSkillGrowTypeii(int, int);
extern "C" int __wrap__Z24SlgData_GetSkillGrowTypeii(int chara, int skill) {
    if (!fakes.skill_fake) return __real__Z24SlgData_GetSkillGrowTypeii(chara, skill);
    // The character is ignored: a listed skill is open to all of them with grow type 1.
    return fakes.skills.count(skill) ? 1 : 0;
}
extern "C" int __real__Z17SlgSkill_GetPointiii(int, int, int);
extern "C" int __wrap__Z17SlgSkill_GetPointiii(int chara, int skill, int level) {
    if (!fakes.skill_fake) return __real__Z17SlgSkill_GetPointiii(chara, skill, level);
    return Find(fakes.skill_cost, std::pair{skill, level}, 0);
}
extern "C" int __real__Z23SlgData_CheckEquipSkilliii(int, int, int);
extern "C" int __wrap__Z23SlgData_CheckEquipSkilliii(int chara, int skill, int pos) {
    if (!fakes.skill_fake) return __real__Z23SlgData_CheckEquipSkilliii(chara, skill, pos);
    // The slot count is asked by its normal name and so goes through the wrapper above, where a
    // test's skill_slots applies. With three slots, positions 0 to 2 are accepted unless the skill
    // is refused.
    return fakes.skill_refused.count(skill) || pos < 0 || pos >= SlgData_GetEquipSkillNums(chara) ? 0 : 1;
}

extern "C" u16 __real__Z9gPadPressi(int);
// The held keys come from the test input only while that is on.
extern "C" u16 __wrap__Z9gPadPressi(int pad) { return menu_input.on ? menu_input.press : __real__Z9gPadPressi(pad); }
extern "C" int __real__Z25gPadActPresetSawToothWaveiiiiififi(int, int, int, int, int, float, int, float, int);
// Has no pass-through, so no test reaches the real vibration; starts are merely counted.
extern "C" int __wrap__Z25gPadActPresetSawToothWaveiiiiififi(int, int, int, int, int, float, int, float, int) {
    fakes.saw_tooth++;
    return 1;
}

// Every __real_ name declared above appears once with this macro, gDataLoad's right beside its
// wrapper. A new wrapper should follow the same pattern.
TEST_WRAP_REAL(__real__Z9gPadPressi);
TEST_WRAP_REAL(__real__Z25gPadActPresetSawToothWaveiiiiififi);
TEST_WRAP_REAL(__real__Z24SlgFukidashiData_GetInfoiiii);
TEST_WRAP_REAL(__real__Z25SlgUnite_GetUniteAttackIDii);
TEST_WRAP_REAL(__real__Z34SlgUnite_GetUniteAttackIDByCharaIDii);
TEST_WRAP_REAL(__real__Z23SlgUnite_CheckLearnFlagi);
TEST_WRAP_REAL(__real__Z23SlgUnite_CheckMemberAlli);
TEST_WRAP_REAL(__real__Z31SlgUnite_CheckUsableUniteAttackii);
TEST_WRAP_REAL(__real__Z25SlgUnite_GetJoinCharaNumsi);
TEST_WRAP_REAL(__real__Z23SlgUnite_GetJoinCharaIDii);
TEST_WRAP_REAL(__real__Z18SlgRide_GetCharaIDi);
TEST_WRAP_REAL(__real__Z18SlgUnit_GetCharaIDii);
TEST_WRAP_REAL(__real__Z30SlgRide_CheckAbleRideOnCharaIDii);
TEST_WRAP_REAL(__real__Z17SlgUnit_RideStartiii);
TEST_WRAP_REAL(__real__Z15SlgUnit_RideEndii);
TEST_WRAP_REAL(__real__Z11gDataLoadAtiijPv);
TEST_WRAP_REAL(__real__Z14gDataIsLoadingv);
TEST_WRAP_REAL(__real__Z8DataSizei);
TEST_WRAP_REAL(__real__Z9gDataFreej);
TEST_WRAP_REAL(__real__Z6TexAddPv);
TEST_WRAP_REAL(__real__Z6TexDelPv);
TEST_WRAP_REAL(__real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli);
TEST_WRAP_REAL(__real__Z19SlgUnit_GetUnitTypei);
TEST_WRAP_REAL(__real__Z23SlgRune_CheckUsableRuneii);
TEST_WRAP_REAL(__real__Z18SlgUnit_GetMagicIDiii);
TEST_WRAP_REAL(__real__Z24SlgUnit_GetMagicCountMaxiii);
TEST_WRAP_REAL(__real__Z21SlgUnit_GetMagicCountiii);
TEST_WRAP_REAL(__real__Z22SlgData_GetEquipSphereii);
TEST_WRAP_REAL(__real__Z29SlgData_CheckEquipSphereParamii);
TEST_WRAP_REAL(__real__Z24SlgData_CheckEquipSphereiii);
TEST_WRAP_REAL(__real__Z20gMessageSubtitleInitiiii);
TEST_WRAP_REAL(__real__Z25gMessageSubtitleGetStatusi);
TEST_WRAP_REAL(__real__Z20gMessageSubtitleDrawi);
TEST_WRAP_REAL(__real__Z27gMessageSubtitlePageControlv);
TEST_WRAP_REAL(__real__Z20gMessageSubtitleQuiti);
TEST_WRAP_REAL(__real__Z16SlgData_GetLeveli);
TEST_WRAP_REAL(__real__Z25SlgData_GetEquipSkillNumsi);
TEST_WRAP_REAL(__real__Z24SlgData_GetSkillGrowTypeii);
TEST_WRAP_REAL(__real__Z17SlgSkill_GetPointiii);
TEST_WRAP_REAL(__real__Z23SlgData_CheckEquipSkilliii);
