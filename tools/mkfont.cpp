// Builds the font archive: the character, proportional, digit and Latin-1
// tables and the glyph pages (docs/text.md).
//
//   mkfont ARCHIVE
#include <cstdio>
#include <string>
#include <vector>

#include "tools/font_builder.h"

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
    std::FILE* f = std::fopen(argv[1], "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "mkfont: cannot write '%s'\n", argv[1]);
        return 1;
    }
    std::printf("mkfont: wrote %s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
