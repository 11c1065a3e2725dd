// Writes the demo map archive: its index file (kind 3) and its elements.
//
//   mkmap ARCHIVE [BASE]
//
// The entries are numbered from BASE (default 40800): BASE the index file,
// then group info, map model, sky model, lights, event points, map event
// elements, default event group flags, cloud data and one placed object
// (docs/map.md).
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/map_builder.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkmap ARCHIVE [BASE]\n");
        return 2;
    }
    uint32_t base = 40800;
    if (argc == 3 && (!ToolParseU32(argv[2], base) || base > 0xFFFFFFFFu - mkmap::DEMO_ENTRY_NUM)) {
        std::fprintf(stderr, "mkmap: bad entry number '%s'\n", argv[2]);
        return 2;
    }
    std::vector<unsigned char> dar;
    std::string error;
    if (!mkmap::BuildDemoMapArchive(base, 0, dar, error)) {
        std::fprintf(stderr, "mkmap: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(dar.data()), static_cast<std::streamsize>(dar.size()));
    if (!out) {
        std::fprintf(stderr, "mkmap: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
