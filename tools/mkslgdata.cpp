// Writes the battle tables as one DAR archive:
//
//   mkslgdata ARCHIVE [ENTRYDIR]
//
// Entry 52666 is the character table (143 records; characters 0..88 with
// saved records), entry 52898 the monster table (192 sample kinds) and entry
// 52237 the battle model table (models 1 and 2 with a model and two
// motions); the item (53192), use (53334), equipment (53331), skill (52832),
// magic (52596) and sphere (52598) tables and the area data (52294, 140
// shapes) follow. With ENTRYDIR each entry is also written there as a bare
// file named after its number. Layouts in docs/battle-field.md and
// docs/grid-areas.md.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/slgdata_builder.h"
#include "tools/slgtable_builder.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkslgdata ARCHIVE [ENTRYDIR]\n");
        return 2;
    }
    std::vector<CdDarEntry> entries;
    CdDarEntry chara;
    chara.no = SLG_CHARA_DATA_ID;
    chara.bytes = mkslgdata::CharaTable(mkslgdata::SampleCharaRecords());
    entries.push_back(chara);
    CdDarEntry monster;
    monster.no = SLG_MONSTER_DATA_ID;
    monster.bytes = mkslgdata::MonsterTable(mkslgdata::SampleMonsterRecords());
    entries.push_back(monster);
    CdDarEntry model;
    model.no = SLG_MODELDATA_ID;
    model.bytes = mkslgdata::SampleModelTable();
    entries.push_back(model);
    for (CdDarEntry& e : mkslgdata::SampleTableEntries()) entries.push_back(e);
    CdDarEntry area;
    area.no = SLGGRID_AREA_DATA_ID;
    area.bytes = mkslgdata::AreaData(mkslgdata::SampleAreaShapes());
    entries.push_back(area);
    std::vector<unsigned char> archive;
    std::string error;
    if (!CdDarBuild(entries, 0, archive, error)) {
        std::fprintf(stderr, "mkslgdata: %s\n", error.c_str());
        return 1;
    }
    bool ok = ToolWriteFile("mkslgdata", argv[1], archive);
    if (argc == 3)
        for (const CdDarEntry& e : entries)
            ok = ToolWriteFile("mkslgdata", std::string(argv[2]) + "/" + std::to_string(e.no), e.bytes) && ok;
    return ok ? 0 : 1;
}
