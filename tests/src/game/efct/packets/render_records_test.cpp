// The trail, lightning and blade renderer records as
// tools/lib/efct_render_builder writes them: made usable by the renderers'
// unserializers in place and as heap copies, and mkefct's sample particle
// systems of render types 13 to 15 drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_ostrale2.h"
#include "src/game/efct/efct_p_r_ostrale.h"
#include "src/game/efct/efct_p_r_spark2.h"
#include "src/game/efct/efct_p_r_thunder.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/sys/s_main.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "tools/lib/efct_render_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

using Unserialize = char* (*)(u32, char*, int);

// One renderer type with its unserializer and two builds of the same sample record, one sound and
// one with an array or nested record placed past the end. The test runs both builds through the
// unserializer, in place and as a copy.
struct RecordCase {
    int type;
    Unserialize unserialize;
    // The broken build gives a null record for the blade, but a usable record with a null nested
    // pointer for the trail and the lightning.
    mk::Bytes good, nestedOrKeysPastEnd;
    // Checks the usable record; inside: whether a pointer lies in the binary.
    std::function<void(const char*, const std::function<bool(const void*)>&)> check;
};

std::vector<RecordCase> Cases() {
    mk::Spark2Desc spark = mk::Spark2SampleDesc();
    // The names are set here so that each record carries a string whose relocated pointer the
    // checks can read back as "fx".
    spark.texName = "fx";
    mk::POstraleDesc trail = mk::POstraleSampleDesc();
    // The trail's name belongs to its nested ribbon record, so checking it follows two levels of
    // pointers.
    trail.ribbon.texName = "fx";
    mk::PThunderDesc bolt = mk::PThunderSampleDesc();
    bolt.texName = "fx";
    using B = mk::RecordBreak;
    return {
        {EFCT_P_SPARK2, EfctSpark2Unserialize, mk::BuildSpark2InitData(spark),
         mk::BuildSpark2InitData(spark, B::ArrayPastEnd),
         [](const char* r, const std::function<bool(const void*)>& inside) {
             const auto* d = reinterpret_cast<const EfctSpark2InitData*>(r);
             EXPECT_EQ(d->flg, 0xAu);
             // Counts are asserted before the arrays are indexed. A failed ASSERT returns from
             // this lambda only, so the calling test goes on and still releases the record and the
             // binary.
             ASSERT_EQ(d->bottomHKeyNums, 2);
             EXPECT_EQ(d->bottomH.get()[1].h, 20.0f);
             EXPECT_EQ(d->topH.get()[0].fStartH, -2.0f);
             EXPECT_EQ(d->topWide.get()[0].w, 1.0f);
             EXPECT_EQ(d->bottomWide.get()[0].w, 4.0f);
             ASSERT_EQ(d->colorKeyNums, 2);
             EXPECT_EQ(d->colorKey.get()[1].g, 64);
             EXPECT_EQ(d->animNoKeyNums, 1);
             EXPECT_STREQ(d->texDataName.get(), "fx");
             EXPECT_EQ(d->blendMode, 1);
             EXPECT_TRUE(inside(d->colorKey.get()));
         }},
        {EFCT_P_OSTRALE, EfctPOstraleUnserialize, mk::BuildPOstraleInitData(trail),
         mk::BuildPOstraleInitData(trail, B::ArrayPastEnd),
         [](const char* r, const std::function<bool(const void*)>& inside) {
             const auto* d = reinterpret_cast<const EfctPOstraleInitData*>(r);
             EXPECT_EQ(d->h, 4.0f);
             // The nested record is reached through a relocated pointer and has relocated pointers
             // of its own, so both the record and its name are tested for where they lie.
             const EfctOstrale2InitData* o = d->ostraleData.get();
             ASSERT_NE(o, nullptr);
             EXPECT_TRUE(inside(o));
             EXPECT_EQ(o->pointNums, 6);
             ASSERT_EQ(o->topColorKeyNums, 1);
             EXPECT_EQ(o->topColorKey.get()[0].r, 255);
             ASSERT_EQ(o->bottomColorKeyNums, 1);
             EXPECT_EQ(o->bottomColorKey.get()[0].b, 255);
             EXPECT_STREQ(o->texDataName.get(), "fx");
             EXPECT_TRUE(inside(o->texDataName.get()));
         }},
        {EFCT_P_THUNDER, EfctPThunderUnserialize, mk::BuildPThunderInitData(bolt),
         mk::BuildPThunderInitData(bolt, B::ArrayPastEnd),
         [](const char* r, const std::function<bool(const void*)>& inside) {
             const auto* d = reinterpret_cast<const EfctPThunderInitData*>(r);
             EXPECT_EQ(d->thunderType, 1);
             EXPECT_EQ(d->length, 2.0f);
             ASSERT_EQ(d->colorKeyNums, 1);
             EXPECT_EQ(d->colorKey.get()[0].g, 200);
             EXPECT_STREQ(d->texDataName.get(), "fx");
             const EfctThunderInitData* t = d->thunderData.get();
             ASSERT_NE(t, nullptr);
             EXPECT_TRUE(inside(t));
             EXPECT_EQ(t->nodeMaxNums, 12);
             EXPECT_EQ(t->branchMaxRad, 60);
             EXPECT_EQ(t->branchLengthMaxRate, 0.6f);
         }},
    };
}

