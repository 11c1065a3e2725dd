/*
 * Tests the model file functions and the per-instance work block on small models made in memory. A
 * description is built into a heap copy, sometimes spoiled on the way, and ModelCheck must accept
 * or refuse it. For other tests ModelInitWork then prepares a work block, and lookups, flags,
 * texture substitutes and texture matrices are read and written through the model and its work
 * together. The prebuilt part packet is run through VIF1 to compare the resulting vector memory.
 * The function table, the substitution levels and the projection table are global, so the tests
 * that use them reset them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/vif/vif.h"
#include "src/sys/s_model.h"
#include "src/sys/s_model_tex.h"
#include "src/sys/s_tex_fake.h"
#include "tests/src/sys/model/model_fixture.h"

namespace {

using mk::ModelDesc;

// The result points into the heap copy, so a write through it changes the very bytes that
// ModelCheck reads next.
Part* FirstVu1(const HeapModel& m) { return ModelVu1Parts(m.model); }

TEST(ModelFile, BuilderModelsPassTheCheck) {
    for (const ModelDesc& d : {mk::QuadModel(), mk::BigSkeletonModel(), mk::ClusterModel(),
                               mk::TwoGroupModel()}) {
        HeapModel m(d);
        EXPECT_EQ(ModelCheck(m.model, m.size), 1);
    }
}

TEST(ModelFile, IdentityDecidesByTheUpperHalf) {
    struct Case {
        u32 id;
        // The low half may hold anything, as 0xFFFF1234 shows. 0xFFFE0003 is the id ModelInitWork
        // puts in a work block, so a work passed as a model is refused too.
        int valid;
    } cases[] = {{0xFFFF0000u, 1}, {0xFFFF1234u, 1}, {0xFFFFFFFFu, 1}, {0xFFFE0003u, 0}, {0x7FFF0000u, 0}, {0, 0}};
    for (const Case& c : cases) {
        ModelDesc d = mk::QuadModel();
        d.id = c.id;
        HeapModel m(d);
        EXPECT_EQ(ModelLooksValid(m.model), c.valid) << std::hex << c.id;
        EXPECT_EQ(ModelCheck(m.model, m.size), c.valid) << std::hex << c.id;
    }
}

// Files come from the disc: anything pointing outside the file, or an
// index beyond its table, is refused before it is used.
TEST(ModelFile, CheckRefusesOutOfRangeData) {
    struct Case {
        const char* what;
        // Takes the whole HeapModel, not just its bytes, so a case can also shorten the size given
        // to ModelCheck while the block stays as it is.
        std::function<void(HeapModel&)> spoil;
    };
    // Each entry breaks one thing in the quad model. Index 1 is already one past the end in its
    // texture, group and bone tables, so these cases test the exact bound.
    const Case cases[] = {
        {"truncated", [](HeapModel& m) { m.size -= 16; }},
        {"smaller than a header", [](HeapModel& m) { m.size = 100; }},
        {"texture table past the end", [](HeapModel& m) { m.header()->textures_offset = m.size - 2; }},
        {"box past the end", [](HeapModel& m) { m.header()->box_offset = m.size; }},
        {"too many parts", [](HeapModel& m) { m.header()->n_vu1_parts = 2; }},
        {"part stride of 0", [](HeapModel& m) { FirstVu1(m)->size = 0; }},
        {"tex_index past the table", [](HeapModel& m) { FirstVu1(m)->tex_index = 1; }},
        {"group past the groups", [](HeapModel& m) { FirstVu1(m)->group_id = 1; }},
        {"skeleton number past the bones", [](HeapModel& m) { PartSkeletons(FirstVu1(m))[0] = 1; }},
        {"packet past the part", [](HeapModel& m) { FirstVu1(m)->packet_qwc += 1000; }},
        {"attach point on a missing bone",
         [](HeapModel& m) {
             // Reuse the texture table word as one FuncData record.
             m.header()->n_func_data = 1;
             // The record lies on a word inside the file, so its offset is in range and the bone
             // number is what must be refused.
             m.header()->func_data_offset = m.header()->textures_offset;
             *reinterpret_cast<u32*>(static_cast<char*>(m.model) + m.header()->textures_offset) = 0x00070005;
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that damage from one case cannot cause the refusal
        // expected of the next.
        HeapModel m(mk::QuadModel());
        c.spoil(m);
        EXPECT_EQ(ModelCheck(m.model, m.size), 0) << c.what;
    }
    // Cluster indices are written through: an element naming a node beyond
    // the nodes, or cluster data reaching past them, is refused.
    {
        ModelDesc d = mk::ClusterModel();
        // Changed in the description before building, so the file's offsets stay consistent and
        // the index is the one thing wrong.
        d.clusters[0][0].index = 4;
        HeapModel m(d);
        EXPECT_EQ(ModelCheck(m.model, m.size), 0);
    }
    {
        ModelDesc d = mk::ClusterModel();
        d.vu1_parts[0].cluster_data[0].n = 5;
        HeapModel m(d);
        EXPECT_EQ(ModelCheck(m.model, m.size), 0);
    }
}

// A draw takes one packet-pool block for the skeleton and envelope matrices
// and the cluster nodes; a model needing more than the pool's largest block
// (1 MiB) would halt the engine when drawn, so the check refuses it.
TEST(ModelFile, CheckRefusesWhatTheDrawCannotHold) {
    // Each skeleton and each pair counts 64 bytes, and nodes count 16 bytes each after rounding up
    // to a multiple of four. So 16383 skeletons and 1 pair make 16384 * 64 = 1,048,576 bytes and
    // pass, while a second pair is 64 too many. With 16000 skeletons (1,024,000 bytes), 1536 nodes
    // add 24,576 and land exactly on the limit; 1537 nodes round to 1540 and exceed it.
    struct Case {
        int skeletons, pairs, nodes, valid;
    } cases[] = {
        {17000, 0, 0, 0},      // 1,088,000 bytes of matrices
        {16384, 0, 0, 1},      // exactly 1 MiB
        {16385, 0, 0, 0},
        {16383, 1, 0, 1},
        {16383, 2, 0, 0},
        {16000, 0, 1536, 1},   // nodes count in fours of 16 bytes
        {16000, 0, 1537, 0},
        {0, 0, 65536, 1},
        {0, 0, 65537, 0},
    };
    for (const Case& c : cases) {
        ModelDesc d;
        d.n_groups = 0;
        d.initial.assign(static_cast<size_t>(c.skeletons), mk::Unit());
        for (int j = 0; j < c.pairs; j++) {
            // Pairs and their matrices grow together, one matrix for each pair. Both numbers of a
            // pair are 0, which exists because the rows with pairs have skeletons.
            d.pairs.push_back({0, 0});
            d.pcms.push_back(mk::Unit());
        }
        d.cluster_nodes.assign(static_cast<size_t>(c.nodes), DefaultClusterNode{});
        HeapModel m(d);
        EXPECT_EQ(ModelCheck(m.model, m.size), c.valid) << c.skeletons << " " << c.pairs << " " << c.nodes;
    }
}

TEST(ModelFile, HitDefaultsWithoutHitData) {
    ModelDesc d = mk::QuadModel();
    {
        HeapModel m(d);
        EXPECT_EQ(ModelHitRadius(m.model), 160.0f);
        EXPECT_EQ(ModelHitYMin(m.model), -1000.0f);
        EXPECT_EQ(ModelHitYMax(m.model), 0.0f);
    }
    d.has_hit = true;
    d.hit = {0, 5.0f, 6.0f, 7.0f};   // flag 0: not present, whatever the values
    {
        HeapModel m(d);
        EXPECT_EQ(ModelHitRadius(m.model), 160.0f);
        EXPECT_EQ(ModelHitYMin(m.model), -1000.0f);
        EXPECT_EQ(ModelHitYMax(m.model), 0.0f);
    }
    // With the flag set, the same three values now come back as radius, lowest y and highest y.
    d.hit.flag = 1;
    {
        HeapModel m(d);
        EXPECT_EQ(ModelHitRadius(m.model), 5.0f);
        EXPECT_EQ(ModelHitYMin(m.model), 6.0f);
        EXPECT_EQ(ModelHitYMax(m.model), 7.0f);
    }
}

// The prebuilt packet, sent after the renderer's BASE / OFFSET / STROW,
// leaves the part buffer at the base with every address word rebased and
// every other word as built.
TEST(ModelFile, PartPacketBuildsTheBufferInVectorMemory) {
    HeapModel m(mk::QuadModel());
    const Part* part = FirstVu1(m);
    const mk::PartBuffer expect = mk::MakePartBuffer(mk::QuadModel().vu1_parts[0]);
    // Base 0 would hide a word that was never rebased; at 0x200 a rebased word and an untouched
    // one differ.
    for (u32 base : {0x000u, 0x200u}) {
        VifReset(1);
        // A NOP, BASE, OFFSET 0 and STROW with its four data words. All four row registers hold
        // the base, so an unpack in offset mode adds it to every lane it writes.
        const u32 setup[8] = {0, 0x03000000u | base, 0x02000000u, 0x30000000u, base, base, base, base};
        VifWrite(1, setup, 8);
        // VifWrite counts 32-bit words and packet_qwc counts quadwords, hence the factor of 4.
        VifWrite(1, PartPacket(part), 4 * part->packet_qwc);
        // The packet has to end with the addition mode off, or the next unpack would add the row
        // values to plain data.
        EXPECT_EQ(VifRegs(1)->mode, 0u);
        // VU addresses count quadwords, so base 0x200 is byte offset 0x2000.
        const u32* vu = reinterpret_cast<const u32*>(VuMemory(VU1_DATA_ADDR + 16 * base, 16 * 0x100));
        ASSERT_NE(vu, nullptr);
        const u32* w = expect.words.data();
        EXPECT_EQ(vu[0], 1u);                          // n_node_groups kept
        EXPECT_EQ(vu[2], base + expect.nodes_top);
        EXPECT_EQ(vu[3], base + expect.nodes_end);
        EXPECT_EQ(vu[6], base + expect.strip_top);
        EXPECT_EQ(vu[7], base + expect.strip_end);
        EXPECT_EQ(vu[8], 4u);                          // n_nodes kept
        EXPECT_EQ(vu[9], 0u);                          // skinning kind kept
        EXPECT_EQ(vu[10], base + expect.nodes_top);
        for (int i = 12; i < 16; i++) EXPECT_EQ(vu[i], base + w[i]) << i;   // matrix addresses
        // Node data must arrive bit for bit: the base is added to address words, not to these.
        for (u32 i = 4 * expect.nodes_top; i < 4 * expect.nodes_end; i++) ASSERT_EQ(vu[i], w[i]) << i;
        const u32* strip = vu + 4 * expect.strip_top;
        // Bit 15 marks the first two vertices of the strip, which complete no triangle. The base
        // is added below that bit, and VU1 data addresses stay under 0x400, so the sum cannot
        // carry into the mark. The four nodes start four quadwords apart.
        EXPECT_EQ(strip[0], (base + expect.nodes_top) | 0x8000);
        EXPECT_EQ(strip[1], (base + expect.nodes_top + 4) | 0x8000);
        EXPECT_EQ(strip[2], base + expect.nodes_top + 8);
        EXPECT_EQ(strip[3], base + expect.nodes_top + 12);
        // A bone matrix takes four quadwords, so this is the end of the last one.
        EXPECT_LE(part->data_skeletons_offset + 4 * part->n_skeletons, 0x18Au);
    }
    VifReset(1);
}

// Rounds x, not negative, up to a multiple of k: Round(5, 4) is 8 and Round(8, 4) stays 8.
int Round(int x, int k) { return (x + k - 1) / k * k; }

TEST(ModelWork, SizeFollowsTheLayoutFormula) {
    const int W = MODEL_WORK_FIELDS_SIZE;
    // The rows cover empty tables, one of each kind, odd counts that need padding, and 70 groups,
    // whose 140 flag bytes push the matrices at least two 64-byte steps further.
    struct Case {
        int groups, textures, clusters, skeletons;
    } cases[] = {{0, 0, 0, 0}, {0, 0, 0, 3}, {1, 1, 0, 1}, {3, 5, 7, 11}, {2, 2, 1, 300}, {70, 0, 0, 0}};
    for (const Case& c : cases) {
        ModelDesc d;
        d.n_groups = static_cast<u32>(c.groups);
        d.initial.assign(static_cast<size_t>(c.skeletons), mk::Unit());
        for (int i = 0; i < c.textures; i++) d.textures.push_back(static_cast<u32>(100 + i));
        for (int i = 0; i < c.clusters; i++) d.clusters.push_back({});
        HeapModel m(d);
        // After the fields come two bytes for each group and one for each texture, padded to 4;
        // then two words for each texture and one for each cluster, padded to 64; then the
        // skeleton and texture matrices of 64 bytes each. For {3, 5, 7, 11} that is 11 flag bytes,
        // 68 bytes of tables, 704 of skeleton matrices and 320 of texture matrices, plus padding.
        const int expected =
            64 * (Round(Round(W + 2 * c.groups + c.textures, 4) + 8 * c.textures + 4 * c.clusters, 64) / 64 +
                  c.skeletons) +
            64 * c.textures;
        EXPECT_EQ(ModelWorkSize(m.model), expected) << c.groups << " " << c.textures << " " << c.clusters;

        HeapWork hw(m.model);
        char* base = reinterpret_cast<char*>(hw.work);
        const int mat = Round(Round(W + 2 * c.groups + c.textures, 4) + 8 * c.textures + 4 * c.clusters, 64);
        EXPECT_EQ(reinterpret_cast<char*>(hw.work->matrices) - base, mat);
        EXPECT_EQ(reinterpret_cast<char*>(hw.work->texture_matrices) - base, mat + 64 * c.skeletons);
        // An offset that is a multiple of 64 is not enough: the heap block must start on such an
        // address as well.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(hw.work->matrices) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<char*>(hw.work->textures) - base, Round(W + 2 * c.groups + c.textures, 4));
    }
    // No textures, clusters or groups: the matrices start at the first
    // multiple of 64 after the fields; without skeletons the block ends there.
    ModelDesc d;
    d.n_groups = 0;
    HeapModel m(d);
    EXPECT_EQ(ModelWorkSize(m.model), Round(W, 64));
}

TEST(ModelWork, InitSetsTheDefaults) {
    ModelDesc d = mk::TwoGroupModel();
    // Every component differs, so a matrix copied to the wrong place, or read from the wrong one,
    // shows in the values below.
    d.initial = {mk::Translate(1, 2, 3), mk::Translate(4, 5, 6)};
    d.clusters = {{}, {}};
    HeapModel m(d);
    ModelWork* w = static_cast<ModelWork*>(zuMalloc(ModelWorkSize(m.model)));
    // The block is filled with junk before ModelInitWork runs, so a field it leaves unset cannot
    // pass as a default of 0. HeapWork would initialise the block at once, which is why it is not
    // used here.
    std::memset(w, 0xA5, ModelWorkSize(m.model));
    ModelInitWork(m.model, w);
    EXPECT_EQ(w->id, 0xFFFE0003u);
    for (int g = 0; g < 2; g++) {
        EXPECT_EQ(ModelWorkGroupDrawFlag(w, g), 1);
        EXPECT_EQ(ModelWorkGroupFlashFlag(w, g), 0);
    }
    for (int t = 0; t < 2; t++) {
        EXPECT_EQ(w->textures[t], 0u);
        EXPECT_EQ(w->cluts[t], 0u);
        EXPECT_EQ(ModelWorkTexmatFlagByIndex(w, t), 0);
        EXPECT_EQ(std::memcmp(ModelWorkTexmatByIndex(w, t), &zu_unit_matrix, 64), 0);
    }
    EXPECT_EQ(w->cluster_weights[0], 0.0f);
    EXPECT_EQ(w->cluster_weights[1], 0.0f);
    // Translation is in row 3, so this is the z of the second matrix; the top skeleton matrix is
    // the first, with x = 1.
    EXPECT_EQ(ModelWorkMatrices(w)[1].m[3][2], 6.0f);
    EXPECT_EQ(ModelWorkTopSkeletonMatrix(w)->m[3][0], 1.0f);
    // These bits sit at the ends of the 128-bit set and on both sides of its first 32-bit
    // boundary.
    for (int b : {0, 31, 32, 64, 127}) EXPECT_EQ(ModelWorkEquipmentFlag(w, b), 1);
    EXPECT_EQ(w->flash_color.x, 1.0f);
    EXPECT_EQ(w->flash_color.w, 1.0f);
    EXPECT_EQ(w->draw_hook, nullptr);
    EXPECT_EQ(w->light_check_callback, nullptr);
    EXPECT_EQ(w->lighting_for_part, 0);
    zuFree(w);
}

// A registered function is a plain pointer that captures nothing, so CountFunc reports its calls
// through these globals.
int func_calls;
int func_last_skeleton;
int CountFunc(void*, ModelWork*, int skeleton_no, void* data) {
    func_calls++;
    func_last_skeleton = skeleton_no;
    // The caller passes the address of func_calls as data, which proves that ModelExecFunc hands
    // its argument on unchanged.
    EXPECT_EQ(data, &func_calls);
    return 0;
}

TEST(ModelFile, AttachPoints) {
    ModelDesc d = mk::QuadModel();
    d.initial = {mk::Unit(), mk::Translate(1, 0, 0), mk::Translate(2, 0, 0)};
    // Each record is a skeleton number and a function number. Function 7 appears twice on
    // different skeletons, so the order of the search can be seen.
    d.funcs = {{2, 7}, {1, 7}, {1, 9}};
    HeapModel m(d);
    HeapWork hw(m.model);
    EXPECT_EQ(ModelFuncSkeletonNo(m.model, 7), 2);   // the first record wins
    EXPECT_EQ(ModelFuncMatrix(m.model, hw.work, 7), &hw.work->matrices[2]);
    EXPECT_EQ(ModelFuncSkeletonNo(m.model, 8), -1);
    EXPECT_EQ(ModelFuncMatrix(m.model, hw.work, 8), nullptr);

    ModelFuncInit();
    EXPECT_EQ(ModelExecFunc(m.model, hw.work, &func_calls), 0);   // all entries empty
    ModelSetFunc(9, CountFunc);
    EXPECT_EQ(ModelFunc(9), CountFunc);
    func_calls = 0;
    ModelExecFunc(m.model, hw.work, &func_calls);
    // The two records for function 7 find an empty entry and are passed over; the one for function
    // 9 calls CountFunc with skeleton 1.
    EXPECT_EQ(func_calls, 1);
    EXPECT_EQ(func_last_skeleton, 1);
    // The function table outlives the test, so CountFunc is taken out again.
    ModelFuncInit();
}

TEST(ModelFile, GroupTextures) {
    HeapModel m(mk::TwoGroupModel());
    HeapWork hw(m.model);
    EXPECT_EQ(ModelGetGroupTexture(m.model, 0), 0x1000u);
    EXPECT_EQ(ModelGetGroupTexture(m.model, 1), 0x1001u);   // only a VU0 part uses group 1
    EXPECT_EQ(ModelGetGroupTexture(m.model, 2), 0u);
    EXPECT_EQ(ModelExistTexture(m.model, 0x1001), 1);
    EXPECT_EQ(ModelExistTexture(m.model, 0x1002), 0);
    EXPECT_EQ(ModelExistTextureEnableGroup(m.model, hw.work, 0x1001), 1);
    // Hiding group 1 removes its texture from the search that takes the work, while texture 0x1000
    // of group 0 is still found.
    ModelWorkSetGroupDrawFlag(hw.work, 1, 0);
    EXPECT_EQ(ModelExistTextureEnableGroup(m.model, hw.work, 0x1001), 0);
    EXPECT_EQ(ModelExistTextureEnableGroup(m.model, hw.work, 0x1000), 1);
    EXPECT_EQ(ModelExistTextureEnableGroup(m.model, hw.work, 0x1002), 0);
}

// --- Texture controls -----------------------------------------------------

class ModelTexControls : public testing::Test {
protected:
    // The substitution levels are global, so each test starts from an empty table and the level
    // counts below can be exact.
    void SetUp() override { TexFakeInit(); }
    void TearDown() override { TexFakeQuit(); }
};

TEST_F(ModelTexControls, SubstitutionsArePushedForOneDraw) {
    HeapModel m(mk::TwoGroupModel());
    HeapWork hw(m.model);
    ModelWorkSetTexFake(m.model, hw.work, 0x2000, 0x3000);   // not a texture of this model
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(hw.work->textures[i], 0u);
        EXPECT_EQ(hw.work->cluts[i], 0u);
    }
    // All substitutes 0: one level is still pushed and popped.
    ModelTexFakePush(m.model, hw.work);
    // The level goes up even with no entries, so that a pop matches its push whatever the
    // substitutes are.
    EXPECT_EQ(TexFakeLevel(), 1u);
    EXPECT_EQ(TexFakeCount(), 0);
    ModelTexFakePop(m.model, hw.work);
    EXPECT_EQ(TexFakeLevel(), 0u);

    // The T and C substitutes are separate. Each texture gets one of the two here, and the other
    // lookup must return the number it was given.
    ModelWorkSetTexFakeT(m.model, hw.work, 0x1001, 0x3001);
    ModelWorkSetTexFakeC(m.model, hw.work, 0x1000, 0x3002);
    ModelTexFakePush(m.model, hw.work);
    EXPECT_EQ(TexFakeApplyT(0x1001), 0x3001u);
    EXPECT_EQ(TexFakeApplyC(0x1001), 0x1001u);
    EXPECT_EQ(TexFakeApplyT(0x1000), 0x1000u);
    EXPECT_EQ(TexFakeApplyC(0x1000), 0x3002u);
    ModelTexFakePop(m.model, hw.work);
    EXPECT_EQ(TexFakeApplyT(0x1001), 0x1001u);
    EXPECT_EQ(TexFakeCount(), 0);

    ModelWorkResetTexFake(m.model, hw.work);
    EXPECT_EQ(hw.work->textures[1], 0u);
    EXPECT_EQ(hw.work->cluts[0], 0u);

    // A model without textures pushes nothing.
    ModelDesc d = mk::BigSkeletonModel();
    HeapModel bare(d);
    HeapWork bw(bare.model);
    ModelTexFakePush(bare.model, bw.work);
    EXPECT_EQ(TexFakeLevel(), 0u);
    ModelTexFakePop(bare.model, bw.work);
    EXPECT_EQ(TexFakeLevel(), 0u);
}

TEST_F(ModelTexControls, TextureMatrices) {
    HeapModel m(mk::TwoGroupModel());
    HeapWork hw(m.model);
    EXPECT_EQ(ModelWorkTexmat(m.model, hw.work, 0x1234), nullptr);
    EXPECT_EQ(ModelWorkTexmatFlag(m.model, hw.work, 0x1234), 0);
    ModelWorkSetTexmatFlag(m.model, hw.work, 0x1001, 1);
    // The pointer leads into the work block itself. Texture 0x1001 is the second in the table, so
    // the write shows up at index 1 below.
    ModelWorkTexmat(m.model, hw.work, 0x1001)->m[3][0] = 0.25f;
    EXPECT_EQ(ModelWorkTexmatFlagByIndex(hw.work, 1), 1);
    EXPECT_EQ(ModelWorkTexmatByIndex(hw.work, 1)->m[3][0], 0.25f);
    EXPECT_EQ(ModelWorkTexmatFlag(m.model, hw.work, 0x1000), 0);
    ModelWorkResetTexmat(m.model, hw.work);
    EXPECT_EQ(ModelWorkTexmatFlag(m.model, hw.work, 0x1001), 0);
    EXPECT_EQ(std::memcmp(ModelWorkTexmatByIndex(hw.work, 1), &zu_unit_matrix, 64), 0);
}

TEST_F(ModelTexControls, EquipmentBits) {
    HeapModel m(mk::QuadModel());
    HeapWork hw(m.model);
    ModelWork* w = hw.work;
    // From the initial state (all set), one bit changes alone.
    ModelWorkSetEquipmentFlag(w, 64, 0);
    for (int b = 0; b < 128; b++) ASSERT_EQ(ModelWorkEquipmentFlag(w, b), b != 64) << b;
    ModelWorkSetEquipmentFlag(w, 64, 1);
    for (int b = 0; b < 128; b++) ASSERT_EQ(ModelWorkEquipmentFlag(w, b), 1) << b;
    // A full mask with flag 0 clears the whole set, the opposite of the state after ModelInitWork.
    ModelWorkSetEquipmentFlagMulti(w, ~static_cast<u_long128>(0), 0);
    // Bit 64 is the first of the upper half; a shift done in 64 bits would miss it or touch bit 0
    // instead.
    ModelWorkSetEquipmentFlag(w, 64, 1);
    for (int b = 0; b < 64; b++) ASSERT_EQ(ModelWorkEquipmentFlag(w, b), 0) << b;
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 64), 1);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 127), 0);
    ModelWorkSetEquipmentFlag(w, 127, 1);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 127), 1);
    ModelWorkSetEquipmentFlag(w, 64, 0);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 64), 0);
    // Multi: bits under the mask take the flag's, the rest stay.
    const u_long128 mask = (static_cast<u_long128>(1) << 100) | 0x3;
    // Bit 50 is set here but is outside the mask, so it must stay 0. Bit 127 is outside the mask
    // too and keeps the 1 it got above.
    const u_long128 flag = (static_cast<u_long128>(1) << 100) | 0x1 | (static_cast<u_long128>(1) << 50);
    ModelWorkSetEquipmentFlagMulti(w, mask, flag);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 0), 1);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 1), 0);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 50), 0);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 100), 1);
    EXPECT_EQ(ModelWorkEquipmentFlag(w, 127), 1);
}

TEST_F(ModelTexControls, ProjectionTable) {
    ModelTexProjReset();
    EXPECT_EQ(ModelTexProjMaxEntries(), 64);
    for (int i = 0; i < 64; i++) {
        // A result of 0 means a new entry was taken, and the setters that follow write to that
        // entry.
        ASSERT_EQ(ModelTexProjNew(), 0);
        ModelTexProjSetTexNo(static_cast<u32>(i));
    }
    EXPECT_EQ(ModelTexProjNew(), 1);   // full: the spare entry takes the writes
    ModelTexProjSetTexNo(999);
    ModelTexProjSetFalloff(1.0f, 100.0f, 300.0f);
    ModelTexProjSetCLAMP(1);
    EXPECT_EQ(ModelTexProjNEntries(), 64);
    // The line falls from 128 at distance 100 to 0 at distance 300: the slope is -128 / 200 =
    // -0.64 and the constant 0.64 * 300 = 192.
    EXPECT_FLOAT_EQ(ModelTexProjFA(), -0.64f);
    EXPECT_FLOAT_EQ(ModelTexProjFB(), 192.0f);
    // The mode goes into both wrap fields of the GS CLAMP register, two bits each: 1 | 1 << 2 = 5.
    EXPECT_EQ(ModelTexProjCLAMP(), 5u);

    // With a null argument all 64 entries stay valid.
    ModelTexProjClip(nullptr);
    EXPECT_EQ(ModelTexProjNValidEntries(), 64);
    ModelTexProjNthValid(63);
    // The last real entry still has its own number and CLAMP 0, so the writes made while the table
    // was full did not reach it.
    EXPECT_EQ(ModelTexProjTexNo(), 63u);
    EXPECT_EQ(ModelTexProjCLAMP(), 0u);
    ModelTexProjReset();
    EXPECT_EQ(ModelTexProjNEntries(), 0);
}

}  // namespace
