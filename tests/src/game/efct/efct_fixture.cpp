/*
 * Runs the effect runtime against a type whose operations write their calls into the global rec.
 * SetUp resets rec, creates the effect control and registers one shared function table under five
 * ids; the runtime then calls back through that table. The wrappers at the end replace outside
 * calls, feeding values from rec to the runtime or noting what it asked for. Init data come from
 * the engine heap and are kept in blocks_, so TearDown can free them and compare the block count
 * with the one taken at the start.
 */
#include "tests/src/game/efct/efct_fixture.h"

#include <cstring>

#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_camera.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/efct_node.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {

Record rec;

namespace {

std::string name_of(EfctHeader* h) { return h ? std::string(h->name) : "-"; }

EfctHeader* create(void*) {
    // The runtime counts the effect models of the magic-control ids into
    // the magic control's fields.
    EfctHeader* h = static_cast<EfctHeader*>(zuCalloc(1, sizeof(EfctMagicControl)));
    return EfctHeaderInit(h, nullptr, 0, 0, 0);
}
int update(EfctHeader* h, float realTime) {
    rec.log.push_back("update " + name_of(h));
    rec.updateSteps.push_back(realTime);
    return 7;
}
int render(EfctHeader* h) {
    rec.log.push_back("render " + name_of(h));
    return 1;
}
// The test picks the answer through rec.preDestroyAnswer, so it decides what the runtime hears
// before a destroy.
int pre_destroy(EfctHeader* h, int) {
    rec.log.push_back("predestroy " + name_of(h));
    return rec.preDestroyAnswer;
}
int destroy(EfctHeader* h) {
    // The name lives in the header, so it has to be logged before the free.
    rec.log.push_back("destroy " + name_of(h));
    zuFree(h);
    return 1;
}
int start(EfctHeader* h) {
    h->core.flg |= EFCT_FLG_VISIBLE;
    EfctBasicStartInst(h);
    return 1;
}
int restart(EfctHeader* h) {
    rec.log.push_back("restart " + name_of(h));
    return 1;
}
int warp(EfctHeader* h) {
    rec.log.push_back("warp " + name_of(h));
    return 1;
}
// Type instructions: entry n logs "type n" and finishes.
template <int N>
int type_inst(EfctHeader* h) {
    rec.log.push_back("type " + std::to_string(N));
    return EfctInstFinish(&h->core);
}
// Entries 0 to 90. Only 2 and 90, the last valid one, get a function; the others stay null.
EfctFunc typeTable[91] = {};

EfctBasicFunc table() {
    typeTable[2] = type_inst<2>;
    typeTable[90] = type_inst<90>;
    EfctBasicFunc f = {};
    f.createFunc = create;
    f.updateFunc = update;
    f.renderFunc = render;
    f.preDestroyFunc = pre_destroy;
    f.destroyFunc = destroy;
    f.startFunc = start;
    f.restartFunc = restart;
    f.funcTable = typeTable;
    f.warpFunc = warp;
    // Must equal the length of typeTable, as the runtime cannot see the array's size.
    f.funcTableNums = 91;
    return f;
}
const EfctBasicFunc testTable = table();

}  // namespace

void EfctTest::SetUp() {
    rec = Record{};
    // Counted before the effect control exists, so whatever it leaves behind shows up as a
    // difference in TearDown.
    heapBlocks_ = zuMemBlockCount();
    // The effect camera works on the camera contexts, brought up first as at boot.
    gInitCameraContext();
    EfctControlWorkCreate();
    for (int id : {TYPE_PLAIN, TYPE_MAGIC, TYPE_NODE, TYPE_DAMAGE, 49}) EfctControlWorkSetFuncTable(id, &testTable);
}

void EfctTest::TearDown() {
    // The control goes first, while the init data its effects were built from still exist; the
    // count is compared only after both are gone.
    EfctControlWorkDestroy();
    for (void* b : blocks_) zuFree(b);
    blocks_.clear();
    EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
}

void EfctDarTest::SetUp() {
    EfctTest::SetUp();
    DarInit();
}

void EfctDarTest::TearDown() {
    // The archive is released before the base TearDown, which ends with the heap block count.
    DarFixtureRelease(archive_);
    archive_ = nullptr;
    EfctTest::TearDown();
}

void* EfctTest::Alloc(size_t size) {
    void* p = zuCalloc(1, size);
    blocks_.push_back(p);
    return p;
}

EfctInitData* EfctTest::Node(int id, const char* name, std::vector<EfctInitData*> children,
                             std::vector<std::vector<u32>> scripts, std::vector<u32> typeData) {
    return EfctTestNode(blocks_, id, name, children, scripts, typeData.data(), typeData.size() * 4);
}

std::string EfctTest::Children(EfctHeader* h) {
    std::string s;
    for (EfctHeader* c = h->child; c; c = c->next) s += std::string(s.empty() ? "" : " ") + c->name;
    return s;
}

}  // namespace efcttest

extern "C" {
float __wrap__Z6gGetDTv() { return efcttest::rec.dt; }
int __wrap__Z9gTaskAdd1iiPFiPvES_(int task_id, int level, int (*)(void*), void*) {
    // Counts only task 1 at level 1, and the queued function is never run.
    if (task_id == 1 && level == 1) efcttest::rec.drawsQueued++;
    return 1;
}
EfctRenderPriority* __real__Z24EfctControlWorkAddRenderP10EfctHeader(EfctHeader* h);
EfctRenderPriority* __wrap__Z24EfctControlWorkAddRenderP10EfctHeader(EfctHeader* h) {
    if (efcttest::rec.realRender) return __real__Z24EfctControlWorkAddRenderP10EfctHeader(h);
    efcttest::rec.renderNodes.push_back(h);
    // The header pointer serves as a non-null result only; it must not be read as a
    // render-priority node.
    return reinterpret_cast<EfctRenderPriority*>(h);
}
int __wrap__Z24gOptionGetSimulationModev() { return efcttest::rec.simulation; }
}
