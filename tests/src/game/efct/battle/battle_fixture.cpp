/*
 * Gives the battle tests a running effect control work with one minimal effect type, and stands in
 * for the services that the tested modules call. SetUp clears the global record and then builds
 * the control work, so a test sets its answers in the record afterwards. The wrapped functions
 * read those answers or append a line to the record's call list, which the test compares. Memory
 * from Alloc belongs to the fixture. TearDown frees it after destroying the control work and then
 * checks that the engine heap is back at its starting block count.
 */
#include "tests/src/game/efct/battle/battle_fixture.h"

#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_camera.h"
#include "src/map3d/m3_sc.h"
#include "tests/support/efct_inst.h"
#include "tests/support/efct_node.h"
#include "zu/sys/zu_memory.h"

struct EfctFrame;
struct SubCharacter;

namespace efctbattle {

Record rec;

namespace {

// The block comes zeroed and is paired with destroy, which returns it to the same heap. One size
// serves each id registered in SetUp.
EfctHeader* create(void*) {
    // Room after the head for a particle or light work, or a magic control's
    // fields (the runtime counts the effect models of a magic-control id).
    constexpr size_t size = std::max(sizeof(EfctLightWork), sizeof(EfctMagicControl) + 64);
    EfctHeader* h = static_cast<EfctHeader*>(zuCalloc(1, size));
    return EfctHeaderInit(h, nullptr, 1, 1, 1);
}
int destroy(EfctHeader* h) {
    zuFree(h);
    return 1;
}
int start(EfctHeader* h) {
    EfctBasicStartInst(h);
    return 1;
}

// Entries that are not set stay null; the tests get by with create, destroy and start.
EfctBasicFunc table() {
    EfctBasicFunc f = {};
    f.createFunc = create;
    f.destroyFunc = destroy;
    f.startFunc = start;
    return f;
}
// Lives for the whole run, so the address registered in SetUp stays valid across tests.
const EfctBasicFunc testTable = table();

}  // namespace

void BattleTest::SetUp() {
    rec = Record{};
    // Counted before the control work exists, so the comparison in TearDown covers that work as
    // well as the effects made by a test.
    heapBlocks_ = zuMemBlockCount();
    // The effect camera works on the camera contexts, brought up first as at boot.
    gInitCameraContext();
    EfctControlWorkCreate();
    // The table can be registered once the control work has been created, not before. All four ids
    // share it.
    for (int id : {TYPE_PLAIN, TYPE_MAGIC, 2, 16}) EfctControlWorkSetFuncTable(id, &testTable);
}

void BattleTest::TearDown() {
    // Goes first because effects that are still alive refer to nodes and characters held in
    // blocks_.
    EfctControlWorkDestroy();
    for (void* b : blocks_) zuFree(b);
    blocks_.clear();
    EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
}

// Returns zeroed memory without running constructors, so a test sets the fields it needs. The
// caller must not free it, as TearDown does.
void* BattleTest::Alloc(size_t size) {
    void* p = zuCalloc(1, size);
    blocks_.push_back(p);
    return p;
}

// Lays the characters out in one table: sources, then targets, then extras. Counts of 2, 3 and 1
// give ids 1 and 2 for the sources, 3 to 5 for the targets and 6 for the extra. The counts are
// stored as u8 and must stay below 256.
EfctMagicControl* BattleTest::MagicControl(int sources, int targets, int extras, int eModels) {
    auto* emc = static_cast<EfctMagicControl*>(Alloc(sizeof(EfctMagicControl)));
    emc->sourceMaxNums = static_cast<u8>(sources);
    emc->targetMaxNums = static_cast<u8>(targets);
    emc->extraMaxNums = static_cast<u8>(extras);
    emc->eModelMaxNums = static_cast<u8>(eModels);
    auto chara = [this](u32 id) {
        auto* sc = static_cast<SubCharacter*>(Alloc(sizeof(SubCharacter)));
        sc->chara_id = id;
        // The id doubles as the x position, so a test can tell from a position whose it is.
        sc->pos = zuFVec{static_cast<float>(id), 0.0f, 0.0f, 1.0f};
        return sc;
    };
    const int n = sources + targets + extras;
    // One entry more than needed: the request is not empty when the counts are 0, and a zeroed
    // entry ends the table.
    emc->charaControl = static_cast<EMCCharaControl*>(Alloc(sizeof(EMCCharaControl) * (n + 1)));
    for (int i = 0; i < n; i++) emc->charaControl[i].subChara = chara(static_cast<u32>(i + 1));
    emc->eModelControl = static_cast<EMCCharaControl*>(Alloc(sizeof(EMCCharaControl) * (eModels + 1)));
    for (int i = 0; i < eModels; i++) emc->eModelControl[i].subChara = chara(static_cast<u32>(101 + i));
    return emc;
}

EfctInitData* BattleTest::Node(int id, const char* name, std::vector<EfctInitData*> children, std::vector<u32> script) {
    // An empty script becomes the single instruction 0, so the node still has something to run.
    if (script.empty()) script = inst(0);
    return EfctTestNode(blocks_, id, name, children, {script});
}

}  // namespace efctbattle

using efctbattle::rec;

