// Builds texture entries (a 64-byte header, then the CLUT, then the image)
// and packs them as kind-2 entries of a DAR archive, or writes one entry
// alone for mkdar.
//
//   mktex [--no N] ARCHIVE TEXTURE...      TEXTURE = NO:FORMAT:WxH[:OPTION...]
//   mktex --entry FILE TEXTURE             one entry, no archive
//   mktex --set ARCHIVE                    the standard test set (below)
//   TEXTURE = NO:32:WxH[:ink=RRGGBB][:back=RRGGBB]:text=LABEL
//                                          a text label in the font's glyphs
//
// FORMAT is 32 (PSMCT32, no CLUT), 8 (PSMT8, 16 x 16 CLUT) or 4 (PSMT4,
// 8 x 2 CLUT). Options: "t32" sends the image as 32-bit pixels (dpsm 0,
// a quarter of the width and height for 8-bit, an eighth of the width and a
// quarter of the height for 4-bit); "notqwc" and "nocqwc" zero the image or
// CLUT size in the header (the data stay); "seed=N" changes the pattern.
// Texel (x, y) is a hash of the seed and the position (the low 8 or 4 bits
// for indexed formats); CLUT entry i a hash of the seed and i.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/font_builder.h"
#include "tools/lib/tex_builder.h"
#include "tools/tool_args.h"

