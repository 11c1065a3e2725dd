// Packs files into a disc directory's packed data file: the files, in the
// order given (data ids 0, 1, ...), go back to back into DIR/filedata.bin and
// their sector records into DIR/filedata.tbl.
//
//   mkfiledata DIR FILE...
//   mkfiledata DIR @LIST      LIST names one file per line
//   mkfiledata --list DIR     prints what the disc directory's table holds
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cdvd/cd_packfile.h"
#include "tools/tool_args.h"

namespace {

// Control splits on the first argument. With --list, the table of an existing disc directory is
// loaded into the CdPack functions' shared table, printed and cleared. Otherwise the arguments
// expand to paths, each file is read whole into a CdPackEntry, and one CdPackWrite call writes the
// set. A file's place in that list is its data id, so the order of the paths must be kept through
// every step.
const char USAGE[] =
    "usage: mkfiledata DIR FILE...     pack the files (data ids 0, 1, ... in order) into DIR\n"
    "       mkfiledata DIR @LIST       the files named in LIST, one a line (paths relative to the list)\n"
    "       mkfiledata --list DIR      print the data ids the disc directory DIR holds\n";

int list(const std::string& dir) {
    std::string error;
    if (!CdPackLoadTable(dir, error)) {
        std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
        return 1;
    }
    // This is a reference to the shared table, not a copy, so it must not be used after
    // CdPackClearTable below.
    const std::vector<uint64_t>& t = CdPackTable();
    std::printf("%s: %zu data ids in %s\n", dir.c_str(), t.size(), CD_PACK_DATA_NAME);
    std::printf("%7s %6s %8s %8s\n", "data id", "number", "sector", "sectors");
    // Each record packs three fields: bits 0-15 the number, bits 16-39 the first sector, bits
    // 40-63 the sector count. For example, 0x0000030000050002 prints number 2, sector 5 and 3
    // sectors.
    for (size_t i = 0; i < t.size(); i++)
        std::printf("%7zu %6u %8u %8u\n", i, static_cast<unsigned>(t[i] & 0xFFFF),
                    static_cast<unsigned>((t[i] >> 16) & 0xFFFFFF), static_cast<unsigned>(t[i] >> 40));
    CdPackClearTable();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (std::strcmp(argv[1], "--list") == 0) {
        if (argc != 3) return ToolBadArgs("mkfiledata", "--list takes one disc directory", USAGE);
        return list(argv[2]);
    }
    if (argc < 3) return ToolBadArgs("mkfiledata", "a directory and at least one file are needed", USAGE);
    std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkfiledata", "'" + dir + "' is not a directory name", USAGE);
    std::vector<std::string> paths;
    std::string error;
    if (!ToolExpandArgs(argc, argv, 2, false, paths, error)) {
        std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
        return 1;
    }
    // The argument count alone does not rule this out, since a list argument can expand to no
    // paths.
    if (paths.empty()) return ToolBadArgs("mkfiledata", "no files given", USAGE);
    std::vector<CdPackEntry> files;
    for (const std::string& p : paths) {
        CdPackEntry e;
        e.name = p;
        if (!ToolReadFile(p, e.bytes, error)) {
            std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
            return 1;
        }
        files.push_back(std::move(e));
    }
    // An existing directory is reused. mkdir makes only the last path component, so parents must
    // exist. As every input has been read by now, an unreadable one ends the run before the
    // directory is made.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "mkfiledata: cannot create '%s': %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    if (!CdPackWrite(dir, files, error)) {
        std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
        return 1;
    }
    // The last id, size() - 1, cannot wrap below zero: empty input has already returned.
    std::printf("mkfiledata: wrote %s/%s and %s/%s: %zu files (data ids 0 to %zu)\n", dir.c_str(), CD_PACK_DATA_NAME,
                dir.c_str(), CD_PACK_TABLE_NAME, files.size(), files.size() - 1);
    return 0;
}
