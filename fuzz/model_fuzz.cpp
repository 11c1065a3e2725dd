// Model files: the check a model entry passes before use, then the tables the
// scene and draw code read from a model it accepted.
#include "fuzz/fuzz_support.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_model.h"
#include "zu/sys/zu_memory.h"

// Starts the archive layer once, then registers each input as a one-entry archive and walks the
// model's tables by their own counts only after the check accepts it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* model = FuzzDarWrap(data, size, 1, 0);
    // The size is looked up by the entry's address, and the short circuit keeps null and refused
    // models from every getter below.
    if (model && ModelCheck(model, DarDataSizeAt(model))) {
        (void)ModelInitialMatrices(model);
        (void)ModelHitRadius(model);
        const int n_tex = ModelNTextures(model);
        const u32* tex = ModelTextures(model);
        for (int i = 0; i < n_tex; i++) (void)ModelTextureIndex(model, tex[i]);
        const int n_sk = ModelNSkeletons(model);
        const s16* structure = ModelSkeletonStructure(model);
        // A null structure skips the reads, whatever the skeleton count says.
        if (structure)
            for (int i = 0; i < n_sk; i++) (void)structure[i];
        const int n_pairs = ModelNSkeletonPairs(model);
        const SkeletonPair* pairs = ModelSkeletonPairs(model);
        for (int i = 0; i < n_pairs; i++) (void)pairs[i];
        const int n_nodes = ModelNClusterNodes(model);
        const DefaultClusterNode* nodes = ModelClusterNodes(model);
        for (int i = 0; i < n_nodes; i++) (void)nodes[i];
        for (int g = 0; g < ModelNGroups(model) && g < 64; g++) (void)ModelGetGroupTexture(model, g);
        Cluster* clusters = ModelClusters(model);
        // The pointer is tested before each pass, so a null table ends the loop before its first
        // element is addressed.
        for (int c = 0; c < ModelNClusters(model) && clusters; c++) (void)ModelClusterElements(model, &clusters[c]);
    }
    FuzzDarRelease();
    return 0;
}
