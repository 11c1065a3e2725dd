// Builds a small demo disc directory for the game: the packed data file
// "filedata.bin" (empty until files are packed into it).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemodisc DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "mkdemodisc: cannot create '%s': %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    std::string path = dir + "/filedata.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "mkdemodisc: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::fclose(f);
    std::printf("mkdemodisc: wrote %s\n", path.c_str());
    return 0;
}
