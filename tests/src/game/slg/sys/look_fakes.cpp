#include "tests/src/game/slg/sys/look_fakes.h"

#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_addr.h"
#include "src/game/g_eye.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

LookFakes look;

// The characters are freed before the assignment, because the assignment empties the created list
// and the pointers would be lost. It also restores the defaults from the header, such as sync code
// 100.
void LookFakes::Clear() {
    for (SubCharacter* s : created) zuFree(s);
    look = LookFakes{};
}

std::string LookFakes::Take() {
    std::string s;
    // The separator depends on s being empty, so there is none in front: "eye off" and "cloth off"
    // give "eye off; cloth off".
    for (const std::string& l : log) s += (s.empty() ? "" : "; ") + l;
    log.clear();
    return s;
}

void LookTest::SetUp() {
    look.Clear();
    DarInit();
    // Counted after DarInit and before gSlgModelInit, so whatever the model layer allocates from
    // here on has to be returned by its quit.
    blocks = zuMemBlockCount();
    gSlgModelInit();
}

void LookTest::TearDown() {
    gSlgModelQuit();
    // Must come before the count, since the fake characters are blocks of the same heap.
    look.Clear();
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

// On a failed build or a refused add dar_ stays null, ok() answers false and the destructor has
// nothing to undo.
ModelArchive::ModelArchive(const std::vector<uint8_t>& table, const std::vector<uint16_t>& entries) {
    std::vector<CdDarEntry> list = {{SLG_MODELDATA_ID, 0, table}};
    for (uint16_t no : entries) {
        // An entry is 16 bytes, zero but for its number in front, which is what Entry reads back
        // for the log.
        std::vector<unsigned char> bytes(16, 0);
        std::memcpy(bytes.data(), &no, 2);
        list.push_back({no, 0, bytes});
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!CdDarBuild(list, 0, bytes, error)) return;
    dar_ = EeMemalign(64, bytes.size());
    std::memcpy(dar_, bytes.data(), bytes.size());
    if (DarAddSize(dar_, static_cast<u_int>(bytes.size())) != 0) {
        EeMemFree(dar_);
        dar_ = nullptr;
    }
}

ModelArchive::~ModelArchive() {
    if (!dar_) return;
    // The archive is taken out of the layer while its memory still exists, and freed after that.
    DarDel(dar_);
    EeMemFree(dar_);
}

namespace {
// Reads the id the character has now, which may differ from the one logged at creation: model 12
// is created as 24588 and later logs as 12.
std::string Id(const SubCharacter* s) { return s ? std::to_string(s->id) : "null"; }
// An entry of the test archive names itself in its first two bytes.
std::string Entry(const void* p) {
    if (!p) return "null";
    uint16_t no;
    std::memcpy(&no, p, 2);
    return std::to_string(no);
}
void Log(const std::string& s) { look.log.push_back(s); }
}  // namespace

extern "C" {

// The name holds the mangled signature, here iij for int, int and unsigned int. If the parameters
// of the real function change, the name must change too or the call is no longer caught.
int __wrap__Z9gDataLoadiij(int kind, int pri, u_int file) {
    Log("load " + std::to_string(file) + " kind " + std::to_string(kind) + " pri " + std::to_string(pri));
    return 1;
}
int __wrap__Z11gDataLoadAtiijPv(int, int, u_int file, void* at) {
    // The address is printed in decimal, so 0x40000 reads as 262144.
    Log("load " + std::to_string(file) + " at " + std::to_string(reinterpret_cast<uintptr_t>(at)));
    return 1;
}
int __wrap__Z9gDataFreej(u_int file) {
    Log("free " + std::to_string(file));
    return 1;
}
int __wrap__Z16gDataLoadSyncSeti(int) {
    look.sync_pending[look.sync_next] = 1;
    return look.sync_next++;
}
int __wrap__Z13gDataLoadSynci(int code) { return look.sync_pending.count(code) ? look.sync_pending[code] : 0; }
void __wrap__Z17gDataFreeExecSyncv() { Log("free sync"); }
int __wrap__Z26SlgGameWork_GetUnitCharaIDii(int index, int) { return look.party.count(index) ? look.party[index] : 0; }
int __wrap__Z25SlgStage_GetGroupUnitNumsii(int stage, int group) {
    // Asking count first keeps the index operator from inserting an empty group.
    if (stage != look.stage_id || !look.stage_groups.count(group)) return 0;
    return static_cast<int>(look.stage_groups[group].size());
}
STAGE_UNIT_DATA* __wrap__Z20SlgStage_GetUnitDataiii(int stage, int group, int no) {
    // The bounds come from the count above, so a wrong stage or an unknown group gives null as
    // well.
    if (no < 0 || no >= __wrap__Z25SlgStage_GetGroupUnitNumsii(stage, group)) return nullptr;
    return &look.stage_groups[group][static_cast<size_t>(no)];
}
int __wrap__Z8DataSizei(int id) { return look.data_size.count(id) ? look.data_size[id] : 2048; }

SubCharacter* __wrap__Z17SCCreateCharacterjPvS_(u32 id, void* model, void*) {
    Log("sc " + std::to_string(id) + " model " + Entry(model));
    // The created list owns the block, and Clear frees it.
    auto* s = static_cast<SubCharacter*>(zuMalloc(sizeof(SubCharacter)));
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->id = id;
    look.created.push_back(s);
    return s;
}
// Only logs. The memory stays until Clear, so a test may still hold the pointer.
void __wrap__Z17SCDeleteCharacterP12SubCharacter(SubCharacter* s) { Log("sc delete " + Id(s)); }
void __wrap__Z10SCSetAnimeP12SubCharacterPvi(SubCharacter*, void* a, int) {
    look.anime_now = a;
    Log("anime " + Entry(a));
}
void __wrap__Z13SCAnimeSwitchP12SubCharacteri(SubCharacter*, int) {}
void __wrap__Z17SCLoopAnimeSwitchP12SubCharacteri(SubCharacter*, int sw) { Log("loop " + std::to_string(sw)); }
void __wrap__Z13SCSetFunctionP12SubCharacterPFvS0_E(SubCharacter* s, SCFunc f) { s->function = f; }
void __wrap__Z21SCSetPostDrawFunctionP12SubCharacterPFvS0_E(SubCharacter* s, SCFunc f) {
    s->post_draw_function = f;
}
int __wrap__Z16IsSCAnimeRunningP12SubCharacter(SubCharacter*) { return look.anime_running ? 1 : 0; }
int __wrap__Z28IsSCAnimeAddrSameToAnimeAddrP12SubCharacterPv(SubCharacter*, void* a) {
    return a == look.anime_now ? 1 : 0;
}
void __wrap__Z8SCUpdateP12SubCharacter(SubCharacter*) {}
void __wrap__Z21gAddShadowCharacterIDP12SubCharacteriPv(SubCharacter* s, int, void*) { Log("shadow " + Id(s)); }
void __wrap__Z21gDelShadowCharacterIDP12SubCharacteri(SubCharacter* s, int) { Log("shadow off " + Id(s)); }
void __wrap__Z13SCAddEyeAnimeP12SubCharacterP7EYE_TEX(SubCharacter*, EYE_TEX* e) { Log("eye " + Entry(e)); }
void __wrap__Z16SCDeleteEyeAnimeP12SubCharacter(SubCharacter*) { Log("eye off"); }
void __wrap__Z14SCSetEquipmentP12SubCharacteri(SubCharacter*, int e) { Log("equip " + std::to_string(e)); }
void __wrap__Z17SCSetSkeltonPatchP12SubCharacterPv(SubCharacter*, void*) { Log("patch"); }
int __wrap__Z18gClothAddCharacterP12SubCharacterPv(SubCharacter*, void* c) {
    Log("cloth " + Entry(c));
    return 1;
}
void __wrap__Z17gClothSetCalcModeP12SubCharacteri(SubCharacter*, int) {}
int __wrap__Z18gClothDelCharacterP12SubCharacter(SubCharacter*) {
    Log("cloth off");
    return 1;
}
// The pick wraps by remainder: 5 with a max of 3 gives 2. A max of 0 or less gives 0.
int __wrap__Z4Randi(int max) { return max > 0 ? look.rand_pick % max : 0; }
int __wrap__Z21SlgData_GetModelIDNowi(int chara) { return look.model_now.count(chara) ? look.model_now[chara] : 0; }
// The facade reads its own current model inside its file, past the wrap.
u16 __wrap__Z17SlgData_GetDataIDii(int chara, int kind) {
    return gSlgModelGetDataID(__wrap__Z21SlgData_GetModelIDNowi(chara), kind);
}

void __wrap__Z12SCJointAnimeP12SubCharacterPvii(SubCharacter* s, void* a, int, int frame) {
    Log("joint " + Id(s) + " " + Entry(a) + " /" + std::to_string(frame));
}
void __wrap__Z15SCSetAnimeSpeedP12SubCharacterf(SubCharacter*, float v) {
    // Normal speed is left out of the log; 0.5 is cut from "0.500000" to "0.5".
    if (v != 1.0f) Log("speed " + std::to_string(v).substr(0, 3));
}
u32 __wrap__Z13IsSCLoopAnimePK12SubCharacter(const SubCharacter*) { return look.loop_anime ? 1 : 0; }
void __wrap__Z10SCSetScaleP12SubCharacterf(SubCharacter* s, float v) { s->scale = v; }
void __wrap__Z15SCDisplaySwitchP12SubCharacteri(SubCharacter* s, int sw) {
    Log("disp " + Id(s) + " " + std::to_string(sw));
}
void __wrap__Z23gSetShadowColorTypeSCIDP12SubCharacterii(SubCharacter* s, int, int type) {
    Log("shadow colour " + Id(s) + " " + std::to_string(type));
}
int __wrap__Z24gEdgeFilterGetIDRangeMinv() { return look.id_min; }
int __wrap__Z24gEdgeFilterGetIDRangeMaxv() { return look.id_max; }
int __wrap__Z20gEdgeFilterGetIDStepv() { return look.id_step; }
int __wrap__Z17SlgData_IsSupporti(int chara) { return look.support.count(chara) ? look.support[chara] : 0; }
int __wrap__Z13SlgUnit_GetHPi(int unit) { return look.hp.count(unit) ? look.hp[unit] : 100; }
SLGTASK* __wrap__Z28SlgTask_AddTaskMain_WaitTimeiPFiPvES_PKcf(int, SlgTaskFunc f, void* data, const char*,
                                                             float wait) {
    look.task_func = f;
    look.task_data = data;
    look.task_wait = wait;
    // A non-null handle that points at nothing real, so it must not be dereferenced. The task does
    // not run by itself; a test can call task_func with task_data.
    return reinterpret_cast<SLGTASK*>(0x100);
}
void __wrap__Z16SlgTask_KillTaskP7SLGTASK(SLGTASK*) { look.tasks_killed++; }
int __wrap__Z21SlgUnit_IsThrowWeaponi(int) { return 0; }
int __wrap__Z23SlgSettingGetUnitShadowv() { return look.unit_shadow_setting; }

}  // extern "C"