// The record at byte 16 of an engine-heap binary, its span set.
char* Binary(const mk::Bytes& record) {
    // The 16 zeroed bytes in front give the record a non-zero offset. The caller owns the block
    // and must clear the span before freeing it.
    auto* bin = static_cast<char*>(zuCalloc(1, static_cast<int>(record.size() + 16)));
    std::memcpy(bin + 16, record.data(), record.size());
    // The span ends exactly where the record does, so an array or nested record the builder put
    // past the end also falls outside the span.
    EfctBasicUnserializeSetSpan(bin, static_cast<u32>(record.size() + 16));
    return bin;
}

// Every record in place and copied: keys, names and nested records where the
// builder put them, copies apart from the binary and freed whole. A key
// array past the binary refuses the blade record; a nested record past it
// leaves the trail and lightning records without it.
TEST(RenderRecords, BuiltRecordsInPlaceAndCopied) {
    // Taken before anything is allocated, so the comparison at the end catches a block left over
    // from any case, mode or build.
    const int heap = zuMemBlockCount();
    for (const RecordCase& c : Cases()) {
        SCOPED_TRACE(c.type);
        for (int allocFlg : {0, 1}) {
            // Each pass gets a new binary because unserializing in place changes the bytes; the
            // case's own bytes are only copied from.
            char* bin = Binary(c.good);
            const size_t size = c.good.size() + 16;
            char* d = c.unserialize(16, bin, allocFlg);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d == bin + 16, allocFlg == 0);
            c.check(d, [&](const void* p) {
                // The predicate answers whether the pointer lies where this mode should put it,
                // not simply whether it is in the binary. With allocFlg 0 an inside pointer gives
                // true, and with 1 an outside one does, so the checks can expect true in both
                // modes.
                const bool in = p >= bin && p < bin + size;
                return in == (allocFlg == 0);
            });
            // Only a copy has blocks of its own; an in-place record goes with the binary.
            if (allocFlg) {
                EXPECT_TRUE(mk::FreeRenderRecordCopy(c.type, d));
            }
            EfctBasicUnserializeSetSpan(nullptr, 0);
            zuFree(bin);

            bin = Binary(c.nestedOrKeysPastEnd);
            d = c.unserialize(16, bin, allocFlg);
            // A refused record is null in both modes, so there is nothing to free but the binary.
            if (c.type == EFCT_P_SPARK2) {
                EXPECT_EQ(d, nullptr);
            } else {
                ASSERT_NE(d, nullptr);
                // The raw 32-bit field is read, where 0 is the null pointer. The type picks the
                // cast, as the two records hold their nested pointer in different structs.
                const u32 nested = c.type == EFCT_P_OSTRALE
                                       ? reinterpret_cast<EfctPOstraleInitData*>(d)->ostraleData.addr
                                       : reinterpret_cast<EfctPThunderInitData*>(d)->thunderData.addr;
                EXPECT_EQ(nested, 0u);
                if (allocFlg) mk::FreeRenderRecordCopy(c.type, d);
            }
            EfctBasicUnserializeSetSpan(nullptr, 0);
            zuFree(bin);
        }
    }
    // A type that is none of the three is reported as not freed.
    EXPECT_FALSE(mk::FreeRenderRecordCopy(EFCT_P_ANIM, nullptr));
    EXPECT_EQ(zuMemBlockCount(), heap);
}

