/*
 * Lets the magic-control tests run the engine's effect code on a temporary control work while the
 * outside services are replaced by recorders. SetUp empties the records and builds the control
 * work; a test then builds descriptions and characters, whose blocks are kept in blocks_. TearDown
 * destroys the control work, frees those blocks and compares the heap block count with the one
 * taken at the start. The functions with the __wrap_ prefix receive the camera, grid, arm, ride-on
 * and map calls and either write to rec or answer from it, so a test fills rec before the call it
 * examines and reads it afterwards.
 */
#include "tests/src/game/efct/magic/magic_fixture.h"

#include "tests/src/game/efct/magic/battle_fake.h"

#include <cstring>

#include "src/game/efct/efct_slg_camera.h"
#include "src/game/g_camera.h"
#include "tests/support/efct_inst.h"
#include "tests/support/efct_node.h"
#include "zu/sys/zu_memory.h"

namespace mctest {

Record rec;

namespace {

EfctHeader* create(void*) {
    EfctHeader* h = static_cast<EfctHeader*>(zuCalloc(1, sizeof(EfctHeader)));
    return EfctHeaderInit(h, nullptr, 0, 0, 0);
}
int destroy(EfctHeader* h) {
    zuFree(h);
    return 1;
}
int start(EfctHeader* h) {
    h->core.flg |= EFCT_FLG_VISIBLE;
    EfctBasicStartInst(h);
    return 1;
}

EfctBasicFunc table() {
    // The empty initialiser leaves the hooks not named below null, so a plain effect has just
    // create, destroy and start.
    EfctBasicFunc f = {};
    f.createFunc = create;
    f.destroyFunc = destroy;
    f.startFunc = start;
    return f;
}
const EfctBasicFunc plainTable = table();

}  // namespace

std::vector<u32> WaitScript(float seconds) { return script({inst(EFCT_INST_WAIT_TIME, seconds), inst(EFCT_INST_END)}); }

void McTest::SetUp() {
    rec = Record{};
    battle = BattleFake{};
    // Taken before any engine set-up, so whatever is allocated from here on must be gone again
    // when TearDown compares.
    heapBlocks_ = zuMemBlockCount();
    // The effect camera works on the camera contexts, brought up first as at boot.
    gInitCameraContext();
    EfctControlWorkCreate();
    EfctControlWorkSetFuncTable(TYPE_PLAIN, &plainTable);
}

void McTest::TearDown() {
    // The control work goes first, while the descriptions and characters in blocks_ still exist.
    // The blocks must be freed before the count, or they would be reported as left over; a test
    // must not free one itself, as it would be freed twice.
    EfctControlWorkDestroy();
    for (void* b : blocks_) zuFree(b);
    blocks_.clear();
    EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
}

void* McTest::Alloc(size_t size) {
    void* p = zuCalloc(1, static_cast<int>(size));
    blocks_.push_back(p);
    return p;
}

EfctInitData* McTest::Node(int id, const char* name, std::vector<EfctInitData*> children,
                           std::vector<std::vector<u32>> scripts, const mk::Bytes& typeData) {
    return EfctTestNode(blocks_, id, name, children, scripts, typeData.data(), typeData.size());
}

EfctMagicControlInitData* McTest::McRecord(const mk::EfctMagicControlDesc& desc) {
    const mk::Bytes bytes = mk::BuildEfctMagicControlRecord(desc);
    // The built bytes die with this function, so they are copied into a fixture block that
    // outlives it; the record is then made usable in place there.
    void* data = Alloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    return static_cast<EfctMagicControlInitData*>(EfctMagicControlUnserialize(data, 0));
}

EfctInitData* McTest::McNode(int id, const char* name, const mk::EfctMagicControlDesc& desc,
                             std::vector<EfctInitData*> children, std::vector<std::vector<u32>> scripts) {
    EfctInitData* n = Node(id, name, std::move(children), std::move(scripts));
    n->initData.set(McRecord(desc));
    return n;
}

SubCharacter* McTest::Chara(float x, float y, float z, u32 id) {
    auto* sc = static_cast<SubCharacter*>(Alloc(sizeof(SubCharacter)));
    for (int i = 0; i < 4; i++) sc->mat.m[i][i] = 1.0f;
    // Row 3 is the translation, and pos repeats it. Tests that move a character later write just
    // the copy that the examined code reads.
    sc->mat.v[3] = zuFVec{x, y, z, 1.0f};
    sc->pos = zuFVec{x, y, z, 1.0f};
    sc->id = id;
    return sc;
}

}  // namespace mctest

