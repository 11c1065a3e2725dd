/*
 * Builds the battle effect system anew around each test and stands in for the engine services that
 * the effect modules call outside themselves. The extern "C" functions take the place of real
 * engine functions through the linker's symbol wrapping; they either answer from the global rec or
 * write into it. A test sets the answers in rec, registers effect data and characters through the
 * fixture, advances time with Frame, and then reads what was recorded. Data and archives belong to
 * the fixture and must outlive the effects that use them, so TearDown stops the effects first and
 * checks for leftovers last.
 */
#include "tests/src/game/efct/slg/slg_fixture.h"

#include <cstdio>

#include "src/game/efct/efct_balloon.h"

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_camera.h"
#include "src/game/g_ctrl2d.h"
#include "src/game/slg/slg_grid.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/efct_inst.h"
#include "tests/support/efct_node.h"
#include "zu/sys/zu_memory.h"

namespace slgefct {

// Global because the replaced engine functions are free functions with no way to reach the running
// fixture. SetUp assigns a fresh Record, so answers and records do not carry over from one test to
// the next.
Record rec;

namespace {

// One allocation size serves both registered type ids: the block has room for a whole
// EfctMagicControl, so a header made under TYPE_MAGIC can be used as one. It is zeroed, leaving
// fields that are not set here at null or zero.
EfctHeader* create(void*) {
    EfctHeader* h = static_cast<EfctHeader*>(zuCalloc(1, sizeof(EfctMagicControl) + 64));
    EfctHeaderInit(h, nullptr, 1, 1, 1);
    // Runs from its creation: its scripts' waits see the frame time.
    h->core.flg |= EFCT_FLG_START;
    return h;
}
// The name is read through the header, so it has to be recorded before the block is freed.
int destroy(EfctHeader* h) {
    rec.calls.push_back(std::string("destroy ") + h->name);
    zuFree(h);
    return 1;
}
int start(EfctHeader* h) {
    EfctBasicStartInst(h);
    return 1;
}
// Lets the script play out, as a type whose stop only fades it.
int stop(EfctHeader* h) {
    rec.calls.push_back(std::string("stop ") + h->name);
    return 1;
}
int restart(EfctHeader* h) {
    rec.calls.push_back(std::string("restart ") + h->name);
    return 1;
}

// Value initialisation leaves every callback that is not assigned here null.
EfctBasicFunc table() {
    EfctBasicFunc f = {};
    f.createFunc = create;
    f.destroyFunc = destroy;
    f.startFunc = start;
    f.restartFunc = restart;
    f.stopFunc = stop;
    return f;
}
// Static storage, because SetUp registers the address of this table for both type ids.
const EfctBasicFunc testTable = table();

}  // namespace

std::vector<u32> WaitThenEnd(float t) { return script({inst(EFCT_INST_WAIT_TIME, t), inst(EFCT_INST_END)}); }

void SlgEfctTest::SetUp() {
    rec = Record{};
    // Counted before the first engine allocation of the test, so that TearDown can demand exactly
    // the same number again.
    heapBlocks_ = zuMemBlockCount();
    gInitCameraContext();
    EfctControlWorkCreate();
    for (int id : {TYPE_PLAIN, TYPE_MAGIC}) EfctControlWorkSetFuncTable(id, &testTable);
    DarInit();
    SlgEfctInit();
    // Drops whatever the initialisation itself recorded, since tests compare the complete call
    // list.
    rec.calls.clear();
}

// The order matters: the battle effects go first, then the control work with its headers, and only
// then the archive and the nodes and characters they may still point to. The checks come last
// because each of them counts what the steps above should have given back.
void SlgEfctTest::TearDown() {
    SlgEfctClear();
    EfctControlWorkDestroy();
    DarFixtureRelease(archive_);
    archive_ = nullptr;
    for (void* b : blocks_) zuFree(b);
    blocks_.clear();
    // Attaches add one and detaches subtract one, so a positive rest is a missing detach and a
    // negative one a detach too many.
    for (const auto& [dar, n] : rec.attached) EXPECT_EQ(n, 0) << "data of entry " << dar << " still attached";
    EXPECT_TRUE(rec.models.empty()) << "models left";
    EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
}

EfctInitData* SlgEfctTest::Node(int id, const char* name, std::vector<u32> s) {
    if (s.empty()) s = inst(EFCT_INST_END);
    return EfctTestNode(blocks_, id, name, {}, {s});
}

EfctInitData* SlgEfctTest::Data(int darID, int id, std::vector<u32> s) {
    // The entry number becomes the node name, so entry 48254 shows up in the recorded calls as
    // "e48254".
    const std::string name = "e" + std::to_string(darID);
    return rec.data[darID] = Node(id, name.c_str(), s);
}

void SlgEfctTest::Archive(const std::vector<CdDarEntry>& entries) {
    DarFixtureRelease(archive_);
    archive_ = DarFixtureAdd(entries);
}

// The character is owned by blocks_ and stays valid until TearDown. Its id is 1000 above its
// chara_id, so character 6 has id 1006 and the two cannot be confused in an expectation.
SubCharacter* SlgEfctTest::Chara(u32 charaID) {
    auto* sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    blocks_.push_back(sc);
    sc->chara_id = charaID;
    sc->id = 1000 + charaID;
    sc->status = SCB_DISPLAY;
    sc->scale = 1.0f;
    return sc;
}

void SlgEfctTest::Frame(float dt) {
    EfctHeader* h = EfctControlWorkGetWork()->efctHeaderListTop;
    // The count taken at the start bounds the walk, so effects added during the updates cannot
    // prolong it.
    for (u32 n = EfctControlWorkGetWork()->efctNums; h && n > 0; n--) {
        // Read before the update, which may destroy the effect and free the header that holds the
        // link.
        EfctHeader* next = h->nextUpdate;
        EfctBasicUpdate(h, dt);
        h = next;
    }
    if (void* w = EfctBasicControlWorkGetCharaSpecificEfct()) SlgCharaSpecificEfctWorkUpdate(w, dt);
    SlgEfctUpdate(dt);
}

}  // namespace slgefct

