/*
 * Sets up a small battle for the rule tests and takes it down again. Record builders turn the
 * character and monster tables into bytes, which are packed into an archive and registered before
 * the two modules start and read them. Grid, Unit and Monster then fill the field on top of those
 * tables. Calls to neighbouring modules are diverted to the wrappers at the end, which answer from
 * dfake or record their arguments there. SetUp resets that shared state, and TearDown checks that
 * the memory taken has been given back.
 */
#include "tests/src/game/slg/data/data_fixture.h"

#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_status.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

// Global because the wrappers are free functions and cannot reach the running fixture.
DataFakes dfake;

void Battle::SetUp() {
    dfake = DataFakes{};
    // Counted before anything is allocated, so that TearDown can compare against it after DarQuit.
    blocks = zuMemBlockCount();
    DarInit();
    // The save data outlives a test, so characters, monsters and grid state left by the previous
    // one are wiped before the modules start.
    std::memset(SlgSavedataGetChara(), 0, sizeof(SlgCharaData));
    std::memset(SlgSavedataGetMonster(), 0, sizeof(SlgMonsterData));
    std::memset(SlgSavedataGetGrid(), 0, sizeof(SlgGridSaveData));
    // The records stay in members so that a derived fixture or a test can edit them and call
    // LoadTables again; an edit alone does not reach the loaded tables.
    chara = mk::SampleCharaRecords();
    monster = mk::SampleMonsterRecords();
    LoadTables(chara, monster);
    SlgGrid_Init();
    SlgUnit_Init();
}

void Battle::TearDown() {
    SlgUnit_Quit();
    SlgGrid_Quit();
    SlgMonster_Quit();
    SlgChara_Quit();
    // The archive must be unregistered before its memory is freed. It is null when building it
    // failed.
    if (archive) {
        DarDel(archive);
        zuFree(archive);
    }
    DarQuit();
    // Covers the code under test as well: an area or table it leaves allocated makes the test fail
    // here.
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

void Battle::LoadTables(const std::vector<SCharaDataPre>& c, const std::vector<SMonsterDataPre>& m) {
    LoadTableBytes(mk::CharaTable(c), mk::MonsterTable(m));
}

// Can be called repeatedly. The modules stop before the archive they were loaded from is released.
// Because they are started afresh, monsters and character values have to be set up after the call.
void Battle::LoadTableBytes(const std::vector<uint8_t>& c, const std::vector<uint8_t>& m) {
    if (archive) {
        SlgMonster_Quit();
        SlgChara_Quit();
        DarDel(archive);
        zuFree(archive);
        // If the build below fails, the ASSERT leaves this method early, and a stale pointer would
        // be freed a second time in TearDown.
        archive = nullptr;
    }
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{SLG_CHARA_DATA_ID, 0, c}, {SLG_MONSTER_DATA_ID, 0, m}}, 0, dar, error))
        << error;
    // The vector dies when this method returns, while the registered archive has to stay readable
    // until DarDel, hence the copy on the heap.
    archive = zuMalloc(static_cast<int>(dar.size()));
    std::memcpy(archive, dar.data(), dar.size());
    ASSERT_EQ(DarAddSize(archive, static_cast<u_int>(dar.size())), 0);
    SlgChara_Init();
    SlgMonster_Init();
}

void Battle::Grid(int w, int h, const std::vector<int>& attributes) {
    std::vector<mk::GridCell> cells(static_cast<size_t>(w) * h);
    // A short list leaves the remaining cells at the builder's default and surplus values are
    // ignored. In a grid 4 wide, entry 5 lands on (1, 1).
    for (size_t i = 0; i < attributes.size() && i < cells.size(); i++) cells[i].attribute = attributes[i];
    grid_bytes = mk::GridFile(w, h, cells);
    void* data = zuMalloc(static_cast<int>(grid_bytes.size()));
    std::memcpy(data, grid_bytes.data(), grid_bytes.size());
    MapGridInitMain(data, static_cast<u32>(grid_bytes.size()));
    zuFree(data);
}

int Battle::Unit(int id, int v, int h, int type, int dir) {
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
    if (!w) return -1;
    w->unit_type = static_cast<s8>(type);
    w->chara[0].chara_id = id;
    // The unit shares the status work of its character or monster, so a status set through the
    // unit is also seen by queries that take the id.
    w->status = SlgData_GetStatusWork(id);
    w->gpos = P(v, h);
    w->dir = static_cast<s8>(dir);
    w->turn_attacked = -1;
    // Id, status, position and facing have to be in place before the unit is initialised and put
    // on the map.
    SlgUnit_DataInit(w->unit_index);
    SlgUnit_ChangeUnitMap(w->unit_index, 1);
    return w->unit_index;
}

// Returns a live id that differs from the kind number, or 0 when no monster could be attached, in
// which case no level is set.
int Battle::Monster(int kind, int level) {
    const int id = SlgMonster_AttachData(SLG_MONSTER_ID_FLAG | kind);
    if (id) SlgData_SetPreData(id, level);
    return id;
}

