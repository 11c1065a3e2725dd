// Stored records of the batching renderers, as the particle builder writes
// them from its text lines: made usable in place and as heap copies inside a
// particle-work record, then drawn through the recording builders.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_r_spherical_sonic.h"
#include "tests/src/game/efct/lens/lens_fixture.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/particle_builder.h"

namespace lens {
namespace {

// Renderer records travel the loading path here: a text line or description becomes bytes, the
// bytes are wrapped in a particle-work record, and that record is unserialized and then drawn or
// inspected. Usable unserializes a bare block, while UsableInBinary puts the record into an effect
// binary first and runs the header check on it. Both set the unserializer's span just before the
// call and clear it right after, so nothing carries over to the next record. Draw makes and
// destroys its own render work, which lets one test draw many records in turn.
class RecordTest : public LensTest {
protected:
    // The particle-work record carrying `render`, in an engine-heap block,
    // made usable in place (allocFlg 0) or as a heap copy.
    EfctParticleWorkInitData* Usable(const mk::Bytes& render, int allocFlg) {
        // Sample particle data and a square emitter fill the rest of the record, so the render
        // part is what varies between tests.
        const mk::Bytes bytes = mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc()),
                                                            mk::BuildEmitterRecord(mk::SquareEmitterDesc()), render);
        char* block = Block<char>(static_cast<int>(bytes.size()));
        // The unserializer leaves 32-bit addresses in the record, so the bytes move from the
        // vector to the engine heap, where such addresses reach.
        std::memcpy(block, bytes.data(), bytes.size());
        EfctBasicUnserializeSetSpan(block, static_cast<u32>(bytes.size()));
        // With allocFlg 0 the result lies in the fixture's block and goes with it; with 1 it is a
        // heap copy that the caller gives back through FreeParticleWorkRecordCopy.
        auto* w = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(block, allocFlg));
        EfctBasicUnserializeSetSpan(nullptr, 0);
        return w;
    }
    // The same record as the type data of an effect binary's particle-parts
    // root, made usable against the binary, whose check marks the words of
    // its tree.
    EfctParticleWorkInitData* UsableInBinary(const mk::Bytes& render, int allocFlg) {
        mk::EfctNode root;
        root.id = 2;
        root.name = "particles";
        root.typeData = {mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc()),
                                                     mk::BuildEmitterRecord(mk::SquareEmitterDesc()), render)};
        mk::EfctBinaryBuilder b;
        b.Add(root);
        const mk::Bytes bytes = b.Build();
        auto* bin = reinterpret_cast<EfctBinaryHeader*>(Block<char>(static_cast<int>(bytes.size())));
        std::memcpy(bin, bytes.data(), bytes.size());
        // EXPECT is used because an ASSERT returns without a value, which a function returning a
        // pointer cannot do.
        EXPECT_EQ(EfctBinaryHeaderCheck(bin, static_cast<u32>(bytes.size())), 1);
        EfctInitData* node = EfctBinaryHeaderGetData(bin);
        EfctBasicUnserializeSetSpan(bin, static_cast<u32>(bytes.size()));
        // The node's data address is an offset from the node itself, not from the start of the
        // binary, while the span covers the whole binary.
        auto* w = reinterpret_cast<EfctParticleWorkInitData*>(
            EfctParticleWorkInitDataUnserialize(reinterpret_cast<char*>(node) + node->initData.addr, allocFlg));
        EfctBasicUnserializeSetSpan(nullptr, 0);
        return w;
    }
    // The render record of one renderer line, for a life of 2 s.
    static mk::Bytes Line(const std::string& line) {
        std::istringstream in(line);
        std::string key, word;
        in >> key;
        std::vector<float> v;
        std::vector<std::string> names;
        while (in >> word) {
            // The first character alone decides: "layers 1 16 three one" gives the values 1 and 16
            // and the names three and one. A fraction needs its leading zero, as .5 would be taken
            // for a name.
            if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')
                v.push_back(std::stof(word));
            else
                names.push_back(word);
        }
        mk::BatchRenderText t;
        EXPECT_TRUE(mk::BatchRenderFromText(key, v, names, &t)) << line;
        return mk::BuildBatchRender(t, 2.0f);
    }
    void Draw(EfctParticleWorkInitData* w, int n) {
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->pRenderData.get(), nullptr);
        Work(w->pRenderData->type, w->pRenderData->renderInitData.get());
        EfctParticle* list = Particles(n);
        // The type 3 ring skips particles without this flag, so all are marked and the same Draw
        // serves every renderer tested here.
        for (EfctParticle& p : particles_) p.flag |= PARTICLE_RENDER;
        EfctParticleRenderWorkRender(&renderWork_, nullptr, list, n);
        // The render work goes before the caller frees the record it was made from, and clearing
        // made_ tells the fixture that none is live.
        EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
    }
};

