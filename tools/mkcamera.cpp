// Writes sample event-camera scripts into a directory:
//
//   mkcamera DIR
//
//   pan.cam    120 frames: a slow pan along x with a hold in the middle
//   cut.cam    60 frames: two shots with a cut at frame 30
//
// Pack them into DAR archives with mkdar.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/camera_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] = "usage: mkcamera DIR   writes pan.cam and cut.cam (event-camera scripts) into DIR\n";

std::vector<uint8_t> pan() {
    mk::CameraScriptBuilder b(120);
    b.AddKey(mk::CameraScriptBuilder::Full(0, -100, -500, 0, -50, 0, 512));
    for (int f = 1; f < 50; f++) {
        mk::CameraScriptBuilder::Key k;
        k.has_pos = true;
        k.pos[0] = static_cast<float>(f * 4), k.pos[1] = -100, k.pos[2] = -500;
        b.AddKey(k);
    }
    b.AddHold(20);
    for (int f = 70; f < 120; f++) {
        mk::CameraScriptBuilder::Key k;
        k.has_pos = true;
        k.pos[0] = static_cast<float>((f - 20) * 4), k.pos[1] = -100, k.pos[2] = -500;
        b.AddKey(k);
    }
    return b.Bytes();
}

std::vector<uint8_t> cut() {
    mk::CameraScriptBuilder b(60);
    b.AddCut(0, 0);
    b.AddCut(0, 30);
    b.AddKey(mk::CameraScriptBuilder::Full(0, -100, -500, 0, -50, 0, 512));
    b.AddHold(29);
    b.AddKey(mk::CameraScriptBuilder::Full(500, -100, 0, 0, -50, 0, 400, 0, true));
    b.AddHold(29);
    return b.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkcamera", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkcamera", "'" + dir + "' is not a directory name", USAGE);
    return ToolWriteFilesInto("mkcamera", dir, {{"pan.cam", pan()}, {"cut.cam", cut()}}) ? 0 : 1;
}