extern "C" {

// The linker's wrap option redirects calls to the name __wrap_ followed by the mangled C++ name,
// and extern "C" keeps that name from being mangled again. The trailing letters encode the
// parameter types, so a changed signature needs a new wrapper name.
void __wrap__Z21SlgUnit_AddDamageTaskiiii(int unit, int type, int value, int wait) {
    dfake.damage.push_back(std::to_string(unit) + " " + std::to_string(type) + " " + std::to_string(value) + " " +
                           std::to_string(wait));
}
void __wrap__Z32SlgUnit_AddDamageTaskClearStatusiim(int unit, int type, u64 status) {
    // Records the number of the lowest set bit, so 0x80 becomes 7. A mask with several bits shows
    // just that one, and the builtin has no defined result for 0.
    dfake.clears.push_back(std::to_string(unit) + " " + std::to_string(type) + " " +
                           std::to_string(__builtin_ctzll(status)));
}
int __wrap__Z22SlgPTurn_GetActiveUnitv() { return dfake.active_unit; }
// The requested range is ignored, so a test must choose a value that fits it.
int __wrap__Z7SlgRandii(int, int) { return dfake.rand_value; }
int __wrap__Z17SlgSkill_GetParamiii(int skill, int level, int type) {
    // Skill 5 at level 6, type 0 is looked up as 560. The key stays unambiguous while level and
    // type are single digits.
    const auto it = dfake.skill_param.find(skill * 100 + level * 10 + type);
    return it == dfake.skill_param.end() ? 0 : it->second;
}
int __wrap__Z33SlgItem_GetEquipItemStatusSkillLvii(int, int skill) {
    return dfake.skill_lv_bonus.count(skill) ? dfake.skill_lv_bonus[skill] : 0;
}
int __wrap__Z33SlgItem_GetEquipItemTotalParamPerii(int, int status) {
    return dfake.param_per.count(status) ? dfake.param_per[status] : 0;
}
int __wrap__Z26SlgItem_GetEquipItemStatusii(int item, int no) {
    const auto it = dfake.item_status.find(item);
    // An entry must hold three ids, since the index is checked against 3 and not against the
    // vector's length.
    return it != dfake.item_status.end() && no >= 0 && no < 3 ? it->second[static_cast<size_t>(no)] : 0;
}
// Equipment status ids 33..41 give the conditions of bits 0..8.
int __wrap__Z31SlgItem_IsEquipItemChangeStatusi(int sid) { return sid >= 33 && sid <= 41; }
u64 __wrap__Z32SlgItem_EquipItemStatusID2Statusi(int sid) {
    // Status id 35, for example, gives bit 2.
    return sid >= 33 && sid <= 41 ? 1ull << (sid - 33) : 0;
}
void __wrap__Z26SlgStatusEfctWorkAddStatusam(s8 slot, u64 status) {
    // marks and mark_slots grow together, so equal indices describe the same call.
    dfake.marks.push_back("+" + std::to_string(__builtin_ctzll(status)));
    dfake.mark_slots.push_back(slot);
}
void __wrap__Z26SlgStatusEfctWorkDelStatusam(s8 slot, u64 status) {
    dfake.marks.push_back("-" + std::to_string(__builtin_ctzll(status)));
    dfake.mark_slots.push_back(slot);
}
void __wrap__Z18SlgTurn_DeleteUniti(int unit) { dfake.deleted_from_turn.push_back(unit); }
void __wrap__Z23SlgTurn_CancelChantTurni(int unit) { dfake.chant_cancel.push_back(unit); }
void __wrap__Z17SlgUnit_DeadStarti(int unit) { dfake.dead_start.push_back(unit); }
void __wrap__Z29SlgUnit_MoveSetWorldPosByTimeiPK6zuFVecf(int unit, const zuFVec* pos, float time) {
    dfake.rise.emplace_back(unit, pos->y);
    dfake.rise_time = time;
}
int __wrap__Z18gSlgMagicCheckFlagii(int m, int flag) {
    // One shared bit is enough when several flags are asked for at once.
    return dfake.magic_flags.count(m) && (dfake.magic_flags[m] & flag) ? 1 : 0;
}
int __wrap__Z16gSlgMagicGetAreaiii(int m, int range, int level) { return m * 100 + range * 10 + level; }
int __wrap__Z21gSlgMagicGetChantTurni(int m) { return dfake.chant_turn.count(m) ? dfake.chant_turn[m] : 0; }
int __wrap__Z24SlgSkill_MagicID2SkillIDi(int m) { return dfake.magic_skill.count(m) ? dfake.magic_skill[m] : 0; }
int __wrap__Z21SlgChara_GetLoveLevelii(int source, int target) {
    // The pair is ordered: 3 towards 30 is key 3030 and says nothing about 30 towards 3. An
    // unknown pair gives -1, which keeps it distinct from level 0.
    const auto it = dfake.love_level.find(source * 1000 + target);
    return it == dfake.love_level.end() ? -1 : it->second;
}

}  // extern "C"