// Each line's record reaches its builder the same way in place and copied.
TEST_F(RecordTest, TextLinesDrawThroughTheirBuilders) {
    struct Case {
        const char* line;
        int type;
        // A plain function pointer accepts only lambdas without captures, so the checks read their
        // results through Rec().
        void (*check)();
    };
    const Case cases[] = {
        {"lens 3 1.0 0.2", EFCT_P_DIST,
         [] {
             ASSERT_EQ(Rec().calls.size(), 1u);
             const BuilderCall& c = Rec().calls[0];
             EXPECT_STREQ(c.builder, "plain");
             EXPECT_EQ(c.nums, 5u);
             EXPECT_FLOAT_EQ(c.size[0], 3.0f * 4.9999995f);
             // The line's 1.0 and 0.2 act as a middle and a spread: 1.0 - 0.2 = 0.8 up to 1.0 +
             // 0.2 = 1.2.
             EXPECT_GT(c.refraction[0], 0.8f);
             EXPECT_LE(c.refraction[0], 1.2f);
             EXPECT_EQ(c.rgba[0] >> 24, 0x80u);
         }},
        {"layers 1 16 three one", EFCT_P_OVERLAP_ANIM,
         [] {
             ASSERT_EQ(Rec().overlaps.size(), 1u);
             EXPECT_STREQ(Rec().overlaps[0].builder, "view");
             // All five particles show the first name, "three", and so have three layers each. The
             // second name still has its animation made, hence the count of two below.
             EXPECT_EQ(Rec().overlaps[0].layers, (std::vector<int>(5, 3)));
             EXPECT_EQ(Rec().animsMade, 2);
         }},
        {"sonic 3 2 1 0 0.5 4 16 1", EFCT_P_SONIC_B,
         [] {
             ASSERT_EQ(Rec().rings.size(), 1u);
             EXPECT_STREQ(Rec().rings[0].builder, "type3");
             // The line's radii 2 and 1 arrive crosswise: the first goes to the builder's lower
             // circle and the second to its upper one.
             EXPECT_FLOAT_EQ(Rec().rings[0].lowerR[0], 2.0f);
             EXPECT_FLOAT_EQ(Rec().rings[0].upperR[0], 1.0f);
         }},
        {"sonic 9 2 1 0 0.5 4 16 2 1024", EFCT_P_NEW_SONIC_B,
         [] {
             ASSERT_EQ(Rec().rings.size(), 1u);
             EXPECT_STREQ(Rec().rings[0].builder, "wave9");
             EXPECT_EQ(Rec().rings[0].nums, 5u);
             // No arc line was given, so the builder receives no arc angles.
             EXPECT_TRUE(Rec().rings[0].divideSheeta.empty());
         }},
        {"dome 1 3 0 90 16 4 512", EFCT_P_SPHERICAL_SONIC,
         [] {
             ASSERT_EQ(Rec().shells.size(), 1u);
             const ShellCall& s = Rec().shells[0];
             EXPECT_TRUE(s.scaled);
             EXPECT_FLOAT_EQ(s.radius[0], 1.0f);
             EXPECT_FLOAT_EQ(s.upperGamma[0], 0.0f);
             // The line gives its angles in degrees and the builder gets radians: 90 becomes pi /
             // 2.
             EXPECT_NEAR(s.lowerGamma[0], 3.14159265f / 2.0f, 1e-6f);
             EXPECT_FLOAT_EQ(s.scale[0].y, 1.0f);
             EXPECT_EQ(s.texFlg, 0);
         }},
    };
    for (const Case& c : cases) {
        for (int allocFlg : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.line << " allocFlg " << allocFlg);
            // Draw has already destroyed its work, so clearing the recording is enough; without
            // that, the checks for exactly one builder call would fail from the second round on.
            Rec() = Record{};
            EfctParticleWorkInitData* w = Usable(Line(c.line), allocFlg);
            Draw(w, 5);
            EXPECT_EQ(w->pRenderData->type, c.type);
            c.check();
            if (allocFlg) mk::FreeParticleWorkRecordCopy(w);
        }
    }
}

