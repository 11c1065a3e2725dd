// Writes the demo map archive: its index file (kind 3) and its elements.
//
//   mkmap ARCHIVE [BASE]
//   mkmap --loose DIR PREFIX
//   mkmap --element grid|water|scroll|hits FILE
//
// The entries are numbered from BASE (default 40800): BASE the index file,
// then group info, map model, sky model, lights, event points, map event
// elements, default event group flags, cloud data, one placed object, the
// grid, the water file (a texture scroll and a water mesh) and the hits
// (docs/map.md). With --loose the same map is written as loose element files
// under DIR, named after the scene PREFIX, with its object list, as the
// development host path reads them. --element writes one of the demo map's
// element files alone.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ee/ee_addr.h"
#include "tools/lib/map_builder.h"
#include "tools/tool_args.h"
#include "zu/sys/zu_memory.h"

namespace {

const char USAGE[] =
    "usage: mkmap ARCHIVE [BASE]                          the demo map's archive, entries from BASE (40800)\n"
    "       mkmap --loose DIR PREFIX                      the same map as loose files under DIR\n"
    "       mkmap --element grid|water|scroll|hits FILE   one element file alone\n";

// Writes a file, making its directory; says what it wrote, or why not.
bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return ToolWriteFileSaid("mkmap", path, bytes);
}

int write_element(const std::string& kind, const std::string& path) {
    std::vector<unsigned char> b;
    if (kind == "grid") b = mk::DemoGrid();
    else if (kind == "water") b = mk::DemoWater();
    else if (kind == "scroll") b = mk::BuildScroll(mk::DemoScroll());
    else if (kind == "hits") b = mk::DemoHits();
    else return ToolBadArgs("mkmap", "unknown element '" + kind + "' (grid, water, scroll, hits)", USAGE);
    if (!ToolOutputNameOk(path)) return ToolBadArgs("mkmap", "'" + path + "' is not a file name", USAGE);
    return write_file(path, b) ? 0 : 1;
}

int write_loose(const std::string& dir, const std::string& prefix) {
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkmap", "'" + dir + "' is not a directory name", USAGE);
    if (!gMapScenePathNameIsSafe(prefix.c_str()))
        return ToolBadArgs("mkmap", "bad scene prefix '" + prefix + "'", USAGE);
    std::vector<mk::LooseFile> files;
    std::string error;
    if (!mk::BuildLooseDemoMap(prefix, 40800, files, error)) {
        std::fprintf(stderr, "mkmap: %s\n", error.c_str());
        return 1;
    }
    for (const mk::LooseFile& f : files)
        if (!write_file(dir + "/" + f.path, f.bytes)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    // The hit element's tree is built in the engine heap.
    EeMemoryInit();
    zuInitHeap();
    const std::string first = argv[1];
    if (first == "--loose") {
        if (argc != 4) return ToolBadArgs("mkmap", "--loose takes a directory and a scene prefix", USAGE);
        return write_loose(argv[2], argv[3]);
    }
    if (first == "--element") {
        if (argc != 4) return ToolBadArgs("mkmap", "--element takes an element kind and a file", USAGE);
        return write_element(argv[2], argv[3]);
    }
    if (argc != 2 && argc != 3) return ToolBadArgs("mkmap", "an archive and at most a base entry number", USAGE);
    if (!ToolOutputNameOk(first)) return ToolBadArgs("mkmap", "'" + first + "' is not a file name", USAGE);
    uint32_t base = 40800;
    if (argc == 3 && (!ToolParseU32(argv[2], base) || base > 0xFFFFFFFFu - mk::DEMO_ENTRY_NUM))
        return ToolBadArgs("mkmap", std::string("bad entry number '") + argv[2] + "'", USAGE);
    std::vector<unsigned char> dar;
    std::string error;
    if (!mk::BuildDemoMapArchive(base, 0, dar, error)) {
        std::fprintf(stderr, "mkmap: %s\n", error.c_str());
        return 1;
    }
    return write_file(first, dar) ? 0 : 1;
}
