// Builds the demo disc directory the game runs on: the packed data file
// "filedata.bin" with the sixteen files the engine names itself, the demo
// map's archive at the data id of the first battle map, its file table
// "filedata.tbl", and the sound driver's data "SD.BIN".
#include <cstdio>
#include <string>

#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/sound/sd_data.h"
#include "src/game/g_map_table.h"
#include "tools/map_builder.h"
#include "tools/tool_args.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int DEMO_MAP_ID = 314;           // the first battle map
constexpr uint32_t DEMO_MAP_ENTRY = 40800;

const char USAGE[] =
    "usage: mkdemodisc DIR     write the demo disc into DIR (created when missing)\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkdemodisc", "one directory is needed", USAGE);
    // The demo map's hit element is built in the engine heap.
    EeMemoryInit();
    zuInitHeap();
    std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkdemodisc", "'" + dir + "' is not a directory name", USAGE);
    std::string error;
    CdPackEntry map{"TSLG001.DAR", {}};
    if (!mkmap::BuildDemoMapArchive(DEMO_MAP_ENTRY, 0, map.bytes, error)) {
        std::fprintf(stderr, "mkdemodisc: %s\n", error.c_str());
        return 1;
    }
    if (!CdPackWriteDemoDisc(dir, error, {{gMapGetFileIDFromMapID(DEMO_MAP_ID), map}})) {
        std::fprintf(stderr, "mkdemodisc: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkdemodisc: wrote %s/%s, %s/%s and %s/%s\n", dir.c_str(), CD_PACK_DATA_NAME, dir.c_str(),
                CD_PACK_TABLE_NAME, dir.c_str(), SD_DATA_NAME);
    return 0;
}
