// The builder's records of the spark, ground ring, model, fog, streak and
// plate renderers, as the loader makes them usable and the renderers take
// them.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_model.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_spad.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

class RendererRecords : public DrawTest {};

// Each kind's text is built into a stored record, loaded from a fresh block and given to a render
// work. This is done twice, first with allocFlg 1 as a copy, then with 0 in place, because the two
// leave different blocks to free.
TEST_F(RendererRecords, EveryKindLoadsInPlaceAndCopiedAndDraws) {
    EfctSpadStackInit();
    EfctFrameWorkCreate();
    EfctFrame* frame = EfctFrameCreate();
    // Counted once the frame and its work exist, so the comparison at the end has to come before
    // they are destroyed.
    const int heap = zuMemBlockCount();
    const struct {
        const char* text;
        int type;
    } cases[] = {
        {"line", EFCT_P_LINE}, {"spark", EFCT_P_SPARK}, {"ground", EFCT_P_GROUND_SONIC},
        {"model", EFCT_P_MODEL}, {"fog", EFCT_P_FOG},     {"plate", EFCT_P_PLATE},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        // Cuts the text at single spaces; none of the texts above has one, so each gives one word.
        for (const char* w = c.text; *w;) {
            const char* e = std::strchr(w, ' ');
            words.emplace_back(w, e ? e : w + std::strlen(w));
            w = e ? e + 1 : w + std::strlen(w);
        }
        mk::Bytes render;
        ASSERT_TRUE(mk::RenderRecordFromText("render", words, &render)) << c.text;
        for (int allocFlg = 1; allocFlg >= 0; allocFlg--) {
            // A word before the render record: offset 0 would name none.
            const int size = static_cast<int>(render.size()) + 4;
            // A record of 60 bytes would get a 64-byte block, with the record in bytes 4 to 63 and
            // zeros before it.
            auto* bin = static_cast<char*>(zuCalloc(1, size));
            std::memcpy(bin + 4, render.data(), render.size());
            EfctBasicUnserializeSetSpan(bin, static_cast<u32>(size));
            auto* init = reinterpret_cast<EfctParticleRenderInitData*>(
                EfctParticleRenderInitDataUnserialize(4, bin, allocFlg));
            // Withdrawn straight after the load, since the block it describes is freed before the
            // round ends.
            EfctBasicUnserializeSetSpan(nullptr, 0);
            if (!init) {
                // ADD_FAILURE notes the refusal without leaving the test, so the block is still
                // freed and the next load tried.
                ADD_FAILURE() << c.text << " refused, allocFlg " << allocFlg;
                zuFree(bin);
                continue;
            }
            EXPECT_EQ(init->type, c.type);
            if (c.type == EFCT_P_MODEL) {
                const auto* d = static_cast<EfctPModelRenderInitData*>(init->renderInitData.get());
                ASSERT_NE(d->modelInitData.get(), nullptr) << "the model's record is made usable with it";
                EXPECT_STREQ(d->modelInitData.get()->modelName.get(), "model");
            }
            EfctParticleRenderWork rw{};
            EfctParticleRenderWorkInit(&rw, init, frame, 8);
            EXPECT_NE(rw.renderFunc, nullptr) << c.text << ": a complete record draws";
            EfctParticleRenderWorkDestroy(&rw);
            // With allocFlg 1 the record and init are blocks of their own; the record goes first,
            // as init holds the reference to it. In place both lie in bin and go with it.
            if (allocFlg) {
                mk::FreeRenderRecordCopy(init->type, init->renderInitData.get());
                zuFree(init);
            }
            zuFree(bin);
        }
    }
    EXPECT_EQ(zuMemBlockCount(), heap);
    EfctFrameDestroy(frame);
    EfctFrameWorkDestroy();
}

}  // namespace
