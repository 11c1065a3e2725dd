// Writes the demo map archive: its index file (kind 3) and its elements.
//
//   mkmap ARCHIVE [BASE]
//   mkmap --loose DIR PREFIX
//
// The entries are numbered from BASE (default 40800): BASE the index file,
// then group info, map model, sky model, lights, event points, map event
// elements, default event group flags, cloud data and one placed object
// (docs/map.md). With --loose the same map is written as loose element files
// under DIR, named after the scene PREFIX, with its object list, as the
// development host path reads them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/map_builder.h"
#include "tools/tool_args.h"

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
    if (argc == 4 && std::string(argv[1]) == "--loose") return write_loose(argv[2], argv[3]);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkmap ARCHIVE [BASE]\n       mkmap --loose DIR PREFIX\n");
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
