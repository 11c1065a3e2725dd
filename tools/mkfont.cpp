// Builds the font archive: the character, proportional, digit and Latin-1
// tables and the glyph pages, drawn from GNU Unifont (docs/text.md).
//
//   mkfont [--unifont HEXFILE] ARCHIVE
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/font_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkfont [--unifont HEXFILE] ARCHIVE\n"
    "  writes the font archive (data id 10) with glyphs from HEXFILE\n"
    "  (default /usr/share/unifont/unifont.hex, Debian package unifont)\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::string hex = mk::UNIFONT_HEX;
    int a = 1;
    if (argc == 4 && std::string(argv[1]) == "--unifont") {
        hex = argv[2];
        a = 3;
    }
    if (argc != a + 1) return ToolBadArgs("mkfont", "one archive name is needed", USAGE);
    const std::string out = argv[a];
    if (!ToolOutputNameOk(out)) return ToolBadArgs("mkfont", "'" + out + "' is not a file name", USAGE);
    std::vector<unsigned char> bytes;
    std::string error;
    if (!mk::BuildFontArchive(bytes, error, hex)) {
        std::fprintf(stderr, "mkfont: %s\n", error.c_str());
        return 1;
    }
    if (!ToolWriteFile("mkfont", out, bytes)) return 1;
    std::printf("mkfont: wrote %s: %zu bytes\n", out.c_str(), bytes.size());
    return 0;
}
