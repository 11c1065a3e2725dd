// Writes sample event-camera scripts into a directory:
//
//   mkcamera DIR
//
//   pan.cam    120 frames: a slow pan along x with a hold in the middle
//   cut.cam    60 frames: two shots with a cut at frame 30
//
// Pack them into DAR archives with mkdar.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/camera_builder.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "mkcamera: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> pan() {
    CameraScriptBuilder b(120);
    b.AddKey(CameraScriptBuilder::Full(0, -100, -500, 0, -50, 0, 512));
    for (int f = 1; f < 50; f++) {
        CameraScriptBuilder::Key k;
        k.has_pos = true;
        k.pos[0] = static_cast<float>(f * 4), k.pos[1] = -100, k.pos[2] = -500;
        b.AddKey(k);
    }
    b.AddHold(20);
    for (int f = 70; f < 120; f++) {
        CameraScriptBuilder::Key k;
        k.has_pos = true;
        k.pos[0] = static_cast<float>((f - 20) * 4), k.pos[1] = -100, k.pos[2] = -500;
        b.AddKey(k);
    }
    return b.Bytes();
}

std::vector<uint8_t> cut() {
    CameraScriptBuilder b(60);
    b.AddCut(0, 0);
    b.AddCut(0, 30);
    b.AddKey(CameraScriptBuilder::Full(0, -100, -500, 0, -50, 0, 512));
    b.AddHold(29);
    b.AddKey(CameraScriptBuilder::Full(500, -100, 0, 0, -50, 0, 400, 0, true));
    b.AddHold(29);
    return b.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkcamera DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!write_file(dir + "/pan.cam", pan())) return 1;
    if (!write_file(dir + "/cut.cam", cut())) return 1;
    return 0;
}
