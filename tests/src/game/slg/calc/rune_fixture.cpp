/*
 * Lets tests play rune casts and chants frame by frame against a small made-up world. Wrapped game
 * functions take their answers from the global rw and cw, and note there what the battle asked
 * for. A test fills both after SetUp, then Frames steps the task system, which runs the cast and
 * the scripted effect side by side. The effect is a single zeroed magic control: creating it
 * stores it in rw.efct, starting it adds the script task, and destroying it ends both. TearDown
 * shuts the modules down before it frees the memory they may still point to.
 */
#include "tests/src/game/slg/calc/rune_fixture.h"

#include <cstring>

#include "src/game/efct/slg/efct_mc_slg.h"
#include "src/game/slg/slg_chant.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_dt.h"
#include "zu/sys/zu_memory.h"

// Shared by the tests and the wrappers, which are plain functions and have no fixture object to
// ask. SetUp replaces it whole, so nothing carries over between tests.
RuneWorld rw;

namespace {
// Uses find rather than [], so asking about an unknown id adds no entry and yields the default
// magic.
const RuneMagic& RM(int id) {
    static const RuneMagic none;
    auto it = rw.magic.find(id);
    return it == rw.magic.end() ? none : it->second;
}
struct Load {
    int code = 0, frames_left = 0;
};
// Keeps counting across tests, unlike the map below, so a code from an earlier test is never given
// out again.
int load_sync = 0;
std::map<int, int> load_done_frame;   // sync code -> frame it ends
// Frames finished since SetUp. It goes up after the tasks have run, so they see the same number
// throughout one frame.
int frame_no = 0;

// Set while the script is still to run; RunScript clears it on its last frame so that the destroy
// wrapper does not kill a finished task.
SLGTASK* script_task = nullptr;
int script_frame = 0;
// Plays one script frame: callbacks first, then the release flag, then the end. Callbacks queued
// for the end frame therefore still see an active effect. Returning 1 finishes the task, 0 keeps
// it for the next frame. A callback must not destroy the effect, because mc is used after it.
int RunScript(void*) {
    EfctMagicControl* mc = rw.efct;
    if (!mc) return 1;
    auto range = rw.script.at.equal_range(script_frame);
    for (auto it = range.first; it != range.second; ++it) it->second(mc);
    if (script_frame == rw.script.release_frame) mc->header.core.flg |= SLG_RUNE_EFCT_FLG_RELEASE;
    if (script_frame == rw.script.end_frame) {
        mc->header.core.flg &= ~SLG_RUNE_EFCT_FLG_ACTIVE;
        script_task = nullptr;
        return 1;
    }
    script_frame++;
    return 0;
}
}  // namespace

void RuneTest::SetUp() {
    CalcTest::SetUp();
    rw = RuneWorld{};
    // Zeroed and owned by rw until TearDown. It has to come after the reset of rw, which would
    // drop the pointer.
    rw.sc = static_cast<SubCharacter*>(zuCalloc(SLGUNIT_MAX, sizeof(SubCharacter)));
    // Character n sits in slot 0 of unit n, so a test can name a unit's character as &rw.sc[n].
    for (int u = 0; u < SLGUNIT_MAX; u++) cw.works[u].chara[0].scp = &rw.sc[u];
    load_done_frame.clear();
    frame_no = 0;
    script_task = nullptr;
    gInitRefreshRate();
    gSetIPF(2);
    // About 0.0334 s a frame, so 60 frames make roughly two seconds.
    gSetDT(2.0f / 59.94f + 2e-7f);   // a game frame at two vertical blanks
    SlgTask_Init();
    SlgRune_Init();
    SlgChant_Init();
}

void RuneTest::TearDown() {
    SlgTask_Quit();
    SlgRune_Quit();
    SlgChant_Quit();
    // Left over only if the cast did not destroy its effect; the destroy wrapper nulls the
    // pointer. Freeing it here does not count in rw.destroyed.
    if (rw.efct) zuFree(rw.efct);
    rw.efct = nullptr;
    zuFree(rw.sc);
    rw.sc = nullptr;
    CalcTest::TearDown();
}

