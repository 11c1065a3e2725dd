// Builds a DAR archive from files: each entry gets a number, a kind and the
// bytes of one file; the data lie 16-byte aligned behind the entry table.
// Pack the archives into a disc with mkfiledata.
//
//   mkdar [--no N] ARCHIVE NO:KIND:FILE...
//   mkdar [--no N] ARCHIVE @LIST       LIST holds one NO:KIND:FILE a line
//
// --no sets the archive number kept in the header (0 by default).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/cdvd/cd_packfile.h"
#include "tools/tool_args.h"

namespace {

// "NO:KIND:FILE"; the file name may itself hold colons.
bool parse_entry(const std::string& arg, CdDarEntry& e, std::string& error) {
    size_t a = arg.find(':');
    size_t b = a == std::string::npos ? a : arg.find(':', a + 1);
    if (b == std::string::npos || b + 1 >= arg.size() || !ToolParseU32(arg.substr(0, a), e.no) ||
        !ToolParseU32(arg.substr(a + 1, b - a - 1), e.kind)) {
        error = "bad entry '" + arg + "' (NO:KIND:FILE)";
        return false;
    }
    return CdPackReadFile(arg.substr(b + 1), e.bytes, error);
}

int usage() {
    std::fprintf(stderr,
                 "usage: mkdar [--no N] ARCHIVE NO:KIND:FILE...\n"
                 "       mkdar [--no N] ARCHIVE @LIST\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t archive_no = 0;
    int i = 1;
    if (i + 1 < argc && std::string(argv[i]) == "--no") {
        if (!ToolParseU32(argv[i + 1], archive_no)) return usage();
        i += 2;
    }
    if (argc - i < 2) return usage();
    std::string archive = argv[i++];
    std::vector<std::string> args;
    std::string error;
    if (!CdPackExpandArgs(argc, argv, i, args, error)) {
        std::fprintf(stderr, "mkdar: %s\n", error.c_str());
        return 1;
    }
    std::vector<CdDarEntry> entries;
    for (const std::string& arg : args) {
        CdDarEntry e;
        if (!parse_entry(arg, e, error)) {
            std::fprintf(stderr, "mkdar: %s\n", error.c_str());
            return 1;
        }
        entries.push_back(std::move(e));
    }
    std::vector<unsigned char> bytes;
    if (!CdDarBuild(entries, archive_no, bytes, error)) {
        std::fprintf(stderr, "mkdar: %s\n", error.c_str());
        return 1;
    }
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "mkdar: cannot write '%s'\n", archive.c_str());
        return 1;
    }
    std::printf("mkdar: wrote %s: %zu entries, %zu bytes\n", archive.c_str(), entries.size(), bytes.size());
    return 0;
}