TEST_F(RecordTest, ArcsAndParameterBlocksReachTypeNineAndShells) {
    mk::BatchRenderText t;
    ASSERT_TRUE(mk::BatchRenderFromText("sonic", {9, 2, 1, 0, 0.5f, 4, 16, 1, 0, 3}, {}, &t));
    // The arc line adds to the record that the line before it began, so both calls fill the same
    // t. Its 300 becomes the one arc key and its 100 the random range.
    ASSERT_TRUE(mk::BatchRenderFromText("arc", {300, 100}, {}, &t));
    EfctParticleWorkInitData* w = Usable(mk::BuildBatchRender(t, 2.0f), 1);
    ASSERT_NE(w, nullptr);
    const auto* d = static_cast<const EfctSonicBoomInitData2*>(w->pRenderData->renderInitData.get());
    EXPECT_TRUE(d->flg & EFCT_P_R_SONIC_ARC);
    EXPECT_EQ(d->divideRandamSheeta, 100);
    ASSERT_EQ(d->divideSheetaKeyNums, 1);
    EXPECT_EQ(d->divideSheetaKey.get()->sheeta, 300.0f);
    const auto* scale = static_cast<const EfctSonicBoomScaleDistParam*>(d->texParamData.get());
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->topDistScale, 1.2f);
    mk::FreeParticleWorkRecordCopy(w);

    mk::BatchRenderText s;
    ASSERT_TRUE(mk::BatchRenderFromText("dome", {1, 3, 0, 90}, {"one"}, &s));
    ASSERT_TRUE(mk::BatchRenderFromText("arc", {270, 120}, {}, &s));
    // Made usable in place this time, so there is no copy to free at the end.
    w = Usable(mk::BuildBatchRender(s, 2.0f), 0);
    ASSERT_NE(w, nullptr);
    const auto* sd = static_cast<const EfctSphericalSonicInitData*>(w->pRenderData->renderInitData.get());
    // Masking both bits and comparing with one checks two things: the arc is on, and the
    // no-texture bit is off because the line names an animation.
    EXPECT_EQ(sd->flg & (EFCT_P_R_SHELL_ARC | EFCT_P_R_SHELL_NO_TEX), EFCT_P_R_SHELL_ARC);
    EXPECT_STREQ(sd->texDataName.get(), "one");
    EXPECT_EQ(sd->version, 0);
    EXPECT_EQ(sd->scaleKey.get(), nullptr);
}

// A record whose first key array ends past the binary, or whose last
// animation name runs to the end, leaves the work without its renderer.
TEST_F(RecordTest, BrokenRecordsAreRefused) {
    mk::DistRenderDesc dist;
    // Colours are the one key array that all five descriptions fill.
    dist.colors = {{0, 0.0f, 255, 255, 255, 128}};
    dist.scales = {{0, 0.0f, 1024}};
    mk::OverlapRenderDesc layers;
    layers.colors = dist.colors;
    layers.scales = dist.scales;
    layers.anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    layers.animNames = {"one", "three"};
    mk::SonicBoomRenderDesc ring;
    ring.keys.colors = dist.colors;
    mk::SonicBoom2RenderDesc ring2;
    ring2.keys.colors = dist.colors;
    mk::SphericalSonicRenderDesc shell;
    shell.colors = dist.colors;
    const mk::RecordBreak past = mk::RecordBreak::ArrayPastEnd;
    const mk::Bytes renders[] = {
        mk::BuildRenderRecord(EFCT_P_DIST, mk::BuildDistRenderRecord(dist, past)),
        mk::BuildRenderRecord(EFCT_P_OVERLAP_ANIM, mk::BuildOverlapRenderRecord(layers, past)),
        mk::BuildRenderRecord(EFCT_P_SONIC_B, mk::BuildSonicBoomRenderRecord(ring, past)),
        mk::BuildRenderRecord(EFCT_P_NEW_SONIC_B, mk::BuildSonicBoom2RenderRecord(ring2, past)),
        mk::BuildRenderRecord(EFCT_P_SPHERICAL_SONIC, mk::BuildSphericalSonicRenderRecord(shell, past)),
    };
    for (const mk::Bytes& r : renders) {
        SCOPED_TRACE(static_cast<int>(r[0]));
        for (int allocFlg : {1, 0}) {
            EfctParticleWorkInitData* w = Usable(r, allocFlg);
            // A refusal may show as no work at all or as a work whose render data is null; a work
            // that still has a renderer fails.
            if (w) {
                EXPECT_EQ(w->pRenderData.get(), nullptr);
            }
            if (allocFlg) mk::FreeParticleWorkRecordCopy(w);
        }
    }
    // The table ends before an entry whose name has no end (four letters: no
    // padding after it).
    layers.animNames = {"one", "four"};
    const mk::Bytes cut = mk::BuildOverlapRenderRecord(layers, mk::RecordBreak::NameUnterminated);
    EfctParticleWorkInitData* w = Usable(mk::BuildRenderRecord(EFCT_P_OVERLAP_ANIM, cut), 0);
    ASSERT_NE(w, nullptr);
    const auto* d = static_cast<const EfctPOverlap2DAnimRenderInitData*>(w->pRenderData->renderInitData.get());
    ASSERT_NE(d->texDataTable.get(), nullptr);
    EXPECT_NE(d->texDataTable.get()[0].get(), nullptr);
    // A name without an end costs only its own entry: the render data and the first name stay, and
    // the second entry is null.
    EXPECT_EQ(d->texDataTable.get()[1].get(), nullptr);
}

