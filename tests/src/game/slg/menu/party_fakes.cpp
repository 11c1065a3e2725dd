#include "tests/src/game/slg/menu/party_fakes.h"

#include "tests/support/wrap_real.h"

PartyFakes fakes;

namespace {
template <class M, class K>
auto Find(const M& m, const K& k, typename M::mapped_type fallback) {
    const auto it = m.find(k);
    return it == m.end() ? fallback : it->second;
}
}  // namespace

extern "C" int __real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int);
extern "C" int __wrap__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int chara_id) { return Find(fakes.unit_of, chara_id, -1); }
extern "C" int __real__Z19SlgUnit_GetUnitTypei(int);
extern "C" int __wrap__Z19SlgUnit_GetUnitTypei(int unit) { return Find(fakes.unit_type, unit, 0); }
extern "C" int __real__Z23SlgRune_CheckUsableRuneii(int, int);
extern "C" int __wrap__Z23SlgRune_CheckUsableRuneii(int, int sphere) { return fakes.usable_runes.count(sphere) ? 1 : 0; }
extern "C" int __real__Z18SlgUnit_GetMagicIDiii(int, int, int);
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
extern "C" int __wrap__Z29SlgData_CheckEquipSphereParamii(int chara, int slot) {
    return fakes.no_slot.count({chara, slot}) ? 0 : 1;
}
extern "C" int __real__Z24SlgData_CheckEquipSphereiii(int, int, int);
extern "C" int __wrap__Z24SlgData_CheckEquipSphereiii(int chara, int slot, int sphere) {
    if (fakes.fixed_slot.count({chara, slot})) return 0;
    return sphere != 0 && fakes.refused_spheres.count(sphere) ? 0 : 1;
}
extern "C" int __real__Z20gMessageSubtitleInitiiii(int, int, int, int);
extern "C" int __wrap__Z20gMessageSubtitleInitiiii(int, int name_id, int msg_id, int) {
    fakes.subtitles.push_back({name_id, msg_id});
    fakes.subtitle_open = true;
    return 1;
}
extern "C" int __real__Z25gMessageSubtitleGetStatusi(int);
extern "C" int __wrap__Z25gMessageSubtitleGetStatusi(int) { return fakes.subtitle_status; }
extern "C" int __real__Z20gMessageSubtitleDrawi(int);
extern "C" int __wrap__Z20gMessageSubtitleDrawi(int) { return fakes.subtitle_status; }
extern "C" int __real__Z27gMessageSubtitlePageControlv();
extern "C" int __wrap__Z27gMessageSubtitlePageControlv() { return 0; }
extern "C" void __real__Z20gMessageSubtitleQuiti(int);
extern "C" void __wrap__Z20gMessageSubtitleQuiti(int) { fakes.subtitle_open = false; }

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
