// Writes the battle tables as one DAR archive:
//
//   mkslgdata ARCHIVE [ENTRYDIR]
//
// Entry 52666 is the character table (143 records; characters 0..88 with
// saved records); entry 52898 the monster table (192 sample kinds); entry
// 52237 the battle model table (models 1 and 2 with a model and two
// motions). With ENTRYDIR each entry is also written there as a bare
// file named after its number. Layouts in docs/battle-field.md.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/slgdata_builder.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkslgdata ARCHIVE [ENTRYDIR]\n");
        return 2;
    }
    CdDarEntry chara;
    chara.no = SLG_CHARA_DATA_ID;
    chara.bytes = mkslgdata::CharaTable(mkslgdata::SampleCharaRecords());
    CdDarEntry monster;
    monster.no = SLG_MONSTER_DATA_ID;
    monster.bytes = mkslgdata::MonsterTable(mkslgdata::SampleMonsterRecords());
    CdDarEntry model;
    model.no = SLG_MODELDATA_ID;
    model.bytes = mkslgdata::SampleModelTable();
    std::vector<unsigned char> archive;
    std::string error;
    if (!CdDarBuild({chara, monster, model}, 0, archive, error)) {
        std::fprintf(stderr, "mkslgdata: %s\n", error.c_str());
        return 1;
    }
    bool ok = ToolWriteFile("mkslgdata", argv[1], archive);
    if (argc == 3)
        for (const CdDarEntry* e : {&chara, &monster, &model})
            ok = ToolWriteFile("mkslgdata", std::string(argv[2]) + "/" + std::to_string(e->no), e->bytes) && ok;
    return ok ? 0 : 1;
}
