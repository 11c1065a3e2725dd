// Writes sample 2D animation data (.2do) into a directory:
//
//   mk2do DIR
//
//   two_parts.2do          2 parts of 64 x 64 texels over 3 frames, the
//                          second frame scrolled, depth order reversed
//   one_part.2do           1 part over 1 frame
//   full.2do               32 parts over 2 frames (the most a block holds)
//   broken_short.2do, broken_parts.2do, broken_no_frames.2do,
//   broken_negative.2do    blocks that are not bound: one byte short of
//                          their counts, 33 parts, 0 frames, -1 parts
//
// Register a block in a DAR archive (mkdar) under the full path of its name,
// "works/conv/menu/NAME/NAME.2do".
#include <string>
#include <vector>

#include "tools/lib/twodo_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mk2do DIR      write sample 2D animation data into DIR (which must exist):\n"
    "                      two_parts.2do, one_part.2do, full.2do and four broken blocks\n"
    "                      (docs/particles.md)\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mk2do", "one directory is needed", USAGE);
    std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mk2do", "'" + dir + "' is not a directory name", USAGE);
    const mk::TwoDoDesc two = mk::TwoDoSampleDesc(2, 3);
    const std::vector<ToolOutputFile> items = {
        {"two_parts.2do", mk::BuildTwoDo(two)},
        {"one_part.2do", mk::BuildTwoDo(mk::TwoDoSampleDesc(1, 1))},
        {"full.2do", mk::BuildTwoDo(mk::TwoDoSampleDesc(32, 2))},
        {"broken_short.2do", mk::BuildTwoDo(two, mk::TwoDoBreak::Short)},
        {"broken_parts.2do", mk::BuildTwoDo(two, mk::TwoDoBreak::TooManyParts)},
        {"broken_no_frames.2do", mk::BuildTwoDo(two, mk::TwoDoBreak::NoFrames)},
        {"broken_negative.2do", mk::BuildTwoDo(two, mk::TwoDoBreak::NegativeParts)},
    };
    return ToolWriteFilesInto("mk2do", dir, items) ? 0 : 1;
}
