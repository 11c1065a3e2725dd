// Builds an event archive from an event source: info record, talk scripts
// (one language or a language container), script lists, message binaries
// and voice tables, each an entry of one DAR archive. tools/lib/event_builder.h
// describes the source; pack the archive into a disc with mkfiledata.
//
//   mkevent [--no N] ARCHIVE SOURCE
//   mkevent --asm SCRIPT OUT        assembles one script to raw bytes
#include <cstdio>
#include <string>

#include "platform/cdvd/cd_packfile.h"
#include "tools/lib/event_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkevent [--no N] ARCHIVE SOURCE    build an event archive (archive number N, 0 by default)\n"
    "       mkevent --asm SCRIPT OUT            assemble one script to raw bytes\n";

bool read_text(const std::string& path, std::string& text, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!ToolReadFile(path, bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::string error, text, out_path, in_path;
    mk::Bytes out;
    const bool assemble = std::string(argv[1]) == "--asm";
    int i = 1;
    uint32_t archive_no = 0;
    if (assemble) {
        if (argc != 4) return ToolBadArgs("mkevent", "--asm takes a script and an output file", USAGE);
        in_path = argv[2];
        out_path = argv[3];
    } else {
        if (i + 1 < argc && std::string(argv[i]) == "--no") {
            if (!ToolParseU32(argv[i + 1], archive_no))
                return ToolBadArgs("mkevent", std::string("bad archive number '") + argv[i + 1] + "'", USAGE);
            i += 2;
        }
        if (argc - i != 2) return ToolBadArgs("mkevent", "an archive and an event source are needed", USAGE);
        out_path = argv[i];
        in_path = argv[i + 1];
    }
    if (!ToolOutputNameOk(out_path)) return ToolBadArgs("mkevent", "'" + out_path + "' is not a file name", USAGE);
    if (!read_text(in_path, text, error) ||
        !(assemble ? mk::AssembleScript(text, out, error) : mk::BuildEventArchive(text, archive_no, out, error))) {
        std::fprintf(stderr, "mkevent: %s: %s\n", in_path.c_str(), error.c_str());
        return 1;
    }
    return ToolWriteFileSaid("mkevent", out_path, out) ? 0 : 1;
}
