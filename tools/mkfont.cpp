// Builds the font archive: the character, proportional, digit and Latin-1
// tables and the glyph pages (docs/text.md).
//
//   mkfont ARCHIVE
#include <cstdio>
#include <string>
#include <vector>

#include "tools/font_builder.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfont ARCHIVE\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!fontb::build_archive(bytes, error)) {
        std::fprintf(stderr, "mkfont: %s\n", error.c_str());
        return 1;
    }
    if (!ToolWriteFile("mkfont", argv[1], bytes)) return 1;
    std::printf("mkfont: wrote %s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
