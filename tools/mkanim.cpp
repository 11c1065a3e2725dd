// Writes sample skeleton animation files into a directory:
//
//   mkanim DIR
//
//   walk4.ska    version 4 (32-bit stream), looping, 3 bones, 30 frames
//   walk2.ska    the same motion as version 2 (16-bit, pi/32768 angles)
//   walk6.ska    the same motion as version 6 (16-bit, 1/4096 angles)
//   walk6x.ska   version 6 in the extended layout with immediate frames 0, 10, 20
//   wave4.ska    version 4, not looping, 10 frames, a complement on bone 1
//
// Pack them into DAR archives with mkdar.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/anime_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkanim DIR     write the sample skeleton animations into DIR (which must exist):\n"
    "                      walk4.ska, walk2.ska, walk6.ska, walk6x.ska, wave4.ska (docs/scene.md)\n";

// Three bones in a chain; every frame is a full key so that any frame can
// start a seek.
mk::AnimeDesc Walk(int version) {
    mk::AnimeDesc d;
    d.version = version;
    d.loop = true;
    d.roots = {true, false, false};
    for (int f = 0; f < 30; f++) {
        float a = 0.5f * std::sin(f * 6.2831853f / 30.0f);
        std::vector<mk::AnimeKey> keys(3);
        keys[0].type = TYPE_ROT_TRANS;
        keys[0].t[1] = 10.0f + a;
        keys[0].r[1] = a;
        for (int b = 1; b < 3; b++) {
            keys[b].type = TYPE_ROT_TRANS;
            keys[b].t[1] = 4.0f;
            keys[b].r[0] = a * b;
        }
        keys[0].flag = f == 0;
        d.frames.push_back(keys);
    }
    return d;
}

mk::AnimeDesc Wave() {
    mk::AnimeDesc d;
    d.roots = {true, false};
    for (int f = 0; f < 10; f++) {
        std::vector<mk::AnimeKey> keys(2);
        keys[0].type = f == 0 ? TYPE_ROT_TRANS : TYPE_NOP;
        keys[1].type = f == 0 ? TYPE_ROT : f == 5 ? TYPE_ROT_COMP : TYPE_NOP;
        keys[1].r[2] = f == 5 ? 1.0f : 0.0f;
        keys[1].axis[3] = 1.0f;
        keys[1].c_delta = 8192;
        keys[1].flag = f == 5;
        d.frames.push_back(keys);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkanim", "one directory is needed", USAGE);
    std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkanim", "'" + dir + "' is not a directory name", USAGE);
    mk::AnimeDesc x = Walk(ANIME_VERSION_SF);
    x.extended = true;
    x.imm_frames = {0, 10, 20};
    const std::vector<ToolOutputFile> items = {
        {"walk4.ska", mk::BuildAnime(Walk(ANIME_VERSION_F))},
        {"walk2.ska", mk::BuildAnime(Walk(ANIME_VERSION_FF))},
        {"walk6.ska", mk::BuildAnime(Walk(ANIME_VERSION_SF))},
        {"walk6x.ska", mk::BuildAnime(x)},
        {"wave4.ska", mk::BuildAnime(Wave())},
    };
    return ToolWriteFilesInto("mkanim", dir, items) ? 0 : 1;
}
