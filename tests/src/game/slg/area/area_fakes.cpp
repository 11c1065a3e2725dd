/*
 * Scripts the surroundings of the grid and unit code for tests, and records what that code asks
 * for. The linker-wrapped functions read their answers from the shared `af` and write sounds,
 * motions, effects and tasks back into it. The fixture builds a real grid, archive and unit work,
 * so a test fills `af` after SetUp, which resets it, then calls Load before adding units. Tasks
 * registered through the wrappers run only when RunTaskFrame is called, and TakeLog hands over the
 * logged effects.
 */
#include "tests/src/game/slg/area/area_fakes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

AreaFake af;

// A null area gives an empty list, because the loop condition tests the pointer before reading
// `pos_nums`.
std::vector<SLGGRID_POS> Cells(const SLGGRID_AREAINFO* area) {
    std::vector<SLGGRID_POS> out;
    for (int i = 0; area && i < area->pos_nums; i++) out.push_back(area->pos[i]);
    return out;
}

int UsedSlots() {
    int n = 0;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) n += SlgGrid_GetWork()->be[i];
    return n;
}

void RunTaskFrame() {
    // The run order is fixed before any task is called, so a task added during the frame first
    // runs in the next one. The pointers stay good meanwhile, since push_back on a deque does not
    // move existing elements.
    std::vector<FakeTask*> order;
    for (FakeTask& t : af.tasks)
        if (t.alive) order.push_back(&t);
    // The stable sort keeps tasks of equal priority in the order they were added.
    std::stable_sort(order.begin(), order.end(), [](FakeTask* a, FakeTask* b) { return a->priority < b->priority; });
    for (FakeTask* t : order) {
        // An earlier task in this frame may have killed this one after the list was made.
        if (!t->alive) continue;
        // With a wait of 1.0 and a frame time of 0.5, the first frame reaches 0.5 and skips the
        // call; the second reaches 1.0 and runs it. Setting -1 then lets the task run on later
        // frames without waiting.
        if (t->wait >= 0.0f) {
            t->waited += gGetDT();
            if (t->waited < t->wait) continue;
            t->wait = -1.0f;
        }
        af.running = t;
        const int done = t->func(t->data);
        af.running = nullptr;
        if (!done) continue;
        t->alive = false;
        if (t->dest) t->dest(t->data);
    }
}

std::string TakeLog() {
    std::string s;
    for (const std::string& e : af.log) s += (s.empty() ? "" : "; ") + e;
    af.log.clear();
    return s;
}

// The number after each cell list is the shape's reach: shape 2 includes (-2, 0), hence 2. Entries
// not replaced below keep the one-step diamond.
std::vector<mk::AreaShape> TestShapes() {
    std::vector<mk::AreaShape> s(140, mk::Diamond(1));
    s[0] = {{}, 0};
    s[2] = {{P(-1, 1), P(-2, 0)}, 2};
    s[3] = {{P(-1, 0), P(-2, 0), P(-3, 0), P(-4, 0), P(-5, 0)}, 5};
    s[4] = {{P(0, 0), P(0, 1), P(0, 2)}, 2};
    return s;
}

void Field::SetUp() {
    af = AreaFake{};
    // Counted before DarInit so that TearDown, comparing after DarQuit, covers everything
    // allocated in between.
    blocks = zuMemBlockCount();
    DarInit();
    cells.assign(static_cast<size_t>(w) * h, mk::GridCell{});
}

void Field::TearDown() {
    SlgUnit_Quit();
    SlgGrid_Quit();
    if (archive) {
        // The archive has to be unregistered before its memory is freed. The same order applies
        // when LoadAreaData replaces one.
        DarDel(archive);
        zuFree(archive);
    }
    DarQuit();
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

void Field::LoadAreaData(const std::vector<uint8_t>& bytes) {
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{SLGGRID_AREA_DATA_ID, 0, bytes}}, 0, dar, error)) << error;
    if (archive) {
        DarDel(archive);
        zuFree(archive);
    }
    archive = zuMalloc(static_cast<int>(dar.size()));
    std::memcpy(archive, dar.data(), dar.size());
    ASSERT_EQ(DarAddSize(archive, static_cast<u_int>(dar.size())), 0);
    // Restarts the grid work with the new archive registered. Load therefore reads the grid cells
    // after this call, not before.
    SlgGrid_Quit();
    SlgGrid_Init();
}

void Field::Load(std::vector<mk::AreaShape> shapes) {
    LoadAreaData(mk::AreaData(shapes.empty() ? TestShapes() : shapes));
    const std::vector<uint8_t> grid = mk::GridFile(w, h, cells);
    MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
    // A second Load in the same test keeps the existing unit work and its units.
    if (!unit_local_work) SlgUnit_Init();
}

// The returned unit index is the key for the per-unit maps in `af`, such as `jump` and
// `move_power`.
int Field::AddUnit(int type, SLGGRID_POS pos, int chara_id) {
    SLGUNIT_WORK* u = _slgunit_get_blank_unitwork(-1, type);
    EXPECT_NE(u, nullptr);
    u->unit_type = static_cast<s8>(type);
    u->chara[0].chara_id = chara_id;
    u->move_work = SlgUnit_MoveWorkCreate();
    SlgUnit_SetPos(u->unit_index, &pos);
    return u->unit_index;
}

