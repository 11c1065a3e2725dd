// The font archive's icon pages (docs/text.md): the ten icon groups that
// the text converter's escapes name (buttons, shoulder buttons, directions,
// the wide "MAX" icon, start and select, the elements, alpha and beta, and
// three marks), each drawn from GNU Unifont's glyphs on a blue badge at the
// places the icon tables give: 21-pixel cells side by side, the wide icon
// 34 pixels, start and select 41 pixels at u 0 and 40.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/font_builder.h"
#include "tools/lib/tex_builder.h"

namespace mk {

// The code points the icons draw, for the glyphs read from the font file.
std::vector<uint32_t> FontIconChars();

// The ten icon pages under the texture numbers the icon groups name.
std::vector<TexDesc> FontIconPages(const Glyphs& glyphs);

}  // namespace mk