// Unit 0 with MAG 50 on cell (0, 0). Average mode fixes the spread, so tests can expect exact
// values.
void RuneTest::AddCaster() {
    CalcAddUnit(0, 0, 0).uparam[3] = 50;
    cw.works[0].gpos = {0, 0};
    SlgRand_SetAverageMode(1);
}

// Fills two tables under one id: cw.magic for the calculation and rw.magic for selection and area.
// The first is replaced whole, while the second keeps its other fields. Only the first effect
// entry is set, with kind 4, which applies to any unit.
void RuneTest::AddMagic(int id, int type, int kind, int power, int select, std::vector<SLGGRID_POS> cells) {
    CalcMagic m;
    m.type = type;
    m.stat[0][0] = 4;
    m.stat[0][1] = kind;
    m.param[0] = power;
    cw.magic[id] = m;
    rw.magic[id].select = select;
    rw.magic[id].cells = std::move(cells);
}

void RuneTest::Frames(int frames) {
    for (int i = 0; i < frames; i++) {
        SlgTask_Exec();
        frame_no++;
    }
}

// Checks before each frame, so the result is the number of frames played, 0 if nothing was
// running. A cast that finishes in the very last frame allowed still gives -1: with a cap of 600
// the largest count is 599.
int RuneTest::RunRune(int cap) {
    for (int n = 0; n < cap; n++) {
        if (!SlgRune_IsTaskRunning()) return n;
        Frames(1);
    }
    return -1;
}

