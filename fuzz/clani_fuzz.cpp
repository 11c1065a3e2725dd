// Cluster animations: the check an archive entry passes, then the animation
// played over its frames as a scene character would.
#include "fuzz/fuzz_support.h"
#include "src/map3d/clani.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    ClusterAnimeInit();
    ClusterAnimeSetDF(1.0f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* anime = FuzzDarWrap(data, size, 1, 0);
    if (anime && ClusterAnimeCheck(anime, DarDataSizeAt(anime))) {
        FuzzBytes in(data, size);
        for (int i = 0; i < 4; i++) in.u16();
        const int n_clusters = static_cast<int>(in.u16());
        if (ClusterAnime* cap = ClusterAnimeNew(n_clusters)) {
            ClusterAnimeSet(cap, anime);
            for (int f = 0; f < 70; f++) ClusterAnimeExec(cap, f & 1);
            ClusterAnimeSetFrame(cap, 1e6f);
            ClusterAnimeExec(cap, 1);
            ClusterAnimeDelete(cap);
        }
    }
    FuzzDarRelease();
    return 0;
}
