// Builds the demo disc directory the game runs on: the packed data file
// "filedata.bin" with the sixteen files the engine names itself, and its file
// table "filedata.tbl".
#include <cstdio>
#include <string>

#include "platform/cdvd/cd_packfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemodisc DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string error;
    if (!CdPackWriteDemoDisc(dir, error)) {
        std::fprintf(stderr, "mkdemodisc: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkdemodisc: wrote %s/%s and %s/%s\n", dir.c_str(), CD_PACK_DATA_NAME, dir.c_str(),
                CD_PACK_TABLE_NAME);
    return 0;
}
