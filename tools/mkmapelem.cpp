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

#include "tools/mapelem_builder.h"
#include "tools/mapelem_camera_builder.h"
#include "tools/mapelem_effect_builder.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmapelem DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = ToolWriteFile("mkmapelem", dir + "/field.meg", mkmapelem::SampleGridFile(12, 10));
    ok = ToolWriteFile("mkmapelem", dir + "/full.meg", mkmapelem::SampleGridFile(SLGGRID_NUM, SLGGRID_NUM)) && ok;
    ok = ToolWriteFile("mkmapelem", dir + "/sample.cams", mkmapelem::CameraBlock(mkmapelem::SampleCameras())) && ok;
    ok = ToolWriteFile("mkmapelem", dir + "/free.cams",
                       mkmapelem::CameraBlock({mkmapelem::Camera(MAP_CAMERA_TYPE_FREE, {-1e5f, -1e5f, -1e5f, 1},
                                                                 {1e5f, 1e5f, 1e5f, 1})})) &&
         ok;
    ok = ToolWriteFile("mkmapelem", dir + "/sample.sei", mkmapelem::SampleSoundFile()) && ok;
    ok = ToolWriteFile("mkmapelem", dir + "/sample.emt", mkmapelem::SampleEmitterFile()) && ok;
    ok = ToolWriteFile("mkmapelem", dir + "/sample_effect.efb", mkmapelem::SampleEffectList()) && ok;
    return ok ? 0 : 1;
}
