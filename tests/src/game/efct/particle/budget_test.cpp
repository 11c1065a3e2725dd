// Stored counts that multiply a particle work's frame and the heap it holds,
// each at its largest stored value over a full table, and trees whose nodes
// and copies multiply works: the frames end in a bounded time, the engine
// heap holds, and destruction gives it all back (a copied force-field table
// with a tree that cannot be made included).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_p_r_point_epu.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/g_particle.h"
#include "src/sys/s_main.h"
#include "src/sys/s_task.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tests/support/efct_node.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/efct_render_builder.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

class WorkBudget : public DrawTest {};

// A full table from the first frame: births per frame stop at pNumMax.
constexpr const char* FULL = "particles 65535\nrate 10000000\nlife 10\n";

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += line;
    return s;
}

// renderer: a record with its render type (BuildRenderRecord).
mk::Bytes WithRenderer(const mk::Bytes& renderer) {
    mk::ParticleDesc d = mk::ParticleSampleDesc(10000000.0f, 65535);
    d.ageMax = 10.0f;
    return mk::BuildParticleWorkRecord(mk::BuildParticleData(d), mk::BuildEmitterRecord(mk::SquareEmitterDesc()),
                                       renderer);
}

// A point renderer of n colour keys, all at time 0: a particle past its
// first frame looks its colour up through every key.
mk::Bytes PointRenderer(int n) {
    const std::vector<EfctRGBAKey> keys(static_cast<size_t>(n), EfctRGBAKey{ANIM_KEY_INTERLINEAR, 0.0f, 255, 255, 255, 255});
    return mk::BuildRenderRecord(EFCT_P_POINT, mk::BuildStoredRecord(EfctPPointRenderInitDataUnserializeRecord,
                                                                     mk::Raw(EfctPPointRenderInitData{}),
                                                                     {mk::Keys(keys)}));
}

// The record copied to the heap as a loaded binary holds it (*bytes, freed
// by the caller) and made usable in place.
EfctParticleWorkInitData* LoadRecord(const mk::Bytes& record, void** bytes) {
    *bytes = zuMalloc(static_cast<int>(record.size()));
    std::memcpy(*bytes, record.data(), record.size());
    EfctBasicUnserializeSetSpan(*bytes, static_cast<u32>(record.size()));
    auto* init = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(*bytes, 0));
    EfctBasicUnserializeSetSpan(nullptr, 0);
    return init;
}

