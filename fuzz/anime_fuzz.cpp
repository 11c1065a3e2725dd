// Skeleton animations: one archive entry played over a bone chain as a scene
// character plays it: set, stepped, seeked, blended into.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/map3d/anime.h"
#include "src/map3d/skelton.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    zuInitAnime3d();
    zuAnime3dSetDF(1.0f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bone count the file's header names (models field), kept small.
    FuzzBytes in(data, size);
    const bool extended = in.u32() == ANIME_DATA_ID;
    FuzzBytes head(data + (extended && size >= 16 ? 8 : 0), size >= 16 ? 8 : 0);
    for (int i = 0; i < 3; i++) head.u16();
    const int bones = static_cast<int>(head.u16() % 33) + 1;

    void* anime = FuzzDarWrap(data, size, 1, 1);
    if (anime) {
        s16 parents[33];
        for (int i = 0; i < bones; i++) parents[i] = static_cast<s16>(i - 1);
        zuAnime3d ap;
        std::memset(&ap, 0, sizeof ap);
        zuSkelton* top = GetSkeletons(bones, parents);
        zuAnime3dSetSkeleton(&ap, top, bones);
        zuSetAnime3d(&ap, anime);   // answers the loop flag; a refused file leaves the player idle
        for (int f = 0; f < 40; f++) zuExecAnime3d(&ap, f & 1);
        zuSetAnime3dFrame(&ap, 7);
        zuExecAnime3d(&ap, 1);
        zuInterAnime3d(&ap, anime, 3);
        for (int f = 0; f < 5; f++) zuExecAnime3d(&ap, 0);
        (void)zuGetAnime3dFrames(anime);
        (void)zuAnime3dIsKey2(&ap, 0, ANIME_KEY_NORMAL);
        FreeSkeltons(ap.top);
        zuAnime3dResetSkeleton(&ap);
    }
    FuzzDarRelease();
    return 0;
}