extern "C" {
// The linker's wrap option sends calls for a symbol to __wrap_ plus its mangled name. C linkage
// keeps these names as written, so the linker does not check the parameters: a changed signature
// needs its name and its parameter list changed by hand.
int __wrap__Z22gSlgMagicGetSelectTypei(int id) { return RM(id).select; }
int __wrap__Z18gSlgMagicIsThroughi(int id) { return RM(id).through; }
// The magic's id doubles as its area id, which is how the area look-ups below find the cells given
// to AddMagic.
int __wrap__Z20SlgUnit_GetMagicAreaiii(int, int magic, int) { return magic; }
int __wrap__Z31gSlgMagicGetAttributeChangeTurni(int id) { return RM(id).atr_turns; }
int __wrap__Z27gSlgMagicGetAttributeChangei(int id) { return RM(id).atr_change; }
SLGGRID_POS* __wrap__Z35SlgGrid_GetReverseAreaDataInfoCheckiPiiiiPK11SLGGRID_POS(int area, int* n, int, int, int,
                                                                                  const SLGGRID_POS*) {
    const auto& cells = RM(area).cells;
    *n = static_cast<int>(cells.size());
    if (cells.empty()) return nullptr;
    // A fresh copy, because the caller hands it back to the destroy wrapper below, which frees it.
    // The cells come out as the test gave them, whatever the position and direction.
    auto* out = static_cast<SLGGRID_POS*>(zuMalloc(cells.size() * sizeof(SLGGRID_POS)));
    std::memcpy(out, cells.data(), cells.size() * sizeof(SLGGRID_POS));
    return out;
}
void __wrap__Z29SlgGrid_DestroyRotateAreaDataP11SLGGRID_POS(SLGGRID_POS* p) { zuFree(p); }
const SLGGRID_POS* __wrap__Z29SlgGrid_GetAreaDataTopAddressiPi(int area, int* n) {
    *n = static_cast<int>(RM(area).cells.size());
    // Points into the test's own vector: the caller must not free it, and it holds only until the
    // cells are changed.
    return *n ? RM(area).cells.data() : nullptr;
}
// Counts just the cells listed in cw.cell_attr. Attribute changes are recorded elsewhere and do
// not alter this count.
int __wrap__Z28SlgGrid_GetGridAttributeNumsi(int atr) {
    int n = 0;
    for (auto& [cell, a] : cw.cell_attr) n += a == atr;
    return n;
}
int __wrap__Z16SlgGrid_GetNumsVv() { return rw.nums_v; }
int __wrap__Z16SlgGrid_GetNumsHv() { return rw.nums_h; }
int __wrap__Z23SlgGrid_CheckCursorMovePK11SLGGRID_POS(const SLGGRID_POS* p) {
    return p->v >= 0 && p->h >= 0 && p->v < rw.nums_v && p->h < rw.nums_h;
}
int __wrap__Z16SlgGrid_CheckUsePK11SLGGRID_POS(const SLGGRID_POS* p) {
    return __wrap__Z23SlgGrid_CheckCursorMovePK11SLGGRID_POS(p);
}
int __wrap__Z19SlgGrid_GetGridKindPK11SLGGRID_POS(const SLGGRID_POS*) { return 0; }
int __wrap__Z26SlgUnit_GetMoveCostOneGridiPK11SLGGRID_POSiii(int, const SLGGRID_POS*, int, int, int) { return 1; }
int __wrap__Z19SlgUnit_GetUnitSizei(int) { return 0; }
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* d, const SLGGRID_POS* p) {
    *d = zuFVec{static_cast<float>(p->h), 0.0f, static_cast<float>(p->v), 1.0f};
}
int __wrap__Z27SlgGrid_ChangeGridAttributePK11SLGGRID_POSii(const SLGGRID_POS* p, int type, int) {
    rw.atr_changes.push_back({*p, type});
    return 1;
}
// Really changes the unit, so tests can read the outcome from cw. The mask may hold several bits
// at once.
void __wrap__Z17SlgUnit_SetStatusimi(int u, u64 st, int onoff) {
    if (onoff) cw.unit[u].status |= st;
    else cw.unit[u].status &= ~st;
}
void __wrap__Z22SlgUnit_SetStatusParamima(int u, u64 st, s8 p) { cw.unit[u].status_param[st] = p; }
void __wrap__Z20SlgUnit_ChangeMotioniii(int u, int m, int) { rw.motions.push_back({u, m}); }
// No motion is ever reported as playing, not even one just noted in rw.motions.
int __wrap__Z16SlgUnit_IsMotionii(int, int) { return 0; }
void __wrap__Z26SlgUnit_ChangeDirForBattleii(int, int) {}
void __wrap__Z33SlgUnit_ChangeDirGridPosForBattleiPK11SLGGRID_POS(int, const SLGGRID_POS*) {}
// The unit's position is kept in two places, and both have to move together.
void __wrap__Z14SlgUnit_SetPosiPK11SLGGRID_POS(int u, const SLGGRID_POS* p) {
    cw.works[u].gpos = *p;
    cw.unit[u].pos = *p;
}
void __wrap__Z30SlgUnit_UpdateGridStatusByUniti(int) {}
void __wrap__Z29SlgUnit_SwitchRideOnPosAdjustii(int, int) {}
// Applies the value at once, whatever the wait, and without limits at 0 or the maximum. Type 1 is
// recorded only: three partials of 28 followed by a total of 84 cost 84 HP, not 168.
void __wrap__Z15SlgNumber_Startiiii(int u, int value, int type, int wait) {
    rw.numbers.push_back({u, value, type, wait});
    if (type == 0) cw.unit[u].hp -= value;
    if (type == 2) cw.unit[u].hp += value;
}
void __wrap__Z12gSoundSECalli(int no) { rw.se.push_back(no); }
void __wrap__Z18SlgSound_CallVoiceii(int u, int v) { rw.voices.push_back({u, v}); }
void __wrap__Z21SlgGameWork_SetStatusii(int st, int onoff) {
    if (onoff) rw.game_status.push_back({st, 0});
}
// Adds an entry of its own, so switching a status on and then giving it a parameter leaves two
// entries.
void __wrap__Z26SlgGameWork_SetStatusParamii(int st, int p) { rw.game_status.push_back({st, p}); }
int __wrap__Z23SlgGameWork_CheckStatusi(int) { return 0; }
int __wrap__Z22SlgFukidashi_SetSerifuiiii(int u, int, int, int) {
    rw.serifu.push_back(u);
    return 1;
}
int __wrap__Z17gSlgSphereGetInfoii(int sphere, int mask) { return rw.sphere_info[sphere] & mask; }
int __wrap__Z19SlgRide_GetRideTypei(int u) { return rw.ride_type[u]; }
// A unit without an entry has one use left, so tests need to set a count only when it matters.
int __wrap__Z21SlgUnit_GetMagicCountiii(int u, int, int) { return rw.magic_count.count(u) ? rw.magic_count[u] : 1; }
int __wrap__Z30SlgGrid_CheckAreaHitByAreaTypePK11SLGGRID_POSS1_ii(const SLGGRID_POS*, const SLGGRID_POS*, int, int) {
    return 1;
}
SLGGRID_AREAINFO* __wrap__Z41SlgGrid_MakeMagicEffectRotateArea_ForDispiiiPK11SLGGRID_POS(int, int magic, int dir,
                                                                                          const SLGGRID_POS*) {
    // Magic areas of the direction test: magic id * 10 + direction.
    const auto& cells = RM(magic * 10 + dir).cells;
    // Keys share rw.magic with ordinary ids: magic 7 in direction 2 reads entry 72. The cells must
    // fit the area's pos array, and the reset wrapper below frees the block.
    auto* a = static_cast<SLGGRID_AREAINFO*>(zuCalloc(1, sizeof(SLGGRID_AREAINFO)));
    a->pos_nums = static_cast<int>(cells.size());
    for (size_t i = 0; i < cells.size(); i++) a->pos[i] = cells[i];
    return a;
}
void __wrap__Z21SlgGrid_ResetAreaInfoP16SLGGRID_AREAINFO(SLGGRID_AREAINFO* a) { zuFree(a); }

