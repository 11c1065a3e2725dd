// Writes sample map element files into a directory:
//
//   mkmapelem DIR
//
//   field.meg    battle grid data, 12 x 10 cells: rising earth, a pond, a
//                stone path of fire
//   full.meg     battle grid data of the largest size, 80 x 80 cells
//   sample.cams  camera block: fixed (with focus data), path, follow-path,
//                follow-path with angle limit, follow and free cameras, the
//                first three over overlapping areas
//   free.cams    camera block of one free camera over the whole map
//   sample.sei   sound entries: a point, a path and a box
//   sample.emt   emitter points: two groups of points and an empty group
//   sample_effect.efb  effect list: a fire on event point 0, a glow switched
//                by game flag 100, a mist shown with map event group 1
//
// Layouts in docs/battle-field.md, docs/map-camera.md and
// docs/map-elements.md.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/mapelem_builder.h"
#include "tools/lib/mapelem_camera_builder.h"
#include "tools/lib/mapelem_effect_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkmapelem DIR     write the sample map element files into DIR (which must exist):\n"
    "                         field.meg, full.meg, sample.cams, free.cams, sample.sei,\n"
    "                         sample.emt and sample_effect.efb\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkmapelem", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkmapelem", "'" + dir + "' is not a directory name", USAGE);
    const std::vector<ToolOutputFile> files = {
        {"field.meg", mk::SampleGridFile(12, 10)},
        {"full.meg", mk::SampleGridFile(SLGGRID_NUM, SLGGRID_NUM)},
        {"sample.cams", mk::CameraBlock(mk::SampleCameras())},
        {"free.cams", mk::CameraBlock({mk::BoxCamera(MAP_CAMERA_TYPE_FREE, {-1e5f, -1e5f, -1e5f, 1},
                                                                {1e5f, 1e5f, 1e5f, 1})})},
        {"sample.sei", mk::SampleSoundFile()},
        {"sample.emt", mk::SampleEmitterFile()},
        {"sample_effect.efb", mk::SampleEffectList()},
    };
    return ToolWriteFilesInto("mkmapelem", dir, files) ? 0 : 1;
}