namespace {

using namespace mk;

// A text label drawn into a 32-bit texture with the font's glyphs.
struct Label {
    bool on = false;
    std::string text;
    uint32_t ink = 0xFFFFFF;
    int64_t back = -1;
};

bool parse_rgb(const std::string& o, size_t at, uint32_t& rgb) {
    char* end = nullptr;
    const std::string v = o.substr(at);
    const unsigned long x = std::strtoul(v.c_str(), &end, 16);
    rgb = static_cast<uint32_t>(x);
    return v.size() == 6 && end && !*end;
}

bool parse_texture(const std::string& given, TexDesc& s, Label& label, std::string& error) {
    // "text=" takes the rest of the argument, colons included.
    std::string arg = given;
    if (size_t t = arg.find(":text="); t != std::string::npos) {
        label.on = true;
        label.text = arg.substr(t + 6);
        for (size_t n; (n = label.text.find("\\n")) != std::string::npos;) label.text.replace(n, 2, "\n");
        arg.resize(t);
    }
    std::vector<std::string> part;
    size_t from = 0;
    for (;;) {
        size_t c = arg.find(':', from);
        part.push_back(arg.substr(from, c - from));
        if (c == std::string::npos) break;
        from = c + 1;
    }
    uint32_t bits = 0, w = 0, h = 0;
    size_t x = part.size() >= 3 ? part[2].find('x') : std::string::npos;
    if (x == std::string::npos || !ToolParseU32(part[0], s.no) || s.no == 0 || !ToolParseU32(part[1], bits) ||
        (bits != 32 && bits != 8 && bits != 4) || !ToolParseU32(part[2].substr(0, x), w) ||
        !ToolParseU32(part[2].substr(x + 1), h) || w == 0 || h == 0 || w > 2048 || h > 2048) {
        error = "bad texture '" + arg + "' (NO:32|8|4:WxH[:OPTION...], sizes 1 to 2048)";
        return false;
    }
    s.bits = static_cast<int>(bits);
    s.w = static_cast<int>(w);
    s.h = static_cast<int>(h);
    for (size_t i = 3; i < part.size(); i++) {
        const std::string& o = part[i];
        if (o == "t32") s.t32 = true;
        else if (o == "notqwc") s.notqwc = true;
        else if (o == "nocqwc") s.nocqwc = true;
        else if (o.rfind("seed=", 0) == 0 && ToolParseU32(o.substr(5), s.seed)) continue;
        else if (o.rfind("ink=", 0) == 0 && parse_rgb(o, 4, label.ink)) continue;
        else if (uint32_t rgb = 0; o.rfind("back=", 0) == 0 && parse_rgb(o, 5, rgb)) label.back = rgb;
        else {
            error = "bad option '" + o + "' in '" + arg + "'";
            return false;
        }
    }
    if (s.t32 && (s.bits == 32 || s.w % (s.bits == 8 ? 2 : 8) != 0 || s.h % (s.bits == 8 ? 2 : 4) != 0)) {
        error = "t32 needs an indexed format whose size divides into 32-bit pixels: '" + arg + "'";
        return false;
    }
    if (label.on && (s.bits != 32 || s.t32)) {
        error = "a text label needs the 32-bit format: '" + given + "'";
        return false;
    }
    return true;
}

// The entry of a parsed texture: the pattern, or the label.
bool build_texture(TexDesc& s, const Label& label, std::vector<unsigned char>& b, std::string& error) {
    if (label.on) {
        TexDesc drawn;
        if (!mk::LabelTexture(s.no, s.w, s.h, label.text, label.ink, label.back, drawn, error)) return false;
        drawn.notqwc = s.notqwc;
        drawn.nocqwc = s.nocqwc;
        s = drawn;
    }
    return BuildTexEntry(s, b, error);
}

// One texture entry as the texture manager reads it.
const char USAGE[] =
    "usage: mktex [--no N] ARCHIVE TEXTURE...   a kind-2 DAR archive of textures\n"
    "       mktex --entry FILE TEXTURE          one texture entry alone, for mkdar\n"
    "       mktex --set ARCHIVE                 the standard test set\n"
    "TEXTURE = NO:32|8|4:WxH[:t32][:notqwc][:nocqwc][:seed=N], sizes 1 to 2048 (docs/textures.md)\n"
    "          NO:32:WxH[:ink=RRGGBB][:back=RRGGBB]:text=LABEL   LABEL (UTF-8, to the end of the\n"
    "          argument, \"\\n\" a new line) drawn with the font's glyphs over a gradient of back\n"
    "          (transparent without it)\n";

// 32-bit without CLUT, 8-bit and 4-bit with CLUTs, an 8-bit image sent as
// 32-bit pixels, headers without image and without CLUT sizes, and an image
// of 69,632 quadwords (three IMAGE chunks, 136 pages).
const char* const STANDARD_SET[] = {
    "1:32:64x64", "2:8:128x64", "3:4:64x64", "4:8:128x64:t32", "5:32:64x32:notqwc", "6:8:128x64:nocqwc",
    "7:32:512x544",
};

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto bad = [&](const std::string& what) { return ToolBadArgs("mktex", what, USAGE); };
    if (args[0] == "--entry") {
        if (args.size() != 3) return bad("--entry takes an output file and one texture");
        if (!ToolOutputNameOk(args[1])) return bad("'" + args[1] + "' is not a file name");
        TexDesc s;
        Label label;
        std::vector<unsigned char> b;
        if (!parse_texture(args[2], s, label, error)) return bad(error);
        if (!build_texture(s, label, b, error)) {
            std::fprintf(stderr, "mktex: %s\n", error.c_str());
            return 1;
        }
        if (!ToolWriteFile("mktex", args[1], b)) return 1;
        std::printf("mktex: wrote %s: texture %u, %zu bytes\n", args[1].c_str(), s.no, b.size());
        return 0;
    }
    uint32_t archive_no = 0;
    std::vector<std::string> textures;
    std::string archive;
    if (args[0] == "--set") {
        if (args.size() != 2) return bad("--set takes one archive");
        archive = args[1];
        textures.assign(std::begin(STANDARD_SET), std::end(STANDARD_SET));
    } else {
        size_t i = 0;
        if (args[i] == "--no") {
            if (i + 1 >= args.size() || !ToolParseU32(args[i + 1], archive_no)) return bad("--no needs a whole number");
            i += 2;
        }
        if (args.size() < i + 2) return bad("an archive and at least one texture are needed");
        archive = args[i++];
        textures.assign(args.begin() + static_cast<long>(i), args.end());
    }
    if (!ToolOutputNameOk(archive)) return bad("'" + archive + "' is not an archive name");
    std::vector<CdDarEntry> entries;
    for (const std::string& arg : textures) {
        TexDesc s;
        Label label;
        CdDarEntry e;
        if (!parse_texture(arg, s, label, error)) return bad(error);
        if (!build_texture(s, label, e.bytes, error)) {
            std::fprintf(stderr, "mktex: %s\n", error.c_str());
            return 1;
        }
        e.no = s.no;
        e.kind = TEX_KIND;
        entries.push_back(std::move(e));
    }
    std::vector<unsigned char> bytes;
    if (!CdDarBuild(entries, archive_no, bytes, error)) {
        std::fprintf(stderr, "mktex: %s\n", error.c_str());
        return 1;
    }
    if (!ToolWriteFile("mktex", archive, bytes)) return 1;
    std::printf("mktex: wrote %s: %zu textures, %zu bytes\n", archive.c_str(), entries.size(), bytes.size());
    return 0;
}