// Effect data loads: each queued file is loaded `load_frames` frames later.
int __wrap__Z9gDataLoadiij(int, int, u_int) { return 1; }
int __wrap__Z16gDataLoadSyncSeti(int) {
    // With load_frames 3, a load queued in frame 5 ends at 8: it is busy in frames 5 to 7 and done
    // in 8. With 0 it is done at once.
    load_done_frame[++load_sync] = frame_no + rw.load_frames;
    return load_sync;
}
int __wrap__Z13gDataLoadSynci(int code) {
    auto it = load_done_frame.find(code);
    // 1 means still loading. An unknown code counts as done, so nobody waits for it.
    return it != load_done_frame.end() && frame_no < it->second ? 1 : 0;
}
int __wrap__Z9gDataFreej(u_int) { return 1; }

// The chants' emblems stay out of the way of the one scripted magic
// control: none is made.
int __wrap__Z25SlgMagicEnchantEfctCreatePP10EfctHeaderiPvi(EfctHeader** header, int, void*, int) {
    if (header) *header = nullptr;
    return 1;
}
EfctHeader* __wrap__Z24SlgMagicEnchantEfctClearP10EfctHeaderii(EfctHeader*, int, int) { return nullptr; }

// The scripted magic control.
EfctInitData* __wrap__Z34EfctLoadingDataHeaderAttachAllDatai(int) {
    // The address of rw serves as a non-null token; the create wrapper ignores it. Null makes the
    // cast run without effect data.
    return rw.has_efct ? reinterpret_cast<EfctInitData*>(&rw) : nullptr;
}
void __wrap__Z34EfctLoadingDataHeaderDetachAllDatai(int) {}
int __wrap__Z24EfctBasicCreateRecursivePP10EfctHeaderP12EfctInitData(EfctHeader** h, EfctInitData*) {
    // A whole battle-map magic: the set-up calls the battle makes write its fields.
    auto* mc = static_cast<EfctMagicControl*>(zuCalloc(1, sizeof(EfctMagicControlSlg)));
    mc->header.core.id = EFCT_TYPE_SLG_MAGIC;
    // Zeroed memory would leave 0 here; -1 marks the control as tied to no cast until the battle
    // writes its index.
    mc->slg_index = -1;
    // One pointer for one control, so a test can have a single effect alive at a time.
    rw.efct = mc;
    rw.created++;
    *h = &mc->header;
    return 1;
}
void __wrap__Z27EMCSlgAddGridAndTargetCharaP10EfctHeaderssP12SubCharacteri(EfctHeader*, short h, short v,
                                                                           SubCharacter*, int) {
    rw.efct_cells.push_back({h, v});
}
int __wrap__Z14EfctBasicStartP10EfctHeader(EfctHeader* h) {
    h->core.flg |= SLG_RUNE_EFCT_FLG_ACTIVE;
    // Script frames count from the effect's start, not from the cast's, so the chant before it
    // does not shift them.
    script_frame = 0;
    script_task = SlgTask_AddTaskMain(100, RunScript, nullptr, "script");
    return 1;
}
EfctHeader* __wrap__Z25EfctBasicDestroyRecursiveP10EfctHeaderii(EfctHeader* h, int, int) {
    // Any other header is left alone. The script task is killed before the control is freed, since
    // it works on that memory.
    if (h && rw.efct && h == &rw.efct->header) {
        if (script_task) SlgTask_KillTask(script_task);
        script_task = nullptr;
        zuFree(rw.efct);
        rw.efct = nullptr;
        rw.destroyed++;
    }
    return nullptr;
}
}

