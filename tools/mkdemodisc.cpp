// Writes the demo disc the game runs on into a directory: the packed data
// file, its table, the sound driver's data and the opening movie, composed by
// mk::WriteDemoDisc (tools/lib/demo_disc.h).
#include <cstdio>
#include <string>

#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/sound/sd_data.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/story_builder.h"
#include "tools/lib/window_tex_builder.h"
#include "tools/tool_args.h"
#include "zu/sys/zu_memory.h"

namespace {

const char USAGE[] =
    "usage: mkdemodisc [--no-map-effects] DIR\n"
    "       mkdemodisc --card-captions | --plates\n"
    "  write the demo disc into DIR (created when missing); --no-map-effects\n"
    "  leaves the maps' effects (the ember fountain) out; --card-captions lists\n"
    "  the chapters' title cards and the game-over screen's pictures, a line\n"
    "  each: data file, picture, its words;\n"
    "  --plates the window textures that hold nothing of their own, one a line\n";

}  // namespace

int main(int argc, char** argv) {
    // A status of zero or more is the exit code to end with; a negative one lets the run go on.
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    // Both listing modes need their option to be the sole argument, and they return before the
    // heap is set up or a directory is looked at, so they write only to stdout. Title cards come
    // first, then the game-over pictures.
    if (argc == 2 && std::string(argv[1]) == "--card-captions") {
        for (const std::vector<mk::StoryCard>& list : {mk::StoryTitleCards(), mk::GameOverPictures()})
            for (const mk::StoryCard& c : list) std::printf("%d %u %s\n", c.file, c.no, c.caption.c_str());
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--plates") {
        for (uint32_t no : mk::WindowPlateNumbers()) std::printf("%u\n", no);
        return 0;
    }
    bool mapEffects = true;
    // The option counts only in front of DIR. Shifting argv and argc past it puts DIR at argv[1]:
    // "mkdemodisc --no-map-effects out" goes from argc 3 to 2, so the check below serves both
    // forms. With the two swapped, argc stays 3 and the usage error follows.
    if (argc == 3 && std::string(argv[1]) == "--no-map-effects") {
        mapEffects = false;
        argv++;
        argc--;
    }
    if (argc != 2) return ToolBadArgs("mkdemodisc", "one directory is needed", USAGE);
    // The demo map's hit element is built in the engine heap.
    EeMemoryInit();
    zuInitHeap();
    std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkdemodisc", "'" + dir + "' is not a directory name", USAGE);
    std::string error;
    // Needs the heap set up above, since composing the disc builds the hit element there. On
    // failure the reason comes back in error.
    if (!mk::WriteDemoDisc(dir, error, mapEffects)) {
        std::fprintf(stderr, "mkdemodisc: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkdemodisc: wrote %s/%s, %s/%s and %s/%s\n", dir.c_str(), CD_PACK_DATA_NAME, dir.c_str(),
                CD_PACK_TABLE_NAME, dir.c_str(), SD_DATA_NAME);
    return 0;
}
