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
#include <string>
#include <vector>

#include "tools/lib/model_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkmodel DIR     write the sample models and cluster animation into DIR (which must exist):\n"
    "                       quad.mdl, bones.mdl, cluster.mdl, groups.mdl, face.cla,\n"
    "                       cape.mdl, cape.cloth, cape.eye\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkmodel", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkmodel", "'" + dir + "' is not a directory name", USAGE);
    const std::vector<ToolOutputFile> items = {
        {"quad.mdl", mk::BuildModel(mk::QuadModel())},
        {"bones.mdl", mk::BuildModel(mk::BigSkeletonModel())},
        {"cluster.mdl", mk::BuildModel(mk::ClusterModel())},
        {"groups.mdl", mk::BuildModel(mk::TwoGroupModel())},
        {"face.cla", mk::BuildClusterAnime(30, 1, {{{0, 0}, {10, 4096}, {29, 2048}}})},
        {"cape.mdl", mk::BuildModel(mk::CapeModel(3, 4))},
        {"cape.cloth", mk::CapeCloth()},
        {"cape.eye", mk::EyeTexBytes(mk::CapeEyeTex())},
    };
    return ToolWriteFilesInto("mkmodel", dir, items) ? 0 : 1;
}
