// Writes the sample model files and cluster animation files into a directory:
//
//   mkmodel DIR
//
//   quad.mdl     one bone, one textured quad drawn by VU1, one texture, a box
//   bones.mdl    300 bones with 10 skinning pairs, no parts
//   cluster.mdl  the quad with one cluster moving node 3
//   groups.mdl   two groups: a VU1 quad and a VU0 quad
//   face.cla     a 30-frame linear-key animation of one cluster
//   cape.mdl     a root, three bone chains of a cape, two heels
//   cape.cloth   the cape's cloth parameter block (3 x 4 particles, a
//                sphere, a cylinder, one control point)
//   cape.eye     the cape character's eye, equipment and head record
//
// Pack them into DAR archives with mkdar.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/model_builder.h"

namespace {

bool write_file(const std::string& path, const std::vector<u8>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "mkmodel: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmodel DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Item {
        const char* name;
        std::vector<u8> data;
    };
    const std::vector<Item> items = {
        {"quad.mdl", mkmodel::BuildModel(mkmodel::QuadModel())},
        {"bones.mdl", mkmodel::BuildModel(mkmodel::BigSkeletonModel())},
        {"cluster.mdl", mkmodel::BuildModel(mkmodel::ClusterModel())},
        {"groups.mdl", mkmodel::BuildModel(mkmodel::TwoGroupModel())},
        {"face.cla", mkmodel::BuildClusterAnime(30, 1, {{{0, 0}, {10, 4096}, {29, 2048}}})},
        {"cape.mdl", mkmodel::BuildModel(mkmodel::CapeModel(3, 4))},
        {"cape.cloth", mkmodel::CapeCloth()},
        {"cape.eye", mkmodel::EyeTexBytes(mkmodel::CapeEyeTex())},
    };
    for (const Item& it : items) {
        if (!write_file(dir + "/" + it.name, it.data)) return 1;
    }
    return 0;
}
