// Writes the battle tables as one DAR archive:
//
//   mkslgdata ARCHIVE [ENTRYDIR]
//
// Entry 52666 is the character table (143 records; characters 0..88 with
// saved records), entry 52898 the monster table (192 sample kinds) and entry
// 52237 the battle model table (models 1 and 2 with a model and two
// motions); the item (53192), use (53334), equipment (53331), skill (52832),
// magic (52596) and sphere (52598) tables and the area data (52294, 140
// shapes), the AI weight file (54610, weight sets 1 and 2), stage 2000's data
// file (59001), the all-stages file (58724), the stage messages (58753), the
// battle sound data (58641), the unite data (52812), the attack data (53979)
// and the balloon data (14974) follow. With ENTRYDIR each entry is also
// written there as a bare
// file named after its number. Layouts in docs/battle-field.md and
// docs/grid-areas.md.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/battle_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkslgdata ARCHIVE [ENTRYDIR]   the battle tables as one archive; each entry also\n"
    "                                     as a bare file in ENTRYDIR (an existing directory)\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2 && argc != 3) return ToolBadArgs("mkslgdata", "an archive and at most one directory", USAGE);
    for (int i = 1; i < argc; i++)
        if (!ToolOutputNameOk(argv[i])) return ToolBadArgs("mkslgdata", std::string("'") + argv[i] + "' is not a name", USAGE);
    // The entry directory is checked before anything is written, so that a
    // bad one leaves no archive behind.
    struct stat st;
    if (argc == 3 && stat(argv[2], &st) != 0) {
        std::fprintf(stderr, "mkslgdata: cannot use the entry directory '%s': %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    if (argc == 3 && !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "mkslgdata: cannot use the entry directory '%s': not a directory\n", argv[2]);
        return 1;
    }
    const std::vector<CdDarEntry> entries = mk::BattleDataEntries(mk::SampleStage(), 59001);
    std::vector<unsigned char> archive;
    std::string error;
    if (!CdDarBuild(entries, 0, archive, error)) {
        std::fprintf(stderr, "mkslgdata: %s\n", error.c_str());
        return 1;
    }
    if (!ToolWriteFile("mkslgdata", argv[1], archive)) return 1;
    std::printf("mkslgdata: wrote %s: %zu entries, %zu bytes\n", argv[1], entries.size(), archive.size());
    if (argc == 3) {
        for (const CdDarEntry& e : entries)
            if (!ToolWriteFile("mkslgdata", std::string(argv[2]) + "/" + std::to_string(e.no), e.bytes)) return 1;
        std::printf("mkslgdata: wrote %zu entry files into %s\n", entries.size(), argv[2]);
    }
    return 0;
}
