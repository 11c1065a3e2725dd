// Builds an event archive from an event source: info record, talk scripts
// (one language or a language container), script lists, message binaries
// and voice tables, each an entry of one DAR archive. tools/event_builder.h
// describes the source; pack the archive into a disc with mkfiledata.
//
//   mkevent [--no N] ARCHIVE SOURCE
//   mkevent --asm SCRIPT OUT        assembles one script to raw bytes
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cdvd/cd_packfile.h"
#include "tools/event_builder.h"
#include "tools/tool_args.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mkevent [--no N] ARCHIVE SOURCE\n"
                 "       mkevent --asm SCRIPT OUT\n");
    return 2;
}

bool read_text(const std::string& path, std::string& text, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!ToolReadFile(path, bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool write_file(const std::string& path, const evb::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error, text, out_path;
    evb::Bytes out;
    if (argc == 4 && std::string(argv[1]) == "--asm") {
        if (!read_text(argv[2], text, error) || !evb::Assemble(text, out, error)) {
            std::fprintf(stderr, "mkevent: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        out_path = argv[3];
    } else {
        uint32_t archive_no = 0;
        int i = 1;
        if (i + 1 < argc && std::string(argv[i]) == "--no") {
            if (!ToolParseU32(argv[i + 1], archive_no)) return usage();
            i += 2;
        }
        if (argc - i != 2) return usage();
        if (!read_text(argv[i + 1], text, error) || !evb::BuildArchive(text, archive_no, out, error)) {
            std::fprintf(stderr, "mkevent: %s: %s\n", argv[i + 1], error.c_str());
            return 1;
        }
        out_path = argv[i];
    }
    if (!write_file(out_path, out)) {
        std::fprintf(stderr, "mkevent: cannot write %s\n", out_path.c_str());
        return 1;
    }
    return 0;
}
