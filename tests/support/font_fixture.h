// The demo disc's font archive registered from a copy in the engine heap
// (texture entries as kind 2), its tables bound, and the message system
// started in English: what tests that print or lay out text stand on.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/game/g_fontcode.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_tex.h"
#include "tools/lib/font_builder.h"
#include "zu/sys/zu_memory.h"

// The archive's heap block, which the caller frees after DarQuit; null (and
// a test failure) when it could not be registered.
inline void* FontFixtureStart() {
    DarInit();
    DarAddKindFunc(2, TexAdd, TexDel);
    std::vector<unsigned char> font;
    std::string error;
    if (!mk::BuildFontArchive(font, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    void* p = zuMalloc(static_cast<int>(font.size() + 16));
    std::memset(p, 0, font.size() + 16);
    std::memcpy(p, font.data(), font.size());
    EXPECT_EQ(DarAddSize(p, static_cast<u_int>(font.size())), 0);
    EXPECT_EQ(GFontcodeBindTables(), 0);
    gMessageInit();
    gOptionSetLanguage(LANG_ENGLISH);
    return p;
}
