// The font archive's tables: the first byte chooses which table entry the
// rest of the input is; the tables are bound as the font data load binds
// them, and the input converted and queried in every font type that reads
// them differently.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/g_fontcode.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

const u_int entries[] = {FONT_ENTRY_MAIN,   FONT_ENTRY_DAMAGE,  FONT_ENTRY_LEVELUP, FONT_ENTRY_P_MAIN,
                         FONT_ENTRY_P_16,    FONT_ENTRY_P_DIGITS, FONT_ENTRY_LATIN1, FONT_ENTRY_LATIN1_16};
// The font types with tables and glyph sizes of their own: 9 and 10 are 4
// again (the main table, its proportional widths, 21 x 21), and 14 is 11 with
// other texture numbers.
const int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 15};
// The conversion has paths of its own in types 0 (letters and digits widened)
// and 1 (single bytes only), which convert the whole text; the other types
// differ only in the tables each code is looked up in and convert its start.
constexpr size_t kOtherTypesText = 128;
u_char text[FONT_STR_IN_MAX + 1];
u_short codes[FONT_STR_IN_MAX + 1];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u_int no = entries[data[0] % (sizeof entries / sizeof entries[0])];
    FuzzDarWrap(data + 1, size - 1, no, 0);
    GFontcodeBindTables();
    size_t n = size - 1 < FONT_STR_IN_MAX ? size - 1 : FONT_STR_IN_MAX;
    std::memcpy(text, data + 1, n);
    text[n] = 0;
    for (int type : kTypes) {
        if (type > 1 && n > kOtherTypesText) text[kOtherTypesText] = 0;
        GFontcodeGetStr(text, codes, type);
        // Every code is looked up alike: the first 16 of each conversion
        // query the tables as all of them would (the fuzzer moves what it mutates there).
        for (int i = 0; i < 16 && codes[i] != 0xFFFF; i++) {
            u_short c = codes[i];
            GFontcodeGetTexID(c, type);
            GFontcodeGetU(c, type);
            GFontcodeGetV(c, type);
            GFontcodeGetW(c, type);
            GFontcodeGetH(c, type);
            GFontcodeGetOffsetY(c, type);
            if (i < 8) GFontcodeGetCharFromCode(c, type);
        }
        GFontcodeGetChar(text, type);
    }
    GFontcodeUnbindTables();
    FuzzDarRelease();
    return 0;
}