using mctest::rec;

// ---- the services outside, recorded ----

extern "C" {

// The linker's wrap option redirects calls to these names, which are the mangled C++ names behind
// __wrap_. The parameter types must match the mangled part by hand, since extern "C" leaves
// nothing to check them.
void __wrap__Z27SlgCamera_SetViewGridOffsetPK6zuFVec(const zuFVec* v) { rec.offsets.push_back(*v); }
void __wrap__Z30SlgCamera_SetViewPosOffsetModei(int onoff) { rec.offsetMode = onoff; }
void __wrap__Z27SlgCamera_SetViewCursorModei(int onoff) { rec.calls.push_back("cursor " + std::to_string(onoff)); }
void __wrap__Z21SlgCamera_SetViewGridPK11SLGGRID_POS(const SLGGRID_POS* g) {
    rec.grid = *g;
    rec.gridTime = 0.0f;
}
void __wrap__Z27SlgCamera_SetViewGridByTimePK11SLGGRID_POSf(const SLGGRID_POS* g, float t) {
    rec.grid = *g;
    rec.gridTime = t;
}
void __wrap__Z31SlgCamera_SetCameraModeFromEfctif(int mode, float) {
    rec.calls.push_back("mode " + std::to_string(mode));
}
void __wrap__Z36SlgCamera_ReserveCursorMarginModeSeti(int mode) {
    rec.calls.push_back("margin " + std::to_string(mode));
}
// Cells are 10 units wide: column from x, row from z.
void __wrap__Z18SlgGrid_GetGridPosP11SLGGRID_POSPK6zuFVec(SLGGRID_POS* g, const zuFVec* p) {
    // The cast drops the fraction towards zero: x = 25 gives column 2, while x = -5 gives column 0
    // and not -1.
    g->h = static_cast<s8>(p->x / 10.0f);
    g->v = static_cast<s8>(p->z / 10.0f);
}
void __wrap__Z20SlgGlmSetLeftArmDispP12SubCharacteri(SubCharacter*, int mode) {
    rec.calls.push_back("left arm " + std::to_string(mode));
}
void __wrap__Z21SlgGlmSetRightArmDispP12SubCharacteri(SubCharacter*, int mode) {
    rec.calls.push_back("right arm " + std::to_string(mode));
}
int __wrap__Z22SlgAccess_GetRideOnPosP12SubCharacterP6zuFVec(SubCharacter* sc, zuFVec* pos) {
    if (!sc || sc != rec.rider || !rec.mount) return 0;
    *pos = rec.mount->pos;
    return 1;
}
SubCharacter* __wrap__Z24SlgAccess_GetRideOnCharaP12SubCharacter(SubCharacter* sc) {
    return sc && sc == rec.rider ? rec.mount : nullptr;
}
int __wrap__Z29gMapEffectGetEfctNoByUniqueIDi(int id) {
    // Recorded before the search, so an unknown id still leaves its "unique" entry although the
    // answer is -1.
    rec.calls.push_back("unique " + std::to_string(id));
    auto it = rec.effectNo.find(id);
    return it == rec.effectNo.end() ? -1 : it->second;
}
EfctHeader* __wrap__Z23gMapEffectGetEfctHeaderi(int no) {
    auto it = rec.effect.find(no);
    return it == rec.effect.end() ? nullptr : it->second;
}
void __wrap__Z15gMapEffectStarti(int no) { rec.calls.push_back("start " + std::to_string(no)); }
void __wrap__Z14gMapEffectStopii(int no, int fade) {
    rec.calls.push_back("stop " + std::to_string(no) + " " + std::to_string(fade));
}
int __wrap__Z24gMapSceneGetCurrentMapIDv() { return rec.mapID; }

}  // extern "C"