TEST_F(WorkBudget, LargestStoredCountsEndTheirFramesAndHoldTheHeap) {
    EfctSpadStackInit();
    EfctControlWorkCreate();
    gParticleInit();
    InitRand(5);
    mk::GroundRenderDesc ground;
    ground.w_seg = ground.h_seg = 65535;
    mk::PlateRenderDesc plate;
    plate.w_seg = plate.h_seg = 255;
    std::string error;
    const struct {
        const char* what;
        mk::Bytes record;
        bool made = true;  // false: the work is refused
    } cases[] = {
        {"records alone", mk::ParticleRecordFromText(FULL, &error)},
        {"emitter shape keys", mk::ParticleRecordFromText(std::string(FULL) + "square 2 1 32767\n", &error), false},
        {"emitter shape keys at the budget", mk::ParticleRecordFromText(std::string(FULL) + "square 2 1 64\n", &error)},
        {"type-9 ring segments", mk::ParticleRecordFromText(std::string(FULL) +
                                                                "sonic 9 2 1 0 0.5 4 65535 65535 0x40\narc 300 100\n",
                                                            &error)},
        {"type-9 rings at the budget", mk::ParticleRecordFromText("particles 16\nrate 100000\nlife 10\n"
                                                                  "sonic 9 2 1 0 0.5 4 255 15 0x40\narc 300 100\n",
                                                                  &error)},
        {"one shell at the budget", mk::ParticleRecordFromText("particles 1\nrate 100\nlife 10\ndome 1 3 0 90 255 255\n",
                                                               &error)},
        {"type-3 ring segments", mk::ParticleRecordFromText(std::string(FULL) + "sonic 3 2 1 0 0.5 4 65535 65535\n",
                                                            &error)},
        {"shell segments", mk::ParticleRecordFromText(std::string(FULL) + "dome 1 3 0 90 255 255\n", &error)},
        {"ground ring segments", WithRenderer(mk::BuildGroundRenderRecord(ground))},
        {"plate segments", WithRenderer(mk::BuildPlateRenderRecord(plate))},
        {"bolt nodes and branches", mk::ParticleRecordFromText(std::string(FULL) + "lightning 1000 255 4\n", &error)},
        {"bolt branches over 100", mk::ParticleRecordFromText("particles 100\nrate 10000\nlife 10\nlightning 1000\n",
                                                              &error)},
        {"ribbon points and steps", mk::ParticleRecordFromText(std::string(FULL) + "ribbon 255 255\n", &error)},
        {"ribbons of one point", mk::ParticleRecordFromText(std::string(FULL) + "ribbon 1\n", &error)},
        {"bolts of no nodes", mk::ParticleRecordFromText(std::string(FULL) + "lightning 1 0 0\n", &error)},
        {"model slots", mk::ParticleRecordFromText(std::string(FULL) + "render model\n", &error)},
        {"ribbon over 4", mk::ParticleRecordFromText("particles 4\nrate 1000\nlife 10\nribbon 255 255\n", &error)},
        {"turbulence octaves", mk::ParticleRecordFromText(FULL + Repeat("turbulence 1 1 64\n", 64), &error)},
        {"turbulence at the budget",
         mk::ParticleRecordFromText("particles 16384\nrate 10000000\nlife 10\nturbulence 1 1 64\n", &error)},
        {"forces", mk::ParticleRecordFromText(FULL + Repeat("gravity 1\n", 64), &error)},
        {"point colour keys", WithRenderer(PointRenderer(65535))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.record.empty()) << error;
        const int heap = zuMemBlockCount();
        void* bytes = nullptr;
        EfctParticleWorkInitData* init = LoadRecord(c.record, &bytes);
        ASSERT_NE(init, nullptr);
        EfctParticleWork* w = EfctParticleWorkCreateFromInitData(init);
        ASSERT_EQ(w != nullptr, c.made);
        if (!w) {
            zuFree(bytes);
            continue;
        }
        EfctParticleWorkStartAnim(w);
        double slowest = 0.0;
        int held = 0, live = 0;
        for (int f = 0; f < 3; f++) {
            const auto start = std::chrono::steady_clock::now();
            EfctParticleWorkUpdate(w, 1.0f / 60.0f);
            EfctParticleWorkRender(w);
            TaskPause();
            TaskStart();
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            held = std::max(held, zuMemSize());
            live = w->particleNum;
        }
        EXPECT_GT(live, 0);
        // Under the sanitizers a work at its budget takes some tenths of a
        // second a frame (more on a loaded machine); without the budgets these
        // took from 9 s (a point's colour keys) to forever, or halted on the
        // heap.
        EXPECT_LT(slowest, 5.0);
        // The engine heap is 24 MiB; a work keeps well inside it.
        EXPECT_LT(held, 16 << 20);
        EfctParticleWorkDestroy(w);
        zuFree(bytes);
        EXPECT_EQ(zuMemBlockCount(), heap);
    }
    EfctControlWorkDestroy();
}

// A particle-parts node of a full table.
mk::EfctNode FullParts(uint16_t id) {
    std::string error;
    mk::EfctNode parts;
    parts.id = id;
    parts.name = "full";
    parts.scripts = {mk::EfctWaitScript(1.0f)};
    parts.typeData = {mk::ParticleRecordFromText(FULL, &error)};
    return parts;
}

