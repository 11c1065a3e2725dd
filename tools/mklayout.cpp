// Builds layout data for the 2D layout controls (docs/text.md).
//
//   mklayout OUT DESCRIPTION
//
// Description lines ("#" starts a comment):
//   part TEX W H U0 V0 U1 V1         a quad (TEX 0: a plain part)
//   frame                            starts a frame; its parts copy the frame before
//   key PART X Y [ROTZ [SX SY [ALPHA]]]   sets a part in the current frame
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/layout_builder.h"
#include "tools/tool_args.h"

namespace {

// The description is read in one pass, line by line, into two lists: the parts, and the frames,
// where each frame holds one state per part. Parts must all come before the first frame, and key
// lines change only the newest frame. BuildLayout turns both lists into the output bytes once the
// whole text has been accepted, so a bad line leaves no output written.
const char USAGE[] =
    "usage: mklayout OUT DESCRIPTION\n"
    "  lines: part TEX W H U0 V0 U1 V1 | frame | key PART X Y [ROTZ [SX SY [ALPHA]]]\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 3) return ToolBadArgs("mklayout", "an output and a description file are needed", USAGE);
    if (!ToolOutputNameOk(argv[1])) return ToolBadArgs("mklayout", std::string("'") + argv[1] + "' is not a file name", USAGE);
    std::vector<unsigned char> source;
    std::string read_error;
    if (!ToolReadFile(argv[2], source, read_error)) {
        std::fprintf(stderr, "mklayout: %s\n", read_error.c_str());
        return 1;
    }
    std::istringstream in(std::string(source.begin(), source.end()));
    std::vector<mk::LayoutPart> parts;
    std::vector<std::vector<mk::LayoutFrame>> frames;
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        line_no++;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream s(line.substr(0, line.find('#')));
        std::string word;
        // Blank and comment-only lines are skipped, but line_no has already counted them, so error
        // messages match the file.
        if (!(s >> word)) continue;
        bool ok = true;
        // Refusing parts once a frame exists keeps every frame at exactly parts.size() entries,
        // which the index check for key relies on.
        if (word == "part" && frames.empty()) {
            int tex, u0, v0, u1, v1;
            float w, h;
            ok = static_cast<bool>(s >> tex >> w >> h >> u0 >> v0 >> u1 >> v1);
            if (ok)
                parts.push_back(mk::LayoutQuad(static_cast<int16_t>(tex), w, h, static_cast<int16_t>(u0),
                                              static_cast<int16_t>(v0), static_cast<int16_t>(u1),
                                              static_cast<int16_t>(v1)));
        } else if (word == "frame") {
            // The first frame starts with a default state for each part. Later ones start as a
            // full copy, so a part without a key keeps its previous state.
            frames.push_back(frames.empty() ? std::vector<mk::LayoutFrame>(parts.size()) : frames.back());
        } else if (word == "key" && !frames.empty()) {
            size_t p;
            float x, y;
            // PART counts from 0 in the order of the part lines. A negative index such as -1 wraps
            // to a huge size_t and fails the range check.
            ok = static_cast<bool>(s >> p >> x >> y) && p < parts.size();
            if (ok) {
                mk::LayoutFrame& f = frames.back()[p];
                f.trans[0] = x;
                f.trans[1] = y;
                // The optional fields are read left to right, and those left off the end keep the
                // values the frame started with. "key 0 10 20 5" moves part 0 to (10, 20) and sets
                // rot[2] to 5, while scale and transparency stay as they were.
                if (s >> f.rot[2] && s >> f.scale[0] >> f.scale[1]) s >> f.transparency;
            }
        } else {
            // Besides unknown words, a part after the first frame and a key before it end up here.
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "mklayout: %s:%d: cannot read '%s'\n", argv[2], line_no, line.c_str());
            return 1;
        }
    }
    if (parts.empty() || parts.size() > 256 || frames.empty()) {
        std::fprintf(stderr, "mklayout: need 1 to 256 parts and at least one frame\n");
        return 1;
    }
    std::vector<unsigned char> bytes = mk::BuildLayout(parts, frames);
    if (!ToolWriteFile("mklayout", argv[1], bytes)) return 1;
    std::printf("mklayout: wrote %s: %zu parts, %zu frames, %zu bytes\n", argv[1], parts.size(), frames.size(),
                bytes.size());
    return 0;
}