// Runs whole particle systems through update and render and counts the primitives that reach the
// GS record.
class RenderSamples : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        // The world 300 units in front of the camera.
        zuMat wv = zu_unit_matrix;
        // Row 3 holds the translation, so the world origin lands at view z 300. It is set after
        // the base set-up, which fixes the camera first.
        wv.m[3][2] = 300.0f;
        zuSetWorldViewMatrix(&wv);
        EfctFrameWorkCreate();
        // A fixed seed makes the particles' random values the same on every run.
        InitRand(5);
    }
    void TearDown() override {
        EfctFrameWorkDestroy();
        EfctPacketTest::TearDown();
    }
    // Primitives drawn in each of `frames` updates of the particle-parts
    // record, made usable as given; the work destroyed after.
    std::vector<size_t> Run(EfctParticleWorkInitData* init, int frames) {
        std::vector<size_t> prims;
        EfctParticleWork* w = EfctParticleWorkCreateFromInitData(init);
        // ASSERT cannot be used in a function that returns a value, so a failed creation is
        // reported here and gives an empty list, which the caller then sums to 0.
        EXPECT_NE(w, nullptr);
        if (!w) return prims;
        EfctParticleWorkStartAnim(w);
        for (int f = 0; f < frames; f++) {
            EfctParticleWorkUpdate(w, 1.0f / 30.0f);
            // The pause and start before the clear keep earlier drawing out of the count; the pair
            // after the render lets this frame's packets arrive before the count is read.
            TaskPause();
            TaskStart();
            GsRecordClear();
            EfctParticleWorkRender(w);
            TaskPause();
            TaskStart();
            prims.push_back(GsRecordCurrent().prims.size());
        }
        // Only the work is destroyed; the init record stays with the caller, who may free it only
        // after this.
        EfctParticleWorkDestroy(w);
        return prims;
    }
};

// mkefct's three sample systems draw, in place and from a heap copy, and the
// copy with its nested records frees whole.
TEST_F(RenderSamples, SampleSystemsDrawAndCopiesFreeWhole) {
    const struct {
        const char* name;
        mk::Bytes record;
    } samples[] = {{"trail", mk::TrailParticlesRecord()},
                   {"lightning", mk::LightningParticlesRecord()},
                   {"blade", mk::BladeParticlesRecord()}};
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        const int heap = zuMemBlockCount();
        auto* bin = static_cast<char*>(zuMalloc(static_cast<int>(s.record.size())));
        std::memcpy(bin, s.record.data(), s.record.size());
        EfctBasicUnserializeSetSpan(bin, static_cast<u32>(s.record.size()));
        // The copy is made first, while the binary still holds its stored offsets; the in-place
        // pass below rewrites them.
        auto* copy = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(bin, 1));
        ASSERT_NE(copy, nullptr);
        std::vector<size_t> prims = Run(copy, 30);
        mk::FreeParticleWorkRecordCopy(copy);
        // The one extra block is the binary itself, so this also shows that the destroyed work
        // left nothing behind.
        EXPECT_EQ(zuMemBlockCount(), heap + 1) << "the copy freed whole";
        size_t drawn = 0;
        // The frames are summed because early ones may draw nothing: a trail, for instance, needs
        // three points before it has anything to show.
        for (size_t p : prims) drawn += p;
        EXPECT_GT(drawn, 0u);
        auto* inPlace = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(bin, 0));
        ASSERT_NE(inPlace, nullptr);
        prims = Run(inPlace, 30);
        drawn = 0;
        for (size_t p : prims) drawn += p;
        EXPECT_GT(drawn, 0u);
        // The in-place record lies in the binary, so it needs no free of its own; the span is
        // cleared before its memory goes.
        EfctBasicUnserializeSetSpan(nullptr, 0);
        zuFree(bin);
    }
}

}  // namespace
