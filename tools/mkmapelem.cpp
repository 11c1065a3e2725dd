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
//
// Layouts in docs/battle-field.md and docs/map-camera.md.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mapelem_builder.h"
#include "tools/mapelem_camera_builder.h"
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
    return ok ? 0 : 1;
}