// Whole trees whose nodes and copies multiply full particle works: the
// instances hold at most their budget, whatever the tree asks for.
TEST_F(WorkBudget, TreesThatMultiplyWorksHoldTheirBudget) {
    EfctSpadStackInit();
    EfctControlWorkCreate();
    InitRand(5);
    // A magic control copying its magic-control child 127 times at its
    // second initialisation, that child holding a full table.
    mk::EfctBinaryBuilder copies;
    {
        mk::EfctMagicControlDesc root;
        mk::EfctChildCopyDesc c;
        c.nums = 127;
        root.childCopies = {c};
        mk::EfctNode r = mk::EfctMagicControlNode(8, "root", root);
        r.children = {1};
        copies.Add(r);
        mk::EfctNode child = mk::EfctMagicControlNode(8, "copy", mk::EfctMagicControlDesc{});
        child.children = {2};
        copies.Add(child);
        copies.Add(FullParts(2));
    }
    // A magic control of eight full tables as children.
    mk::EfctBinaryBuilder nodes;
    {
        mk::EfctNode r = mk::EfctMagicControlNode(8, "root", mk::EfctMagicControlDesc{});
        for (uint16_t i = 1; i <= 8; i++) r.children.push_back(i);
        nodes.Add(r);
        for (int i = 0; i < 8; i++) nodes.Add(FullParts(static_cast<uint16_t>(20 + i % 4)));
    }
    const struct {
        const char* what;
        mk::Bytes binary;
    } cases[] = {{"copies of a full table", copies.Build()}, {"nodes of full tables", nodes.Build()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int blocks = zuMemBlockCount();
        const int before = zuMemSize();
        std::vector<void*> binary;
        EfctInitData* root = EfctTestAttachBinary(binary, c.binary);
        ASSERT_NE(root, nullptr);
        // The heap raised to its peak so far: the peak then shows what the
        // creation took at its most, refused works included.
        const int peak = zuMemMaxSize();
        void* raise = zuMalloc(peak - zuMemSize());
        EfctHeader* h = EfctBasicCreate(root);
        EXPECT_LE(zuMemMaxSize() - peak, static_cast<int>(EFCT_INSTANCE_HEAP_MAX) + (64 << 10))
            << "a refused work was made before its refusal";
        zuFree(raise);
        ASSERT_NE(h, nullptr);
        EMC2ndInit(h);
        EfctBasicStart(h);
        EfctBasicStartInst(h);
        int held = 0;
        for (int f = 0; f < 3; f++) {
            EfctBasicUpdate(h, 1.0f / 60.0f);
            held = std::max(held, zuMemSize() - before);
        }
        // At least one full work is made, and the rest refused.
        EXPECT_GT(held, 7 << 20);
        EXPECT_LE(held, static_cast<int>(EFCT_INSTANCE_HEAP_MAX) + (64 << 10));
        EfctBasicDestroy(h, 1, 0);
        EXPECT_EQ(EfctControlWorkGetWork()->instanceHeap, 0u);
        zuFree(binary[0]);
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    EfctControlWorkDestroy();
}

// A force-field tree that cannot be made usable (its child table lies over
// the binary's root) refuses the table: a copy that held the trees before
// it and a zero after left the rest to nobody, and the copy's free leaked
// them.
TEST_F(WorkBudget, ForceTableWithATreeThatCannotBeMadeIsRefusedWhole) {
    EfctSpadStackInit();
    EfctControlWorkCreate();
    std::string error;
    mk::EfctNode root;
    root.id = 2;
    root.name = "forces";
    root.typeData = {mk::ParticleRecordFromText("particles 16\nrate 100\nlife 10\ngravity 1\ngravity 2\ngravity 3\n",
                                                &error)};
    ASSERT_FALSE(root.typeData[0].empty()) << error;
    mk::EfctBinaryBuilder b;
    b.Add(root);
    const mk::Bytes binary = b.Build();
    const int blocks = zuMemBlockCount();
    auto* bin = static_cast<EfctBinaryHeader*>(zuMalloc(static_cast<int>(binary.size())));
    std::memcpy(bin, binary.data(), binary.size());
    EfctInitData* node = EfctBinaryHeaderGetData(bin);
    auto* record = reinterpret_cast<char*>(node) + node->initData.addr;
    auto word = [](const char* p) {
        u32 v;
        std::memcpy(&v, p, 4);
        return v;
    };
    const u32 table = word(record + offsetof(EfctParticleWorkInitData, forceFieldDataTable));
    auto* second = reinterpret_cast<EfctInitData*>(record + word(record + table + 4));
    second->childInitData.addr = EeAddr(node) + 8 - EeAddr(second);
    second->childNums = 1;
    ASSERT_EQ(EfctBinaryHeaderCheck(bin, static_cast<u32>(binary.size())), 1);
    EfctBasicUnserializeSetSpan(bin, static_cast<u32>(binary.size()));
    auto* copy = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(record, 1));
    EfctBasicUnserializeSetSpan(nullptr, 0);
    ASSERT_NE(copy, nullptr);
    // The table is refused whole: no copy holds part of it.
    EXPECT_EQ(copy->forceFieldDataTable.get(), nullptr);
    mk::FreeParticleWorkRecordCopy(copy);
    zuFree(bin);
    EXPECT_EQ(zuMemBlockCount(), blocks);
    EfctControlWorkDestroy();
}

}  // namespace

