/*
 * Replaces chosen engine functions at link time: with the linker's wrap option, a call to a
 * wrapped symbol lands in its __wrap_ version, and __real_ reaches the engine's own code. The
 * wrappers answer from the shared flow object and record calls in it, so a test fills flow first,
 * runs the engine, then reads the counters and lists back. Because flow is global, its contents
 * last until Reset.
 */
#include "tests/src/game/slg/flow/flow_fakes.h"

#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_task.h"
#include "zu/zu_types.h"

FlowFakes flow;

namespace {
SLGUNIT_WORK* FakeUnitWork() {
    // Static storage starts zeroed and is shared by every listed unit, so a write made through one
    // unit shows up through the others and outlasts Reset.
    static u_char work[sizeof(SLGUNIT_WORK)];
    return reinterpret_cast<SLGUNIT_WORK*>(work);
}
}  // namespace

extern "C" {
int __real__Z9gPadPushFii(int pad, int func);
int __wrap__Z9gPadPushFii(int pad, int func) { return pad == 0 && func == 0 ? flow.decide : 0; }
void __wrap__Z15SlgMenu_EndLoopi(int) { flow.end_loop++; }

SLGUNIT_WORK* __real__Z19SlgUnit_GetUnitWorki(int);
SLGUNIT_WORK* __wrap__Z19SlgUnit_GetUnitWorki(int u) {
    if (!flow.units) return __real__Z19SlgUnit_GetUnitWorki(u);
    return flow.unit_type.count(u) ? FakeUnitWork() : nullptr;
}
int __real__Z19SlgUnit_GetUnitTypei(int);
int __wrap__Z19SlgUnit_GetUnitTypei(int u) {
    if (!flow.units) return __real__Z19SlgUnit_GetUnitTypei(u);
    // Looking up with count first keeps an unlisted unit from being inserted by operator[], which
    // would make it exist from then on.
    return flow.unit_type.count(u) ? flow.unit_type[u] : -1;
}
int __wrap__Z16SlgUnit_GetParamii(int u, int type) {
    if (type == 7) return flow.speed[u];
    if (type == 3) return flow.magic[u];
    return 0;
}
int __wrap__Z25SlgUnit_GetMagicChantTurnii(int, int magic) { return flow.chant.count(magic) ? flow.chant[magic] : 0; }
int __wrap__Z19SlgUnit_CheckStatusim(int u, u64 status) {
    // Matches only the exact value 0x20000; a mask combining it with other bits answers 0.
    return status == 0x20000 && flow.keep_chant.count(u) ? 1 : 0;
}
int __wrap__Z24SlgPTurn_CheckUnitActioni(int bits) { return flow.action_bits & bits; }
int __wrap__Z21SlgItem_GetItemNumMaxi(int item) { return flow.item_max.count(item) ? flow.item_max[item] : 99; }
void __wrap__Z19SlgItem_SetHideItemi(int) {}
SLGGRID_AREAINFO* __wrap__Z25SlgGrid_MakeUnitSetUpAreav() {
    flow.setup_area++;
    return nullptr;
}
int __wrap__Z17SlgMenu_SetupMainv() {
    flow.setup_menu++;
    return 1;
}
void __wrap__Z22SlgUnit_InitGridStatusi(int) {}

int __wrap__Z11gEventChecki(int run) {
    flow.event_calls++;
    return flow.event ? flow.event(run) : 0;
}
int __wrap__Z19SlgGame_CheckResultv() { return flow.result ? flow.result() : 0; }
int __wrap__Z22SlgTutorial_CheckStartv() { return flow.tutorial; }
// The stage opening and the result screen wait for the player: tested on
// their own, they end at once here.
int __wrap__Z23SlgStage_TitleStartMainv() { return 1; }
int __wrap__Z13SlgResultMainv() { return 1; }
SLGTASK* __wrap__Z18SlgSound_ChangeBGMiif(int type, int id, float) {
    flow.bgm.emplace_back(type, id);
    return nullptr;
}
void __real__Z24SlgChara_ReturnRetryDatav();
void __wrap__Z24SlgChara_ReturnRetryDatav() {
    flow.retry_restores++;
    // The engine's restore still runs after the count, so tests can check the restored data too.
    __real__Z24SlgChara_ReturnRetryDatav();
}
void __real__Z25SlgChara_ReturnBackupDatav();
void __wrap__Z25SlgChara_ReturnBackupDatav() {
    flow.backup_restores++;
    __real__Z25SlgChara_ReturnBackupDatav();
}
// A unit's turn is over at once: the turn is booked as the unit waited.
int __wrap__Z13SlgPTurn_Execi(int unit) {
    flow.turns.push_back(unit);
    // The hook runs after the unit is recorded but before its turn is booked as ended, so it
    // already sees its own turn in flow.turns.
    if (flow.on_turn) flow.on_turn(unit);
    SlgTurn_SetCurrentTurnEnd(unit, -1);
    return 1;
}
// The stage's units join the queue as the battle sets its units up.
void __real__Z13SlgUnit_SetUpv();
void __wrap__Z13SlgUnit_SetUpv() {
    __real__Z13SlgUnit_SetUpv();
    // Added only after the real set-up has run, in ascending unit number because the map is
    // ordered.
    for (const auto& [unit, type] : flow.unit_type) SlgTurn_AddUnit(unit);
}
}
