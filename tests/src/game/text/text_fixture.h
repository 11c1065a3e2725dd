// The display, texture manager and archive registry per test, with the font
// archive of the demo disc registered and its tables bound, the 2D object
// pools created and the message system clear; helpers that read what the GS
// got.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "src/game/g_2d.h"
#include "src/game/g_2dex.h"
#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_memory.h"
#include "tests/src/sys/tex/tex_fixture_local.h"
#include "tests/support/font_fixture.h"
#include "tests/support/gs_writes.h"
#include "tools/lib/font_builder.h"
#include "tools/lib/msg_builder.h"

class TextTest : public TexTest {
protected:
    void SetUp() override {
        TexTest::SetUp();
        gGraphicInitEnvironment();
        gGraphicSetDrawSize(640, 448);
        gTaskInit();
        MemoryInit();
        font_ = FontFixtureStart();
        ASSERT_NE(font_, nullptr);
        heap_.push_back(font_);
        gSetDT(1.0f / 60.0f);
        gObject2dHead_InitWork();
        gObject2d_InitWork(MEMORY_OBJECT2D, OBJECT2D_MAX);
        gObject2dExHead_InitWork();
        gObject2dEx_InitWork(MEMORY_OBJECT2DEX, OBJECT2DEX_MAX);
    }
    void TearDown() override {
        gMessageQuit();   // returns the talk windows' objects to the pool
        gObject2dEx_QuitWork(MEMORY_OBJECT2DEX);
        gObject2d_QuitWork(MEMORY_OBJECT2D);
        GFontcodeUnbindTables();
        TaskPause();
        TaskStart();
        DarQuit();
        for (void* p : heap_) zuFree(p);
        gTaskQuit();
        TexTest::TearDown();
    }

    // A copy of bytes in the engine heap (what the system addresses), with
    // `pad` zero bytes after them.
    void* Heap(const std::vector<unsigned char>& b, size_t pad = 16) {
        void* p = zuMalloc(static_cast<int>(b.size() + pad));
        std::memset(p, 0, b.size() + pad);
        std::memcpy(p, b.data(), b.size());
        heap_.push_back(p);
        return p;
    }
    // A message binary in the engine heap bound to slot `type`.
    void* BindMessages(int type, uint32_t kind, const std::vector<std::vector<mk::MsgCodes>>& langs) {
        void* p = Heap(mk::BuildMsg(kind, langs));
        gMessageSetDataAddress(type, p);
        return p;
    }
    // W of a proportional ASCII glyph in the demo font: its record's width + 1.
    static int PropW(char c) {
        std::vector<mk::FontPChar> ascii, latin1;
        std::string error;
        EXPECT_TRUE(mk::FontPropRecords(ascii, latin1, error)) << error;
        return ascii.at(static_cast<size_t>(c - 0x20)).w + 1;
    }
    static mk::MsgCodes Text(const std::string& s) {
        mk::MsgCodes c;
        std::string error;
        EXPECT_TRUE(mk::MsgText(s, c, error)) << error;
        return c;
    }
    // Sprites recorded since the record was cleared, after the queue ran.
    static std::vector<GsPrim> Sprites() {
        std::vector<GsPrim> out;
        for (const GsPrim& p : PrimsNow())
            if ((p.prim & 7) == 6) out.push_back(p);
        return out;
    }
    // Values written to a general register, in order.
    static std::vector<uint64_t> Writes(int reg) { return GsRegWrites(reg); }
    // GS X of a pixel of the draw area, as a sprite corner is written.
    static int GsX(int px) { return (gGraphicDrawX0() + px) * 16; }
    static int GsY(int py) { return (gGraphicDrawY0() + py) * 16; }

private:
    void* font_ = nullptr;
    std::vector<void*> heap_;
};