namespace {

// A renderer that takes heap after the work's creation (lightning: its bolts
// at each birth), over a budget filled so that its creation fits and its
// growth does not: nothing past the budget is taken, the heap's peak
// stays within the budget and a fixed slack, and destruction gives it all
// back.
TEST_F(WorkBudget, LateAllocationsStopAtAFullBudget) {
    EfctSpadStackInit();
    EfctControlWorkCreate();
    gParticleInit();
    std::string error;
    const struct {
        const char* what;
        mk::Bytes record;
    } cases[] = {
        {"bolts over 100", mk::ParticleRecordFromText("particles 100\nrate 10000\nlife 10\nlightning 1000\n", &error)},
        {"bolts and branches over 200",
         mk::ParticleRecordFromText("particles 200\nrate 10000\nlife 10\nlightning 1000 255 4\n", &error)},
    };
    // The peak counts what the frames' ends take outside the work's scopes too.
    constexpr int SLACK = 16 << 10;
    EfctControlWork* cw = EfctControlWorkGetWork();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.record.empty()) << error;
        void* bytes = nullptr;
        EfctParticleWorkInitData* init = LoadRecord(c.record, &bytes);
        ASSERT_NE(init, nullptr);
        // Frames of the work; the most the budget held, and the most the heap
        // held over `base` after its creation and each frame (bolts, once
        // made, live on).
        auto run = [&](u32* charged, int* peak) {
            InitRand(5);
            const int base = zuMemSize();
            EfctParticleWork* w = EfctParticleWorkCreateFromInitData(init);
            *charged = cw->instanceHeap;
            *peak = zuMemSize() - base;
            if (w) {
                EfctParticleWorkStartAnim(w);
                for (int f = 0; f < 30; f++) {
                    EfctParticleWorkUpdate(w, 1.0f / 60.0f);
                    EfctParticleWorkRender(w);
                    TaskPause();
                    TaskStart();
                    *charged = std::max(*charged, cw->instanceHeap);
                    *peak = std::max(*peak, zuMemSize() - base);
                    EXPECT_LE(cw->instanceHeap, EFCT_INSTANCE_HEAP_MAX);
                }
            }
            EfctParticleWorkDestroy(w);
            EXPECT_EQ(zuMemSize(), base);
            return w != nullptr;
        };
        // Alone, the work's creation takes `made` and its frames `grown`.
        u32 grown = 0;
        int peak = 0;
        ASSERT_TRUE(run(&grown, &peak));
        ASSERT_EQ(cw->instanceHeap, 0u);
        EfctParticleWork* probe = EfctParticleWorkCreateFromInitData(init);
        const u32 made = cw->instanceHeap;
        EfctParticleWorkDestroy(probe);
        ASSERT_GT(grown, made + 2 * SLACK) << "the frames take too little to show the budget";
        // Room for the creation and half the growth.
        const u32 room = made + (grown - made) / 2;
        void* filler = EfctControlWorkAlloc(static_cast<int>(EFCT_INSTANCE_HEAP_MAX - room), "filler");
        ASSERT_NE(filler, nullptr);
        u32 charged = 0;
        EXPECT_TRUE(run(&charged, &peak));
        EXPECT_LE(peak, static_cast<int>(room) + SLACK) << "heap taken past the budget";
        EXPECT_EQ(cw->instanceHeapReported, 1u);
        EfctControlWorkFree(filler);
        EXPECT_EQ(cw->instanceHeap, 0u);
        EfctControlWorkHeapRoomBack();
        zuFree(bytes);
    }
    EfctControlWorkDestroy();
}

}  // namespace
