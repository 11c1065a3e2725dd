// A movie stream as an archive entry, played as the story screens play their
// background movies: created as the global movie, followed by itself as the
// next movie, then repeating, drawn after every picture, released.
#include "fuzz/fuzz_support.h"
#include "src/gl/gl4zu.h"
#include "src/movie/movie_mpeg.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t ENTRY = 44784;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The movie draws through the GL layer into the current scene.
    FuzzStartDisplay();
    FuzzStartScene();
    TexInit();
    _gl4zu_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, ENTRY, 0)) return 0;
    const int blocks = zuMemBlockCount();
    MovieCreateByDarID(static_cast<int>(ENTRY));
    MovieSetNextMovieByDarID(static_cast<int>(ENTRY));
    for (int i = 0; i < 600 && !MoviePlay(); i++) {
        if (i == 100) MovieSetRepeat(1);
        if (i == 300) MovieSetRepeat(0);
        if (i % 50 == 0) MovieDraw(0, 0, 640, 448, 1.0f);
    }
    MovieRelease();
    // Drain the transfers the draws queued, as a frame's end does, so each
    // input starts with idle channels.
    TaskPause();
    TaskStart();
    if (zuMemBlockCount() != blocks) __builtin_trap();   // the movie gave its blocks back
    FuzzDarRelease();
    return 0;
}
