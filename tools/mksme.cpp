// Builds a battle event's word code from text (docs/battle-events.md).
//
//   mksme OUT TEXTFILE
//
// One instruction a line, as tools/lib/sme_builder.h describes.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/sme_builder.h"
#include "tools/lib/tool_file.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mksme OUT TEXTFILE\n"
    "  one instruction a line: version, event, unit, timeline, ucontainer, mcontainer, end,\n"
    "  an action class name, \"op N\" or \"word W\", then its words; '#' starts a comment\n";

}  // namespace

// Ends with 2 for a bad command line, 1 when reading, building or writing fails, and 0 on success.
// The output is opened last, so text that does not build leaves an earlier OUT as it was.
int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::vector<std::string> args(argv + 1, argv + argc);
    // ToolStart has already dealt with an empty command line, so this catches one argument or more
    // than two.
    if (args.size() != 2) return ToolBadArgs("mksme", "an output and a text file are needed", USAGE);
    if (!ToolOutputNameOk(args[0])) return ToolBadArgs("mksme", "'" + args[0] + "' is not a file name", USAGE);
    std::vector<unsigned char> source;
    std::string error;
    if (!ToolReadFile(args[1], source, error)) {
        std::fprintf(stderr, "mksme: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> words;
    // The range constructor keeps zero bytes, which a C string would end at.
    if (!mk::BuildSme(std::string(source.begin(), source.end()), words, error)) {
        std::fprintf(stderr, "mksme: %s\n", error.c_str());
        return 1;
    }
    // This overload hands the reason back in error instead of printing it, unlike the one that
    // takes the tool's name first.
    if (!ToolWriteFile(args[0], mk::SmeBytes(words), error)) {
        std::fprintf(stderr, "mksme: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
