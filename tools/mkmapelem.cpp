// Writes sample map element files into a directory:
//
//   mkmapelem DIR
//
//   field.meg    battle grid data, 12 x 10 cells: rising earth, a pond, a
//                stone path of fire
//   full.meg     battle grid data of the largest size, 80 x 80 cells
//
// Layouts in docs/battle-field.md.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mapelem_builder.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "mkmapelem: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmapelem DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = WriteFile(dir + "/field.meg", mkmapelem::SampleGridFile(12, 10));
    ok = WriteFile(dir + "/full.meg", mkmapelem::SampleGridFile(SLGGRID_NUM, SLGGRID_NUM)) && ok;
    return ok ? 0 : 1;
}
