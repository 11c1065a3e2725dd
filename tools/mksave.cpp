// Writes this product's saves into a host card directory (docs/saves.md).
//
//   mksave [--suspend] [--id N] [--seed N] [--level N] [--playtime SECONDS]
//          [--reloaded] [--damage OFFSET] [--cut BYTES] [--no-icon] [--chapter N] CARD_DIR
//
// The directory becomes a formatted card when it is not one yet; the save's
// directory is added to it (DERAZI-68417-NN, or DERAZI-68417+99 with
// --suspend). --damage flips one byte of the data file after its check is
// made, --cut shortens it, --no-icon leaves out the icon model.
//
//   mksave --vell [--id N] [--dir N] [--version N] [--cleared] [--seed N]
//          [--level N] [--playtime SECONDS] [--player NAME] [--damage OFFSET]
//          [--icon-size BYTES] [--icon-sys-size BYTES] CARD_DIR
//
// writes a save of the earlier product instead (BASLUS-68203vlNN, ids 0-79
// or 99): --dir puts it into another number's directory, --version changes
// the header's version, --cleared sets its cleared-game flag, and the two
// size options give its icon files the wrong size.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/save_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mksave [--suspend] [--id N] [--seed N] [--level N] [--playtime SECONDS]\n"
    "              [--reloaded] [--damage OFFSET] [--cut BYTES] [--no-icon] [--chapter N] CARD_DIR\n"
    "       mksave --vell [--id N] [--dir N] [--version N] [--cleared] [--seed N] [--level N]\n"
    "              [--playtime SECONDS] [--player NAME] [--damage OFFSET] [--icon-size BYTES]\n"
    "              [--icon-sys-size BYTES] CARD_DIR\n"
    "       mksave --check DATA_FILE\n"
    "  game saves have ids 0-51; the suspend save is id 99; earlier saves 0-79 or 99\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--check") {
        if (args.size() != 2) return ToolBadArgs("mksave", "--check takes one data file", USAGE);
        std::string problem;
        const bool intact = mk::SaveCheckFile(args[1], problem);
        std::printf("%s\n", intact ? "intact" : problem.c_str());
        return intact ? 0 : 1;
    }
    mk::SaveOptions save;
    mk::VellSaveOptions vell;
    bool is_vell = false;
    uint32_t id = 0;
    std::string card;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (a == "--suspend") { save.suspend = true; continue; }
        if (a == "--reloaded") { save.reloaded = true; continue; }
        if (a == "--no-icon") { save.icon = false; continue; }
        if (a == "--vell") { is_vell = true; continue; }
        if (a == "--cleared") { vell.is_2nd = 1; continue; }
        if (a == "--player") {
            if (i + 1 >= args.size()) return ToolBadArgs("mksave", a + " needs a name", USAGE);
            vell.player = args[++i];
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            uint32_t v = 0;
            if (i + 1 >= args.size() || !ToolParseU32(args[i + 1], v))
                return ToolBadArgs("mksave", a + " needs a number", USAGE);
            i++;
            if (a == "--id") {
                id = v;
            } else if (a == "--seed") {
                save.seed = vell.seed = static_cast<uint8_t>(v);
            } else if (a == "--level") {
                save.level = vell.level = static_cast<int>(v % 100);
            } else if (a == "--playtime") {
                save.playtime = vell.playtime = v;
            } else if (a == "--damage") {
                save.damage = vell.damage = static_cast<long>(v);
            } else if (a == "--dir") {
                if (v > 99) return ToolBadArgs("mksave", "--dir: numbers have two digits", USAGE);
                vell.dir_no = static_cast<int>(v);
            } else if (a == "--version") {
                vell.version = v;
            } else if (a == "--icon-size") {
                vell.icon_size = static_cast<int>(v);
            } else if (a == "--icon-sys-size") {
                vell.icon_sys_size = static_cast<int>(v);
            } else if (a == "--chapter") {
                if (v > 255) return ToolBadArgs("mksave", "--chapter: 0 to 255", USAGE);
                save.chapter = static_cast<int>(v);
            } else if (a == "--cut") {
                save.cut = static_cast<long>(v);
            } else {
                return ToolBadArgs("mksave", "unknown option " + a, USAGE);
            }
            continue;
        }
        if (!card.empty()) return ToolBadArgs("mksave", "one card directory only", USAGE);
        card = a;
    }
    if (card.empty()) return ToolBadArgs("mksave", "a card directory is needed", USAGE);
    if (is_vell ? id > 79 && id != 99 : id > 51)
        return ToolBadArgs("mksave", is_vell ? "--id: earlier saves have ids 0 to 79 or 99"
                                             : "--id: game saves have ids 0 to 51",
                           USAGE);
    save.id = vell.no = static_cast<int>(id);
    std::string error;
    if (is_vell ? !mk::VellSaveWriteCard(card, vell, error) : !mk::SaveWriteCard(card, save, error)) {
        std::fprintf(stderr, "mksave: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