using slgefct::rec;

extern "C" {
// An entry without registered data answers null and is not counted, so it needs no detach. The
// function name is the mangled C++ symbol, parameter types included: if the real signature
// changes, this replacement has to be renamed with it.
EfctInitData* __wrap__Z34EfctLoadingDataHeaderAttachAllDatai(int dar) {
    auto it = rec.data.find(dar);
    if (it == rec.data.end()) return nullptr;
    rec.attached[dar]++;
    return it->second;
}
EfctInitData* __wrap__Z34EfctLoadingDataHeaderDetachAllDatai(int dar) {
    rec.attached[dar]--;
    rec.calls.push_back("detach " + std::to_string(dar));
    return nullptr;
}
// std::to_string prints six decimals, so a time of 0.5 is recorded as "glare start 0.500000"; the
// background filter below uses %g and would give 0.5.
void __wrap__Z26EfctFilterSystemGlareStartf(float t) { rec.calls.push_back("glare start " + std::to_string(t)); }
void __wrap__Z24EfctFilterSystemGlareEndf(float t) { rec.calls.push_back("glare end " + std::to_string(t)); }
void __wrap__Z25EfctFilterSystemGlareInitv() { rec.calls.push_back("glare init"); }
void __wrap__Z26EfctFilterSystemGlareClearv() { rec.calls.push_back("glare clear"); }
void __wrap__Z15EfctBGFilterSetfffff(float r, float g, float b, float a, float t) {
    char s[96];
    std::snprintf(s, sizeof s, "bg set %g %g %g %g %g", static_cast<double>(r), static_cast<double>(g),
                  static_cast<double>(b), static_cast<double>(a), static_cast<double>(t));
    rec.calls.push_back(s);
}
void __wrap__Z17EfctBGFilterResetf(float t) { rec.calls.push_back("bg reset " + std::to_string(t)); }
int __wrap__Z20SlgGameWork_GetMapIDv() { return rec.mapID; }
int __wrap__Z25SlgAccess_GetStatusEfctIDP12SubCharacter(SubCharacter* sc) {
    auto it = rec.statusEfctID.find(sc);
    return it == rec.statusEfctID.end() ? -1 : it->second;
}
int __wrap__Z24SlgAccess_CheckDeadCharaP12SubCharacter(SubCharacter*) { return rec.deadForGood; }
int __wrap__Z24SlgAccess_CheckLasaLevelP12SubCharacter(SubCharacter*) { return rec.lasaLevel; }
int __wrap__Z19SlgData_GetSizeTypei(int) { return rec.sizeType; }
int __wrap__Z18SlgData_GetModelIDii(int id, int) {
    auto it = rec.modelID.find(id);
    // Without an explicit entry the model id is 5000 plus the low 16 bits, and 1000 more if bit 28
    // is set: 22 gives 5022, 0x10000000 | 22 gives 6022.
    return it == rec.modelID.end() ? 5000 + (id & 0xFFFF) + ((id >> 28) & 1) * 1000 : it->second;
}
int __wrap__Z17EMCAddSourceCharaP10EfctHeaderP12SubCharacter(EfctHeader* h, SubCharacter* sc) {
    rec.calls.push_back(std::string("source ") + h->name + " " + std::to_string(sc ? sc->chara_id : 0));
    return 1;
}
int __wrap__Z17EMCAddTargetCharaP10EfctHeaderP12SubCharacter(EfctHeader* h, SubCharacter* sc) {
    rec.calls.push_back(std::string("target ") + h->name + " " + std::to_string(sc ? sc->chara_id : 0));
    return 1;
}
// The model stays in rec.models until it is deleted through the function below; any left at the
// end fail the test in TearDown.
SubCharacter* __wrap__Z15gSlgModelCreateiiPFvP12SubCharacterE(int model, int, void (*func)(SubCharacter*)) {
    auto* sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    sc->id = static_cast<u32>(model);
    sc->function = func;
    rec.models.push_back(sc);
    rec.modelsMade++;
    return sc;
}
void __wrap__Z15gSlgModelDeleteP12SubCharacter(SubCharacter* sc) {
    std::erase(rec.models, sc);
    zuFree(sc);
}
void __wrap__Z24gSlgModelSetPostDrawFuncP12SubCharacteriPFvS0_PvES3_S1_(SubCharacter* sc, int,
                                                                     void (*draw)(SubCharacter*, void*),
                                                                     void (*destroy)(SubCharacter*, void*),
                                                                     void* work) {
    // Setting a hook again replaces the earlier one without calling its destroy function.
    rec.hooks[sc] = {draw, destroy, work};
}
void __wrap__Z12SCGetNullPosP6zuFVecP12SubCharacteri(zuFVec* out, SubCharacter*, int) { *out = rec.anchor; }
void __wrap__Z12SCGetNullMatP5zuMatP12SubCharacteri(zuMat* out, SubCharacter*, int) {
    *out = zuMat{};
    for (int i = 0; i < 4; i++) out->m[i][i] = 1.0f;
}
void __wrap__Z8SCUpdateP12SubCharacter(SubCharacter*) {}
int __wrap__Z21GCtrl2DSingleDataInitP16GCtrl2DSingleObjPKv(GCtrl2DSingleObj* obj, const void* data) {
    *obj = GCtrl2DSingleObj{};
    // The animation length comes from the record and not from the data, so the archive entries can
    // hold arbitrary bytes.
    obj->total_frame = static_cast<s16>(rec.iconFrames);
    rec.iconShown[data]++;
    rec.iconInits.push_back(data);
    return 1;
}
void __wrap__Z21GCtrl2DSingleDataQuitP16GCtrl2DSingleObj(GCtrl2DSingleObj*) {}
zuMat* __wrap__Z22zuGetWorldScreenMatrixv() { return nullptr; }
void __wrap__Z17EfctBalloonRenderP11EfctBalloon(EfctBalloon*) { rec.balloonsDrawn++; }
void __wrap__Z13ModelEnvResetv() {}
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* out, const SLGGRID_POS* p) {
    *out = zuFVec{p->h * 10.0f, 0.0f, p->v * 10.0f, 1.0f};
}
// With rec.rand at 0.5 a bound of 8 gives 4; the default of 0 gives 0.
float __wrap__Z5RandFf(float max) { return rec.rand * max; }
float __wrap__Z6gGetDTv() { return rec.dt; }
int __wrap__Z7gGetIPFv() { return 1; }
// The small addend keeps a product just below a whole number from losing a frame when it is
// truncated: 0.5 seconds gives 30.001 and so 30.
int __wrap__Z8gGetTtoFf(float t) { return static_cast<int>(t * 60.0f + 0.001f); }
int __wrap__Z24gOptionGetSimulationModev() { return 1; }
void __wrap__Z26EfctCharaEffectWarpPreparev() {}
void __wrap__Z24EfctCharaEffectWarpClearv() {}
}
