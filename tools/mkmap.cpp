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
#include <fstream>
#include <string>

#include "platform/ee/ee_addr.h"
#include "tools/map_builder.h"
#include "tools/tool_args.h"
#include "zu/sys/zu_memory.h"

namespace {

bool write_file(const char* path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    std::fprintf(stderr, "mkmap: cannot write %s\n", path);
    return false;
}

int write_element(const std::string& kind, const char* path) {
    std::vector<unsigned char> b;
    if (kind == "grid") b = mkmap::DemoGrid();
    else if (kind == "water") b = mkmap::DemoWater();
    else if (kind == "scroll") b = mkmap::BuildScroll(mkmap::DemoScroll());
    else if (kind == "hits") b = mkmap::DemoHits();
    else {
        std::fprintf(stderr, "mkmap: unknown element '%s' (grid, water, scroll, hits)\n", kind.c_str());
        return 2;
    }
    return write_file(path, b) ? 0 : 1;
}

}  // namespace

namespace {

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    std::fprintf(stderr, "mkmap: cannot write %s\n", path.c_str());
    return false;
}

int write_loose(const std::string& dir, const std::string& prefix) {
    if (!gMapScenePathNameIsSafe(prefix.c_str())) {
        std::fprintf(stderr, "mkmap: bad scene prefix '%s'\n", prefix.c_str());
        return 2;
    }
    std::vector<mkmap::LooseFile> files;
    std::string error;
    if (!mkmap::BuildLooseDemoMap(prefix, 40800, files, error)) {
        std::fprintf(stderr, "mkmap: %s\n", error.c_str());
        return 1;
    }
    for (const mkmap::LooseFile& f : files)
        if (!write_file(dir + "/" + f.path, f.bytes)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The hit element's tree is built in the engine heap.
    EeMemoryInit();
    zuInitHeap();
    if (argc == 4 && std::string(argv[1]) == "--loose") return write_loose(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--element") return write_element(argv[2], argv[3]);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: mkmap ARCHIVE [BASE]\n       mkmap --loose DIR PREFIX\n"
                     "       mkmap --element grid|water|scroll|hits FILE\n");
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
    return write_file(argv[1], dar) ? 0 : 1;
}
