/*
 * Builds a small battle for the creation and suspend tests and answers for the game code around
 * it. SetUp clears the save blocks, packs sample tables into an archive and starts the character,
 * monster, grid and unit modules in that order; TearDown stops them in reverse and compares the
 * count of memory blocks. The extern "C" functions take the place of stage, scene character,
 * effect and camera calls: they answer from cfake, which a test fills beforehand, and note calls
 * in its lists. Frames moves the clock, the ages of the effects and the task list together.
 */
#include "tests/src/game/slg/create/create_fixture.h"

#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/slg_task_fake.h"
#include "tools/lib/mapelem_builder.h"
#include "zu/sys/zu_memory.h"

CreateFakes cfake;

namespace {

constexpr int SCENE_MAX = 64;
SubCharacter scenes[SCENE_MAX];
bool scene_used[SCENE_MAX];

// Takes the first free slot, clears it and notes the id in cfake.made. Null comes back for an id
// listed in no_scene and also once all 64 slots are in use; neither case is noted.
SubCharacter* MakeScene(int id) {
    if (cfake.no_scene.count(id)) return nullptr;
    for (int i = 0; i < SCENE_MAX; i++) {
        if (scene_used[i]) continue;
        scene_used[i] = true;
        std::memset(static_cast<void*>(&scenes[i]), 0, sizeof scenes[i]);
        scenes[i].chara_id = static_cast<u32>(id);
        cfake.made.push_back(id);
        return &scenes[i];
    }
    return nullptr;
}

// Matches by address, so a null pointer, a foreign one or a slot already given back changes
// nothing and adds no entry to cfake.deleted.
void DropScene(SubCharacter* scp) {
    for (int i = 0; i < SCENE_MAX; i++)
        if (scp == &scenes[i] && scene_used[i]) {
            scene_used[i] = false;
            cfake.deleted.push_back(static_cast<int>(scp->chara_id));
        }
}

}  // namespace

void Create::SetUp() {
    cfake = CreateFakes{};
    std::memset(scene_used, 0, sizeof scene_used);
    slgtaskfake::Reset();
    // Counted before DarInit, so whatever is allocated from here on has to be released by the end
    // of TearDown.
    blocks = zuMemBlockCount();
    DarInit();
    std::memset(SlgSavedataGetChara(), 0, sizeof(SlgCharaData));
    std::memset(SlgSavedataGetMonster(), 0, sizeof(SlgMonsterData));
    std::memset(SlgSavedataGetUnit(), 0, sizeof(SlgUnitSaveData));
    monster = mk::SampleMonsterRecords();
    monster[0x26].model_id = 185;   // the treasure box
    monster[0x30].model_id = 228;   // a gate
    monster[0x31].model_id = 291;   // a map object
    archive = DarFixtureAdd({{SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())},
                             {SLG_MONSTER_DATA_ID, 0, mk::MonsterTable(monster)}});
    ASSERT_NE(archive, nullptr);
    SlgChara_Init();
    SlgMonster_Init();
    Grid(12, 12);
    SlgUnit_Init();
}

