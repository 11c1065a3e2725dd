// Packs files into a disc directory's packed data file: the files, in the
// order given (data ids 0, 1, ...), go back to back into DIR/filedata.bin and
// their sector records into DIR/filedata.tbl.
//
//   mkfiledata DIR FILE...
//   mkfiledata DIR @LIST      LIST names one file per line
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cdvd/cd_packfile.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkfiledata DIR FILE...\n       mkfiledata DIR @LIST\n");
        return 2;
    }
    std::string dir = argv[1];
    std::vector<std::string> paths;
    std::string error;
    if (!CdPackExpandArgs(argc, argv, 2, paths, error)) {
        std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
        return 1;
    }
    std::vector<CdPackEntry> files;
    for (const std::string& p : paths) {
        CdPackEntry e;
        e.name = p;
        if (!CdPackReadFile(p, e.bytes, error)) {
            std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
            return 1;
        }
        files.push_back(std::move(e));
    }
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "mkfiledata: cannot create '%s': %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    if (!CdPackWrite(dir, files, error)) {
        std::fprintf(stderr, "mkfiledata: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkfiledata: packed %zu files into %s/%s\n", files.size(), dir.c_str(), CD_PACK_DATA_NAME);
    return 0;
}
