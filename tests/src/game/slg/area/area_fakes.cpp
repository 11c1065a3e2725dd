#include "tests/src/game/slg/area/area_fakes.h"

#include <algorithm>
#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

AreaFake af;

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
    std::vector<FakeTask*> order;
    for (FakeTask& t : af.tasks)
        if (t.alive) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](FakeTask* a, FakeTask* b) { return a->priority < b->priority; });
    for (FakeTask* t : order) {
        if (!t->alive || !t->func(t->data)) continue;
        t->alive = false;
        if (t->dest) t->dest(t->data);
    }
}

std::vector<mkslgdata::AreaShape> TestShapes() {
    std::vector<mkslgdata::AreaShape> s(140, mkslgdata::Diamond(1));
    s[0] = {{}, 0};
    s[2] = {{P(-1, 1), P(-2, 0)}, 2};
    s[3] = {{P(-1, 0), P(-2, 0), P(-3, 0), P(-4, 0), P(-5, 0)}, 5};
    s[4] = {{P(0, 0), P(0, 1), P(0, 2)}, 2};
    return s;
}

void Field::SetUp() {
    af = AreaFake{};
    blocks = zuMemBlockCount();
    DarInit();
    cells.assign(static_cast<size_t>(w) * h, mkmapelem::GridCell{});
}

void Field::TearDown() {
    SlgUnit_Quit();
    SlgGrid_Quit();
    if (archive) {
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
    SlgGrid_Quit();
    SlgGrid_Init();
}

void Field::Load(std::vector<mkslgdata::AreaShape> shapes) {
    LoadAreaData(mkslgdata::AreaData(shapes.empty() ? TestShapes() : shapes));
    const std::vector<uint8_t> grid = mkmapelem::GridFile(w, h, cells);
    MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
    if (!unit_local_work) SlgUnit_Init();
}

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
int Get(const std::map<int, int>& m, int key, int dflt) {
    auto it = m.find(key);
    return it == m.end() ? dflt : it->second;
}
}  // namespace

extern "C" {
int __wrap__Z20SlgUnit_GetJumpPoweri(int u) { return Get(af.jump, u, 2); }
int __wrap__Z19SlgUnit_GetMoveTypei(int u) { return Get(af.move_type, u, 0); }
int __wrap__Z20SlgUnit_GetMovePoweri(int u) { return Get(af.move_power, u, 5); }
int __wrap__Z19SlgUnit_GetUnitSizei(int u) { return Get(af.size, u, 0); }
int __wrap__Z20SlgData_IsEnableAwayi(int chara) { return Get(af.no_away, chara, 0) ? 0 : 1; }
int __wrap__Z22SlgAI_GetShipUnitIndexPK11SLGGRID_POS(const SLGGRID_POS* p) {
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
    af.tasks.push_back({pri, func, data, nullptr, name});
    return reinterpret_cast<SLGTASK*>(&af.tasks.back());
}
int __wrap__Z17SlgTask_IsRunningP7SLGTASK(SLGTASK* t) { return t && reinterpret_cast<FakeTask*>(t)->alive; }
void __wrap__Z16SlgTask_KillTaskP7SLGTASK(SLGTASK* task) {
    auto* t = reinterpret_cast<FakeTask*>(task);
    if (!t || !t->alive) return;
    t->alive = false;
    if (t->dest) t->dest(t->data);
}
void __wrap__Z21SlgTask_SetDestructorP7SLGTASKPFiPvE(SLGTASK* t, SlgTaskFunc f) {
    if (t) reinterpret_cast<FakeTask*>(t)->dest = f;
}
void __wrap__Z19SlgSound_CallFootSEi(int) { af.foot_se++; }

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
    af.unite_tries.push_back(w->gpos);
    return w->gpos == af.unite_usable_at && SlgUnit_GetUnitIndex(&w->gpos) == unit;
}
int __wrap__Z25SlgUnite_GetJoinCharaNumsi(int id) {
    return id == af.unite_id ? static_cast<int>(af.unite_join.size()) : 0;
}
int __wrap__Z23SlgUnite_GetJoinCharaIDii(int id, int i) { return id == af.unite_id ? af.unite_join[i] : 0; }
int __wrap__Z25SlgUnite_GetFormationTypei(int id) { return id == af.unite_id ? af.unite_formation : -1; }
}  // extern "C"