void Create::TearDown() {
    SlgUnit_Quit();
    SlgGrid_Quit();
    SlgMonster_Quit();
    SlgChara_Quit();
    DarFixtureRelease(archive);
    DarQuit();
    slgtaskfake::Reset();
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

void Create::Grid(int w, int h) {
    // Dropping the current grid first lets a test change the size midway; SetUp also comes through
    // here, before this test has made a grid.
    SlgGrid_Quit();
    SlgGrid_Init();
    const std::vector<uint8_t> bytes = mk::GridFile(w, h, std::vector<mk::GridCell>(w * h));
    void* data = zuMalloc(static_cast<int>(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    MapGridInitMain(data, static_cast<u32>(bytes.size()));
    // The copy still belongs to this function after the call; keeping it would leave the block
    // count in TearDown too high.
    zuFree(data);
}

void Create::Frames(int n, float dt) {
    gSetDT(dt);
    for (int i = 0; i < n; i++) {
        // The clock moves before the tasks run, so what happens in the first frame is stamped dt
        // and not 0.
        cfake.now += dt;
        // An effect started by a task gets its first tick in the next frame. With efct_frames at
        // 3, one started in frame 1 reaches age 3 in frame 4, where the end check first succeeds.
        for (auto& [slot, age] : cfake.efct_age) age++;
        slgtaskfake::Frame();
    }
}

void Create::Block(int v, int h) { unit_local_work->unit_map[v * SLGGRID_NUM + h] = 78; }

STAGE_UNIT_DATA Create::StageUnit(int chara_id, int unit_type, int v, int h, int dir) {
    STAGE_UNIT_DATA u;
    // Fields a test leaves alone read as 0, among them level type, level, attribute, drops and
    // equipment.
    std::memset(&u, 0, sizeof u);
    u.chara_id = chara_id;
    u.unit_type = static_cast<u8>(unit_type);
    u.gpos = P(v, h);
    u.dir = static_cast<u8>(dir);
    return u;
}

std::vector<std::string> Create::Log(const std::string& prefix) {
    std::vector<std::string> out;
    // With start position 0, rfind can match only at the start of the line, which makes this a
    // prefix test.
    for (const std::string& s : cfake.log)
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

extern "C" {

// The names are mangled C++ names behind the linker's __wrap_ prefix, so they must follow the
// parameter types of the game's functions. count is asked before groups[group], which would
// otherwise add an empty group.
int __wrap__Z25SlgStage_GetGroupUnitNumsii(int stage, int group) {
    return stage == cfake.stage_id && cfake.groups.count(group) ? static_cast<int>(cfake.groups[group].size()) : 0;
}
// The pointer leads into cfake itself, so it holds only until the test changes that group.
STAGE_UNIT_DATA* __wrap__Z20SlgStage_GetUnitDataiii(int stage, int group, int no) {
    if (stage != cfake.stage_id || !cfake.groups.count(group)) return nullptr;
    auto& g = cfake.groups[group];
    return no >= 0 && no < static_cast<int>(g.size()) ? &g[static_cast<size_t>(no)] : nullptr;
}
int __wrap__Z20SlgStage_GetItemNumsi(int stage) {
    return stage == cfake.stage_id ? static_cast<int>(cfake.items.size()) : 0;
}
STAGE_ITEM_DATA* __wrap__Z20SlgStage_GetItemDataii(int stage, int no) {
    if (stage != cfake.stage_id || no < 0 || no >= static_cast<int>(cfake.items.size())) return nullptr;
    return &cfake.items[static_cast<size_t>(no)];
}
int __wrap__Z22SlgStage_CheckItemFlagii(int, int no) { return cfake.items_taken.count(no) ? 1 : 0; }
int __wrap__Z24SlgStage_GetAverageLevelv() { return cfake.average_level; }
int __wrap__Z22SlgStage_GetEnemyLeveli(int) { return cfake.enemy_level; }
int __wrap__Z22SlgGameWork_GetStageIDv() { return cfake.stage_id; }
void __wrap__Z21SlgRide_SetRideOnFlagiii(int rider, int mount, int onoff) {
    cfake.log.push_back(std::string("ride ") + (onoff ? "on " : "off ") + std::to_string(rider) + " " +
                        std::to_string(mount));
}
// The callback is dropped and never runs. The id given here is the one looked up in no_scene.
SubCharacter* __wrap__Z15SlgChara_CreateiPFvP12SubCharacterE(int id, SCFunc) { return MakeScene(id); }
SubCharacter* __wrap__Z17SlgMonster_CreateiPFvP12SubCharacterE(int id, SCFunc) { return MakeScene(id); }
void __wrap__Z15SlgChara_DeleteP12SubCharacter(SubCharacter* scp) { DropScene(scp); }
void __wrap__Z17SlgMonster_DeleteP12SubCharacter(SubCharacter* scp) { DropScene(scp); }
// Entries stay in efct_age after an effect has ended, so its size gives a new slot number each
// time.
int __wrap__Z25SlgBtlCommonEfctStartEfcti(int id) {
    const int slot = static_cast<int>(cfake.efct_age.size());
    cfake.efct_age[slot] = 0;
    cfake.log.push_back("efct " + std::to_string(id));
    return slot;
}
void __wrap__Z30SlgBtlCommonEfctSetSourceCharaiP12SubCharacter(int, SubCharacter* sc) {
    int unit = -1, slot = -1;
    SlgUnit_GetUnitIndexFromSCP(sc, &unit, &slot);
    char at[32];
    std::snprintf(at, sizeof at, "%.4f", cfake.now);
    cfake.log.push_back("appear " + std::to_string(unit) + " at " + at);
}
int __wrap__Z24SlgBtlCommonEfctCheckEndi(int slot) { return cfake.efct_age[slot] >= cfake.efct_frames; }
void __wrap__Z24SlgBtlCommonEfctStopEfcti(int slot) { cfake.log.push_back("stop " + std::to_string(slot)); }
void __wrap__Z27SlgCamera_SetViewCursorModei(int onoff) {
    cfake.log.push_back("camera follow " + std::to_string(onoff));
}
void __wrap__Z28SlgUnit_ChangeMotionForCharaiiiii(int, int, int, int, int) {}
void __wrap__Z34SlgUnit_ReserveChangeNeutralMotionii(int, int) {}
void __wrap__Z19SlgUnit_EquipBattleP12SubCharacteri(SubCharacter*, int) {}
void __wrap__Z14SCSetEquipmentP12SubCharacteri(SubCharacter*, int) {}
void __wrap__Z15SCSetShieldDispP12SubCharacteri(SubCharacter*, int) {}
void __wrap__Z22gSetShadowDrawFlagSCIDP12SubCharacterii(SubCharacter*, int, int) {}
void __wrap__Z22SlgUnit_SetShadowColorii(int, int) {}
void __wrap__Z20SlgUnit_ChangeMotioniii(int, int, int) {}
int __wrap__Z22SlgUnit_IsModelLoadingi(int chara) { return cfake.loading.count(chara) ? 1 : 0; }
void __wrap__Z8SCUpdateP12SubCharacter(SubCharacter*) {}
void __wrap__Z18SCAnimePauseSwitchP12SubCharacteri(SubCharacter*, int) {}

}  // extern "C"
