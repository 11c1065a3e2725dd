// Writes the sample model files and cluster animation files into a directory:
//
//   mkmodel DIR
//
//   quad.mdl     one bone, one textured quad drawn by VU1, one texture, a box
//   bones.mdl    300 bones with 10 skinning pairs, no parts
//   cluster.mdl  the quad with one cluster moving node 3
//   groups.mdl   two groups: a VU1 quad and a VU0 quad
//   face.cla     a 30-frame linear-key animation of one cluster
//
// Pack them into DAR archives with mkdar.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/model_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkmodel DIR     write the sample models and cluster animation into DIR (which must exist):\n"
    "                       quad.mdl, bones.mdl, cluster.mdl, groups.mdl, face.cla\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkmodel", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkmodel", "'" + dir + "' is not a directory name", USAGE);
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
    };
    std::string error;
    for (const Item& it : items) {
        if (!ToolWriteFile(dir + "/" + it.name, it.data.data(), it.data.size(), error)) {
            std::fprintf(stderr, "mkmodel: %s\n", error.c_str());
            return 1;
        }
        std::printf("mkmodel: wrote %s/%s (%zu bytes)\n", dir.c_str(), it.name, it.data.size());
    }
    return 0;
}
