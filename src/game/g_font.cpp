#include "src/game/g_font.h"

#include "src/sys/s_data.h"

namespace {

constexpr int FONT_DATA_ID = 10;   // FONTDATA.DAR

}  // namespace

void GFontDataLoad() { DataLoadDar(FONT_DATA_ID); }

void GFontDataFree() { DataFree(FONT_DATA_ID); }
