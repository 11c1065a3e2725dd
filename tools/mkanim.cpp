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
#include <fstream>
#include <string>
#include <vector>

#include "tools/anime_builder.h"

namespace {

bool write_file(const std::string& path, const std::vector<u8>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "mkanim: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Three bones in a chain; every frame is a full key so that any frame can
// start a seek.
mkanim::AnimeDesc Walk(int version) {
    mkanim::AnimeDesc d;
    d.version = version;
    d.loop = true;
    d.roots = {true, false, false};
    for (int f = 0; f < 30; f++) {
        float a = 0.5f * std::sin(f * 6.2831853f / 30.0f);
        std::vector<mkanim::Key> keys(3);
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

mkanim::AnimeDesc Wave() {
    mkanim::AnimeDesc d;
    d.roots = {true, false};
    for (int f = 0; f < 10; f++) {
        std::vector<mkanim::Key> keys(2);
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkanim DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    mkanim::AnimeDesc x = Walk(ANIME_VERSION_SF);
    x.extended = true;
    x.imm_frames = {0, 10, 20};
    bool ok = write_file(dir + "/walk4.ska", mkanim::BuildAnime(Walk(ANIME_VERSION_F))) &&
              write_file(dir + "/walk2.ska", mkanim::BuildAnime(Walk(ANIME_VERSION_FF))) &&
              write_file(dir + "/walk6.ska", mkanim::BuildAnime(Walk(ANIME_VERSION_SF))) &&
              write_file(dir + "/walk6x.ska", mkanim::BuildAnime(x)) &&
              write_file(dir + "/wave4.ska", mkanim::BuildAnime(Wave()));
    return ok ? 0 : 1;
}