extern "C" {
int __wrap__Z31EfctGetEnchantEfctIDFromMagicIDi(int) { return rec.enchantKind; }
int __wrap__Z39EfctCheckSpecialTypeMagicFromEfctDataIDi(int) { return rec.special; }
int __wrap__Z29EfctControlWorkPrepareMagicSEii(int, int) { return rec.prepareReady; }
int __wrap__Z34EfctControlWorkCheckPrepareMagicSEii(int, int) { return rec.checkReady; }
// Looks the number up in the lists set by the test and gives -1 for a side, reaction or position
// outside them. With {2} in the list, position 0 gives 2 and position 1 gives -1.
int __wrap__Z21EMCGetReactionCharaIDP10EfctHeaderiii(EfctHeader*, int side, int reaction, int no) {
    if (side < 0 || side > 1 || reaction < 1 || reaction > 2) return -1;
    const std::vector<int>& list = rec.reaction[side][reaction - 1];
    // The range is checked before the list is indexed; the cast comes after the test for negative
    // numbers.
    return no >= 0 && no < static_cast<int>(list.size()) ? list[static_cast<size_t>(no)] : -1;
}
// A target's null n lies at (100 + n, nullNo, 0).
int __wrap__Z24EMCGetTargetCharaNullPosP10EfctHeaderiiP6zuFVec(EfctHeader*, int charaNo, int nullNo, zuFVec* pos) {
    if (charaNo < 0) return 0;
    *pos = zuFVec{100.0f + static_cast<float>(charaNo), static_cast<float>(nullNo), 0.0f, 1.0f};
    return 1;
}
// Null unless the test supplies a frame.
EfctFrame* __wrap__Z26EMCAttachFrameToTargetBoneP10EfctHeaderiii(EfctHeader*, int, int, int) { return rec.charaFrame; }
// A code counts as still loading for as long as the test keeps it in the list; removing it
// completes the load.
int __wrap__Z13gDataLoadSynci(int code) {
    for (int c : rec.syncQueued)
        if (c == code) return 1;
    return 0;
}
void __wrap__Z22EMCSetSourceBtlCharaIDP10EfctHeaderii(EfctHeader*, int index, int no) {
    rec.calls.push_back("source " + std::to_string(index) + "=" + std::to_string(no));
}
void __wrap__Z22EMCSetTargetBtlCharaIDP10EfctHeaderii(EfctHeader*, int index, int no) {
    rec.calls.push_back("target " + std::to_string(index) + "=" + std::to_string(no));
}
// Numbers start at 100 and rise by one per call, so a stored sound handle is not easily confused
// with the sound number that was asked for.
int __wrap__Z15EfctBasicSDCalliP9EfctFrame(int no, EfctFrame*) {
    rec.calls.push_back("call " + std::to_string(no));
    return rec.nextSound++;
}
// The callback is dropped and not run. Returning the character makes the hook null exactly when
// the character is.
void* __wrap__Z21EfctSetCharaPreRenderP12SubCharacterPFiP10EfctHeaderES2_i(SubCharacter* scp, int (*)(EfctHeader*),
                                                                          EfctHeader*, int) {
    return scp;   // the character stands for its hook
}
void* __wrap__Z22EfctSetCharaPostRenderP12SubCharacterPFiP10EfctHeaderES2_i(SubCharacter* scp, int (*)(EfctHeader*),
                                                                           EfctHeader*, int) {
    return scp;
}
void __wrap__Z23EfctClearCharaPreRenderPv(void*) { rec.calls.push_back("clear pre"); }
void __wrap__Z24EfctClearCharaPostRenderPv(void*) { rec.calls.push_back("clear post"); }
void __wrap__Z20EfctBasicSDCallCleariP9EfctFrame(int index, EfctFrame*) {
    rec.calls.push_back("clear " + std::to_string(index));
}
// What the magics leave of the camera, quakes, lights and filters.
void __wrap__Z37EfctBasicCameraTransitionSystemCameraf(float time) { rec.calls.push_back("EfctBasicCameraTransitionSystemCamera " + std::to_string(static_cast<int>(time))); }
void __wrap__Z37EfctBasicCameraTransitionSystemLookAtf(float time) { rec.calls.push_back("EfctBasicCameraTransitionSystemLookAt " + std::to_string(static_cast<int>(time))); }
void __wrap__Z36EfctBasicCameraTransitionSystemAnglef(float time) { rec.calls.push_back("EfctBasicCameraTransitionSystemAngle " + std::to_string(static_cast<int>(time))); }
void __wrap__Z35EfctBasicCameraTransitionSystemRollf(float time) { rec.calls.push_back("EfctBasicCameraTransitionSystemRoll " + std::to_string(static_cast<int>(time))); }
// The amplitude comes first and the time second, both cut to whole numbers.
void __wrap__Z34EfctCameraQuakeSetVerticalQuakeAmpff(float v, float time) {
    rec.calls.push_back("EfctCameraQuakeSetVerticalQuakeAmp " + std::to_string(static_cast<int>(v)) + " " + std::to_string(static_cast<int>(time)));
}
void __wrap__Z36EfctCameraQuakeSetHorizontalQuakeAmpff(float v, float time) {
    rec.calls.push_back("EfctCameraQuakeSetHorizontalQuakeAmp " + std::to_string(static_cast<int>(v)) + " " + std::to_string(static_cast<int>(time)));
}
void __wrap__Z22EfctAmbientChangeResetf(float time) { rec.calls.push_back("EfctAmbientChangeReset " + std::to_string(static_cast<int>(time))); }
void __wrap__Z23EfctMapLightChangeResetf(float time) { rec.calls.push_back("EfctMapLightChangeReset " + std::to_string(static_cast<int>(time))); }
void __wrap__Z21EfctFilterSetFakeBlurff(float v, float time) {
    rec.calls.push_back("EfctFilterSetFakeBlur " + std::to_string(static_cast<int>(v)) + " " + std::to_string(static_cast<int>(time)));
}
void __wrap__Z17EfctBGFilterResetf(float time) { rec.calls.push_back("EfctBGFilterReset " + std::to_string(static_cast<int>(time))); }
}
