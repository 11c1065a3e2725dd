// Builds the demo disc directory the game runs on: the packed data file
// "filedata.bin" with the sixteen files the engine names itself, the demo
// map's archive at the data id of the first battle map and again at those of
// the title's background maps, the story screens' files, the battle tables
// (with the battle model table) at data id 453 and the archives of battle
// models 1 and 2 (the second larger than a unit model cache slot), a demo
// movie, its file table "filedata.tbl", and the sound driver's data "SD.BIN".
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/sound/sd_data.h"
#include "src/game/g_map_table.h"
#include "tools/lib/map_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "tools/lib/slgtable_builder.h"
#include "tools/lib/story_builder.h"
#include "tools/tool_args.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int DEMO_MAP_ID = 314;           // the first battle map
constexpr uint32_t DEMO_MAP_ENTRY = 40800;
// The title screen's five background maps: each the demo map again.
constexpr int TITLE_MAP_IDS[] = {315, 336, 340, 350, 356};
constexpr unsigned char DEMO_MOVIE_FRAMES = 90;   // three seconds
// The battle tables' archive sits in the data id of model row 0, which no
// model uses.
constexpr int BATTLE_TABLES_ID = SLG_MODEL_FILE_BASE;
constexpr size_t BIG_MODEL_FILE = 320 * 1024;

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
    if (!mk::BuildDemoMapArchive(DEMO_MAP_ENTRY, 0, map.bytes, error)) {
        std::fprintf(stderr, "mkdemodisc: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::pair<int, CdPackEntry>> extra = {{gMapGetFileIDFromMapID(DEMO_MAP_ID), map}};
    for (int map_id : TITLE_MAP_IDS) {
        int id = gMapGetFileIDFromMapID(map_id);
        CdPackEntry title{"TITLE" + std::to_string(map_id) + ".DAR", {}};
        if (id < 0 || !mk::BuildDemoMapArchive(static_cast<uint32_t>(id) * 100u, 0, title.bytes, error)) {
            std::fprintf(stderr, "mkdemodisc: title map %d: %s\n", map_id, error.empty() ? "no data id" : error.c_str());
            return 1;
        }
        extra.emplace_back(id, std::move(title));
    }
    if (!mk::BuildStoryFiles(extra, error)) {
        std::fprintf(stderr, "mkdemodisc: story screens: %s\n", error.c_str());
        return 1;
    }
    CdPackEntry tables{"SLGDATA.DAR", {}};
    CdDarEntry chara{SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())};
    CdDarEntry models{SLG_MODELDATA_ID, 0, mk::SampleModelTable()};
    std::vector<CdDarEntry> table_entries = {chara, models};
    for (CdDarEntry& e : mk::SampleTableEntries()) table_entries.push_back(std::move(e));
    if (!CdDarBuild(table_entries, BATTLE_TABLES_ID, tables.bytes, error)) {
        std::fprintf(stderr, "mkdemodisc: battle tables: %s\n", error.c_str());
        return 1;
    }
    extra.emplace_back(BATTLE_TABLES_ID, std::move(tables));
    for (int m = 1; m <= 2; m++) {
        CdPackEntry model{"MODEL" + std::to_string(m) + ".DAR", {}};
        if (!mk::SampleModelArchive(m, m == 2 ? BIG_MODEL_FILE : 0, model.bytes, error)) {
            std::fprintf(stderr, "mkdemodisc: battle model %d: %s\n", m, error.c_str());
            return 1;
        }
        extra.emplace_back(SLG_MODEL_FILE_BASE + m, std::move(model));
    }
    if (!CdPackWriteDemoDisc(dir, error, extra)) {
        std::fprintf(stderr, "mkdemodisc: %s\n", error.c_str());
        return 1;
    }
    // The demo movie for the movie player's stand-in: its frame count.
    std::string movie_dir = dir + "/MOVIE";
    mkdir(movie_dir.c_str(), 0755);
    const std::vector<unsigned char> frames = {DEMO_MOVIE_FRAMES, 0, 0, 0};
    if (!ToolWriteFile("mkdemodisc", movie_dir + "/OP001E.PSS", frames)) return 1;
    std::printf("mkdemodisc: wrote %s/%s, %s/%s and %s/%s\n", dir.c_str(), CD_PACK_DATA_NAME, dir.c_str(),
                CD_PACK_TABLE_NAME, dir.c_str(), SD_DATA_NAME);
    return 0;
}