namespace {
// Looks up with find so that asking about an unscripted key yields the default and adds no entry.
int Get(const std::map<int, int>& m, int key, int dflt) {
    auto it = m.find(key);
    return it == m.end() ? dflt : it->second;
}
}  // namespace

extern "C" {
// The linker's --wrap option sends calls for a symbol to `__wrap_` plus that symbol, so these
// names carry the mangled C++ form, and extern "C" stops them being mangled again. The mangling
// encodes the parameter types: changing a wrapped function's signature means renaming its wrapper.
int __wrap__Z20SlgUnit_GetJumpPoweri(int u) { return Get(af.jump, u, 2); }
int __wrap__Z19SlgUnit_GetMoveTypei(int u) { return Get(af.move_type, u, 0); }
int __wrap__Z20SlgUnit_GetMovePoweri(int u) { return Get(af.move_power, u, 5); }
int __wrap__Z19SlgUnit_GetUnitSizei(int u) { return Get(af.size, u, 0); }
// Keyed by the character argument and inverted: a nonzero `no_away` entry answers 0.
int __wrap__Z20SlgData_IsEnableAwayi(int chara) { return Get(af.no_away, chara, 0) ? 0 : 1; }
int __wrap__Z22SlgAI_GetShipUnitIndexPK11SLGGRID_POS(const SLGGRID_POS* p) {
    // Cell (2, 5) has key 2 * 80 + 5 = 165; -1 means no ship there.
    return Get(af.ship_at, p->v * 80 + p->h, -1);
}
int __wrap__Z22SlgAI_IsShipUnitDispOni(int u) { return Get(af.ship_shown, u, 0); }
int __wrap__Z26SlgCursor_GetMoveDirRecordv() { return af.record_dir; }
int __wrap__Z18gSlgMagicCheckFlagii(int magic, int flag) { return Get(af.magic_flag, magic, 0) & flag; }
int __wrap__Z18gSlgMagicIsThroughi(int magic) { return magic != 51; }
int __wrap__Z20SlgUnit_GetMagicAreaiii(int, int magic, int range) {
    auto it = af.magic_area.find({magic, range});
    return it == af.magic_area.end() ? -1 : it->second;
}
SLGTASK* __wrap__Z19SlgTask_AddTaskMainiPFiPvES_PKc(int pri, SlgTaskFunc func, void* data, const char* name) {
    af.tasks.push_back({pri, func, data, nullptr, name ? name : ""});
    // The handle is really a FakeTask address, to be passed back to these wrappers and not read as
    // an SLGTASK. Ended tasks stay in the deque, so old handles can still be queried.
    return reinterpret_cast<SLGTASK*>(&af.tasks.back());
}
int __wrap__Z17SlgTask_IsRunningP7SLGTASK(SLGTASK* t) { return t && reinterpret_cast<FakeTask*>(t)->alive; }
void __wrap__Z16SlgTask_KillTaskP7SLGTASK(SLGTASK* task) {
    auto* t = reinterpret_cast<FakeTask*>(task);
    if (!t || !t->alive) return;
    // Cleared before the destructor runs, so a destructor that kills the same task again returns
    // at the check above.
    t->alive = false;
    if (t->dest) t->dest(t->data);
}
void __wrap__Z21SlgTask_SetDestructorP7SLGTASKPFiPvE(SLGTASK* t, SlgTaskFunc f) {
    if (t) reinterpret_cast<FakeTask*>(t)->dest = f;
}
void __wrap__Z19SlgSound_CallFootSEi(int) { af.foot_se++; }
SLGTASK* __wrap__Z28SlgTask_AddTaskMain_WaitTimeiPFiPvES_PKcf(int pri, SlgTaskFunc func, void* data,
                                                             const char* name, float wait) {
    af.tasks.push_back({pri, func, data, nullptr, name ? name : ""});
    // A negative wait marks a task that is not waiting, so negative requests become 0, which lets
    // the task run on its first frame.
    af.tasks.back().wait = wait < 0.0f ? 0.0f : wait;
    return reinterpret_cast<SLGTASK*>(&af.tasks.back());
}
// Acts on the task being called and does nothing outside one. The wait starts counting from the
// next frame.
void __wrap__Z19SlgTask_SetWaitTimef(float wait) {
    if (!af.running) return;
    af.running->wait = wait < 0.0f ? 0.0f : wait;
    af.running->waited = 0.0f;
}
int __wrap__Z22SlgTask_ChangeFuncMainPFiPvEPKc(SlgTaskFunc func, const char* name) {
    if (!af.running) return 0;
    // The current call finishes in the old function; the new one is called next frame, provided
    // this call returns 0.
    af.running->func = func;
    af.running->name = name;
    return 1;
}
void __wrap__Z20SlgUnit_ChangeMotioniii(int u, int m, int f) {
    af.log.push_back("motion " + std::to_string(u) + " " + std::to_string(m) + "/" + std::to_string(f));
}
int __wrap__Z16SlgUnit_IsMotionii(int u, int) { return Get(af.motion_busy, u, 0); }
void __wrap__Z34SlgUnit_ReserveChangeNeutralMotionii(int u, int) { af.log.push_back("neutral " + std::to_string(u)); }
void __wrap__Z39SlgUnit_ReserveChangeNeutralJointMotioniii(int u, int, int f) {
    af.log.push_back("neutral " + std::to_string(u) + "/" + std::to_string(f));
}
void __wrap__Z27SlgUnit_ChangeMotionReserveiiiiiii(int u, int m, int jf, int wf, int tn, int njf, int nwf) {
    // Arguments 1, 2, 3, 4, 1, 5, 6 log "reserve 1 2/3 after 4 neutral 5/6"; with `tn` 0 the word
    // "neutral" is left out.
    af.log.push_back("reserve " + std::to_string(u) + " " + std::to_string(m) + "/" + std::to_string(jf) + " after " +
                     std::to_string(wf) + (tn ? " neutral " : " ") + std::to_string(njf) + "/" + std::to_string(nwf));
}
void __wrap__Z21SlgUnit_SetAlphaAnimeiifff(int u, int slot, float from, float to, float time) {
    char s[96];
    // Seconds are logged as frames at 59.94 per second, rounded: 0.5 gives 29.97, printed as 30.
    std::snprintf(s, sizeof s, "alpha %d/%d %.1f->%.1f %.0f frames", u, slot, from, to, time * 59.94f);
    af.log.push_back(s);
}
void __wrap__Z18SlgUnit_DispSwitchiii(int u, int slot, int on) {
    af.log.push_back("disp " + std::to_string(u) + "/" + std::to_string(slot) + " " + std::to_string(on));
}
void __wrap__Z22SlgSound_CallAddFootSEiPK11SLGGRID_POS(int, const SLGGRID_POS*) { af.foot_steps++; }
void __wrap__Z19SlgSound_StopFootSEi(int u) { af.log.push_back("foot stop " + std::to_string(u)); }
int __wrap__Z20SlgOption_GetAISpeedv() { return af.ai_speed; }
int __wrap__Z10gPadPressFii(int pad, int func) { return pad == 0 && func == 0 ? af.pad_held : 0; }
void __wrap__Z12gSoundSECalli(int no) { af.log.push_back("se " + std::to_string(no)); }
void __wrap__Z27EfctCharaEffectStartProtectP12SubCharacterPK6zuFVecS3_f(SubCharacter*, const zuFVec*, const zuFVec*,
                                                                         float time) {
    // Cuts the text to three characters without rounding, so 1.25 is logged as "1.2".
    af.log.push_back("protect " + std::to_string(time).substr(0, 3));
}
void __wrap__Z25EfctCharaEffectStartWarp2P12SubCharacterPK6zuFVecf(SubCharacter*, const zuFVec*, float) {
    af.log.push_back("warp out");
}
void __wrap__Z26EfctCharaEffectReturnWarp1P12SubCharacterPK6zuFVecf(SubCharacter*, const zuFVec*, float) {
    af.log.push_back("warp in");
}
int __wrap__Z21SlgUnit_IsThrowWeaponi(int u) { return Get(af.throw_weapon, u, 0); }
int __wrap__Z30SlgUnit_GetAutoChangeAttributei(int u) { return Get(af.auto_attr, u, 0); }

int __wrap__Z25SlgUnite_GetUniteAttackIDii(int unit, int slot) {
    return unit == af.unite_unit && slot == 0 ? af.unite_id : 0;
}
int __wrap__Z23SlgUnite_CheckLearnFlagi(int id) { return id != 0; }
int __wrap__Z30SlgUnite_CheckUsableUnitePointi(int id) { return id != 0; }
int __wrap__Z23SlgUnite_CheckMemberAlli(int id) { return id != 0; }
int __wrap__Z26SlgUnite_CheckMemberStatusi(int id) { return id != 0; }
int __wrap__Z31SlgUnite_CheckUsableUniteAttackii(int unit, int slot) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w || slot != 0 || unit != af.unite_unit) return 0;
    // Recorded before the answer, so refused cells are listed too.
    af.unite_tries.push_back(w->gpos);
    // Standing on the cell is not enough: the lookup by position must also find this unit there.
    return w->gpos == af.unite_usable_at && SlgUnit_GetUnitIndex(&w->gpos) == unit;
}
int __wrap__Z25SlgUnite_GetJoinCharaNumsi(int id) {
    return id == af.unite_id ? static_cast<int>(af.unite_join.size()) : 0;
}
int __wrap__Z23SlgUnite_GetJoinCharaIDii(int id, int i) { return id == af.unite_id ? af.unite_join[i] : 0; }
int __wrap__Z25SlgUnite_GetFormationTypei(int id) { return id == af.unite_id ? af.unite_formation : -1; }
}  // extern "C"