// A texture table laid over the record's own scale count would turn that
// count into the low byte of an entry's address when fixed in place: the
// table is refused and the count kept, in place and copied.
TEST_F(RecordTest, TextureTableOverTheRecordIsRefused) {
    mk::OverlapRenderDesc layers;
    layers.colors = {{0, 0.0f, 255, 255, 255, 128}};
    layers.anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    layers.scales = {{0, 0.0f, 1024}, {0, 1.0f, 512}, {0, 2.0f, 256}, {0, 3.0f, 128}};
    layers.animNames = {"one"};
    mk::Bytes r = mk::BuildOverlapRenderRecord(layers);
    // A copy of the table's entry and its name at 0x104, which the scale
    // group's word (4 keys, loop start 1) names as a table entry.
    constexpr u32 ENTRY = 0x104;
    u32 table, entry;
    // In the built bytes the table and its entries are still offsets from the start of the record,
    // so they index r directly.
    std::memcpy(&table, &r[offsetof(EfctPOverlap2DAnimRenderInitData, texDataTable)], 4);
    std::memcpy(&entry, &r[table], 4);
    // The resize below must only grow the record; one already longer than 0x104 would lose its
    // tail.
    ASSERT_LT(r.size(), ENTRY);
    // The bytes go through a vector of their own, since a vector may not insert a range taken from
    // itself.
    const mk::Bytes tex(r.begin() + entry, r.begin() + entry + 12);
    r.resize(ENTRY);
    r.insert(r.end(), tex.begin(), tex.end());
    constexpr u32 SCALE_GROUP = offsetof(EfctPOverlap2DAnimRenderInitData, keys.scaleKeyNums);
    ASSERT_EQ(r[SCALE_GROUP], 4);
    // Stored low byte first, 0x104 is 04 01 00 00: the count byte keeps its 4, so the word works
    // both as the scale group and as a table entry.
    mk::SetU32(r, SCALE_GROUP, ENTRY);
    // The table now starts at the scale group's word, and the entry named there is a well-formed
    // copy, so it is the overlap that gets tested.
    mk::SetU32(r, offsetof(EfctPOverlap2DAnimRenderInitData, texDataTable), SCALE_GROUP);
    for (int allocFlg : {1, 0}) {
        EfctParticleWorkInitData* w = UsableInBinary(mk::BuildRenderRecord(EFCT_P_OVERLAP_ANIM, r), allocFlg);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->pRenderData.get(), nullptr);
        const auto* d = static_cast<const EfctPOverlap2DAnimRenderInitData*>(w->pRenderData->renderInitData.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->keys.scaleKeyNums, 4) << allocFlg;
        EXPECT_EQ(d->texDataTable.get(), nullptr) << allocFlg;
        if (allocFlg) mk::FreeParticleWorkRecordCopy(w);
    }
}

TEST_F(RecordTest, TextLinesOutOfShapeAreRefused) {
    // The first text has an arc with nothing before it and the last an arc after a lens; the
    // accepted text below puts its arc after a type 9 ring.
    for (const char* text : {"arc 300\n", "lens 1 1 x\n", "layers 1 0\n", "sonic 5 2 1 0 0 4\n",
                             "sonic 9 2 1 0 0 4 0\n", "sonic 9 2 1 0 0 4 16 1 0 5\n", "dome 1 1 0 90 16 300\n",
                             "sonic 3 2 1 0 0 4 a b\n", "lens 2 1\narc 90\n"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_TRUE(mk::ParticleRecordFromText(text, &error).empty());
        EXPECT_NE(error.find("line"), std::string::npos);
    }
    std::string error;
    // A random range of 400, more than a full turn, is no error in the text; the ring renderer
    // itself keeps the start below 360.
    EXPECT_FALSE(mk::ParticleRecordFromText("rate 5\nsonic 9 2 1 0 0 4\narc 90 400\n", &error).empty()) << error;
}

}  // namespace
}  // namespace lens
