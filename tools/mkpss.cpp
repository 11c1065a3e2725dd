// Writes sample movie streams into a directory:
//
//   mkpss DIR
//
//   op_640x448.pss      MPEG-2 program stream, 640 x 448, 60 pictures with
//                       B pictures, PCM on audio channel 0
//   two_320x240.pss     320 x 240, 40 pictures, PCM on channel 0, ADPCM on 1
//   tiny.pss            4 bytes (the program end code): ends at once
//   sound_first_64x32.pss  64 x 32, 12 pictures, all of its PCM before the
//                       first picture: a broken movie the player ends when
//                       its sound rings are full and nothing more is read
//   silent_64x32_6.pss  64 x 32, 6 pictures, no sound: read whole before
//                       two pictures are decoded
//   title_64x32.m2v     in-memory movie: bare MPEG-2 video, 60 pictures
//   sea_100x100.m1v     in-memory movie: bare MPEG-1 video, 30 pictures
//
// Every picture is flat 16 x 16 colour blocks with its number in binary in
// the first block row.
#include <string>

#include "tools/lib/pss_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkpss DIR   writes sample stream movies (*.pss) and in-memory movies (*.m2v, *.m1v) into DIR\n";

mk::MovieDesc Desc(int w, int h, int pictures, bool mpeg1 = false) {
    mk::MovieDesc s;
    s.w = w;
    s.h = h;
    s.pictures = pictures;
    s.mpeg1 = mpeg1;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkpss", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkpss", "'" + dir + "' is not a directory name", USAGE);
    const mk::PssAudioDesc pcm[2] = {{1, 440}, {0, 0}};
    const mk::PssAudioDesc two[2] = {{1, 440}, {2, 220}};
    const mk::PssAudioDesc none[2] = {};
    const mk::Bytes op = mk::PssBuild(Desc(640, 448, 60), pcm);
    if (op.empty()) {
        std::fprintf(stderr, "mkpss: the MPEG encoder is missing (libavcodec)\n");
        return 1;
    }
    return ToolWriteFilesInto("mkpss", dir,
                              {{"op_640x448.pss", op},
                               {"two_320x240.pss", mk::PssBuild(Desc(320, 240, 40), two)},
                               {"tiny.pss", {0, 0, 1, 0xB9}},
                               {"sound_first_64x32.pss", mk::PssBuild(Desc(64, 32, 12), pcm, mk::PSS_SOUND_FIRST)},
                               {"silent_64x32_6.pss", mk::PssBuild(Desc(64, 32, 6), none)},
                               {"title_64x32.m2v", mk::MovieEncode(Desc(64, 32, 60))},
                               {"sea_100x100.m1v", mk::MovieEncode(Desc(100, 100, 30, true))}})
               ? 0
               : 1;
}