extern "C" void __wrap__Z18SlgUnit_SuikomiSetii(int source, int target) { rw.swallowed.push_back({source, target}); }

// The unit module's own look-ups read its real records: answer from the world.
extern "C" {
SLGUNIT_CHARAWORK* __wrap__Z20SlgUnit_GetCharaWorkii(int u, int slot) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
    return w && slot >= 0 && slot < SLGUNIT_CHARA_SLOT ? &w->chara[slot] : nullptr;
}
SubCharacter* __wrap__Z14SlgUnit_GetSCPii(int u, int slot) {
    SLGUNIT_CHARAWORK* c = __wrap__Z20SlgUnit_GetCharaWorkii(u, slot);
    return c ? c->scp : nullptr;
}
int __wrap__Z27SlgUnit_GetUnitIndexFromSCPP12SubCharacterPiS1_(SubCharacter* scp, int* unit, int* slot) {
    // A null character must match nothing, or it would be found in the first empty slot. The
    // outputs are optional and stay untouched when the search fails.
    for (int u = 0; scp && u < SLGUNIT_MAX; u++)
        for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++)
            if (SlgUnit_GetUnitWork(u) && cw.works[u].chara[s].scp == scp) {
                if (unit) *unit = u;
                if (slot) *slot = s;
                return 1;
            }
    return 0;
}
void __wrap__Z20SlgUnit_SetChantTaskiP7SLGTASKii(int u, SLGTASK* t, int, int) {
    if (SlgUnit_GetUnitWork(u)) cw.works[u].chant_task = t;
}
SLGTASK* __wrap__Z20SlgUnit_GetChantTaski(int u) { return SlgUnit_GetUnitWork(u) ? cw.works[u].chant_task : nullptr; }
}
extern "C" void __wrap__Z27SlgUnit_SetTurnAttackedUnitii(int u, int by) { cw.unit[u].attacked_by = by; }

// Unite attacks and stealing.
extern "C" {
int __wrap__Z24SlgUnite_MagicID2UniteIDi(int magic) { return rw.unite_of.count(magic) ? rw.unite_of[magic] : 0; }
int __wrap__Z24SlgData_SetStealItemFlagiii(int chara, int no, int onoff) {
    // Goes by character, not by unit index, so each unit in use with that character is changed.
    // Only the lowest bit of the item number picks the entry.
    for (CalcUnit& u : cw.unit)
        if (u.used && u.chara == chara) u.steal[no & 1].stolen = onoff;
    return 1;
}
int __wrap__Z24SlgGameWork_AddStageItemii(int item, int nums) {
    rw.items.push_back({item, nums});
    return 1;
}
int __wrap__Z22gEventDialogAddItemGetii(int, int) {
    // The dialog then runs for three calls: Exec gives 3, 2, 1 and after that 0.
    rw.dialog_frames = 3;
    return 1;
}
int __wrap__Z16gEventDialogExecv() { return rw.dialog_frames > 0 ? rw.dialog_frames-- : 0; }
}
