// Writes this product's saves into a host card directory (docs/saves.md).
//
//   mksave [--suspend] [--id N] [--seed N] [--level N] [--playtime SECONDS]
//          [--reloaded] [--damage OFFSET] [--cut BYTES] [--no-icon] [--chapter N] CARD_DIR
//
// The directory becomes a formatted card when it is not one yet; the save's
// directory is added to it (DERAZI-68417-NN, or DERAZI-68417+99 with
// --suspend). --damage flips one byte of the data file after its check is
// made, --cut shortens it, --no-icon leaves out the icon model.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/save_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mksave [--suspend] [--id N] [--seed N] [--level N] [--playtime SECONDS]\n"
    "              [--reloaded] [--damage OFFSET] [--cut BYTES] [--no-icon] [--chapter N] CARD_DIR\n"
    "       mksave --check DATA_FILE\n"
    "  game saves have ids 0-51; the suspend save is id 99\n";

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
    std::string card;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (a == "--suspend") { save.suspend = true; continue; }
        if (a == "--reloaded") { save.reloaded = true; continue; }
        if (a == "--no-icon") { save.icon = false; continue; }
        if (a.rfind("--", 0) == 0) {
            uint32_t v = 0;
            if (i + 1 >= args.size() || !ToolParseU32(args[i + 1], v))
                return ToolBadArgs("mksave", a + " needs a number", USAGE);
            i++;
            if (a == "--id") {
                if (v > 51) return ToolBadArgs("mksave", "--id: game saves have ids 0 to 51", USAGE);
                save.id = static_cast<int>(v);
            } else if (a == "--seed") {
                save.seed = static_cast<uint8_t>(v);
            } else if (a == "--level") {
                save.level = static_cast<int>(v % 100);
            } else if (a == "--playtime") {
                save.playtime = v;
            } else if (a == "--damage") {
                save.damage = static_cast<long>(v);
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
    std::string error;
    if (!mk::SaveWriteCard(card, save, error)) {
        std::fprintf(stderr, "mksave: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
