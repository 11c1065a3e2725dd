/*
 * Builds the cluster nodes of one model draw as default positions plus the offsets of clusters
 * with a positive weight. ModelUpdateClusters copies the defaults straight out when no weight is
 * above zero; otherwise it turns them into floats, adds the offsets and converts the sums back.
 * Nodes below 768 are summed in the scratchpad and the rest in the draw's node buffer. The
 * scratchpad is overwritten from offset 0, so bone matrices must have been copied out before.
 */
#include "src/sys/s_model_cluster.h"

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "src/sys/s_model_draw.h"

namespace {

constexpr int DMA_FROM_SPR = 8;
// 768 near nodes of 16 bytes end exactly at 0x3000. The 0x1000 bytes above take one chunk of at
// most 256 quadwords, so a larger MODEL_SPR_CLUSTER_NODES would run into it.
constexpr u32 SPR_ELEMENTS = 0x3000;   // element chunks and far-node chunks
constexpr int COPY_CHUNK = 512;
constexpr int CONVERT_CHUNK = 256;
constexpr int ELEMENT_CHUNK = 252;

u8* Spr() { return static_cast<u8*>(EePtr(EE_SCRATCHPAD)); }

void FromSprStart(u32 spr_offset, void* dst, int qwc) {
    sceDmaChan* d = sceDmaGetChan(DMA_FROM_SPR);
    sceDmaSync(d, 0, 0);
    d->sadr = spr_offset;
    sceDmaSendN(d, dst, qwc);
}

void FromSprWait() { sceDmaSync(sceDmaGetChan(DMA_FROM_SPR), 0, 0); }

// Nodes are x, y, z s32 with 4 fraction bits; while weights are added they
// are floats in the same quadword.
union NodeQ {
    struct {
        s32 x, y, z, w;
    } i;
    zuFVec f;
};
static_assert(sizeof(NodeQ) == 16);

// No weight: widen the defaults, alternating two scratchpad halves so one
// chunk moves out while the next is built.
void CopyDefaultClusterNodes(const DefaultClusterNode* src, int n, zuFVec* dst) {
    u32 half = 0;
    for (int first = 0; first < n; first += COPY_CHUNK) {
        const int count = n - first < COPY_CHUNK ? n - first : COPY_CHUNK;
        NodeQ* q = reinterpret_cast<NodeQ*>(Spr() + half);
        for (int i = 0; i < count; i++) {
            q[i].i.x = src[first + i].x;
            q[i].i.y = src[first + i].y;
            q[i].i.z = src[first + i].z;
            q[i].i.w = 0;
        }
        // Once this wait returns the other half is free, so the next turn can fill it while this
        // half moves out.
        FromSprWait();
        FromSprStart(half, dst + first, count);
        half ^= 0x2000;
    }
    FromSprWait();
}

// Defaults as floats: nodes below 768 stay in the scratchpad at 16 * i,
// the rest go to the node buffer.
void TransferDefaultClusterNodes(const DefaultClusterNode* src, int n, zuFVec* dst) {
    for (int first = 0; first < n; first += CONVERT_CHUNK) {
        const int count = n - first < CONVERT_CHUNK ? n - first : CONVERT_CHUNK;
        // 768 is a multiple of 256, so a chunk is wholly near or wholly far. With 1000 nodes the
        // chunks at 0, 256 and 512 stay, and the one at 768 sends 232 nodes.
        const bool far = first >= MODEL_SPR_CLUSTER_NODES;
        zuFVec* q = far ? reinterpret_cast<zuFVec*>(Spr() + SPR_ELEMENTS)
                        : reinterpret_cast<zuFVec*>(Spr()) + first;
        for (int i = 0; i < count; i++) {
            q[i].x = src[first + i].x / 16.0f;
            q[i].y = src[first + i].y / 16.0f;
            q[i].z = src[first + i].z / 16.0f;
            q[i].w = 0.0f;
        }
        if (far) {
            FromSprStart(SPR_ELEMENTS, dst + first, count);
            // Every far chunk is built in the same area, so it must be out before the next one
            // overwrites it.
            FromSprWait();
        }
    }
}

// Scales a chunk of offsets with the target index riding in w, then adds them to the nodes. An
// offset of 24 at weight 0.5 becomes 0.75; on a default of 32, held as 2.0, the sum is 2.75, which
// ToFixed turns into 44.
void ApplyCluster(const void* model, const Cluster* cluster, float w, zuFVec* buffer) {
    const ClusterElement* e = ModelClusterElements(model, cluster);
    zuFVec* near = reinterpret_cast<zuFVec*>(Spr());
    const int n = static_cast<int>(cluster->n_nodes);
    for (int first = 0; first < n; first += ELEMENT_CHUNK) {
        const int count = n - first < ELEMENT_CHUNK ? n - first : ELEMENT_CHUNK;
        NodeQ* q = reinterpret_cast<NodeQ*>(Spr() + SPR_ELEMENTS);
        for (int i = 0; i < count; i++) {
            const ClusterElement& el = e[first + i];
            const s32 index = el.index;
            q[i].f.x = el.x / 16.0f * w;
            q[i].f.y = el.y / 16.0f * w;
            q[i].f.z = el.z / 16.0f * w;
            q[i].i.w = index;
        }
        for (int i = 0; i < count; i++) {
            const s32 index = q[i].i.w;
            zuFVec* node = index < MODEL_SPR_CLUSTER_NODES ? &near[index] : &buffer[index];
            node->x += q[i].f.x;
            node->y += q[i].f.y;
            node->z += q[i].f.z;
        }
    }
}

// Back to fixed point (x 16, truncated).
void ToFixed(zuFVec* v, int n) {
    NodeQ* q = reinterpret_cast<NodeQ*>(v);
    for (int i = 0; i < n; i++) {
        // q and v are the same memory, so all three floats are read before the first is
        // overwritten.
        const float x = v[i].x * 16.0f, y = v[i].y * 16.0f, z = v[i].z * 16.0f;
        q[i].i.x = static_cast<s32>(x);
        q[i].i.y = static_cast<s32>(y);
        q[i].i.z = static_cast<s32>(z);
        q[i].i.w = 0;
    }
}

}  // namespace

void ModelUpdateClusters(const void* model, ModelWork* work) {
    const int n = ModelNClusterNodes(model);
    if (n == 0) return;
    zuFVec* buffer = model_common_work->cluster_nodes;
    model_junk.cluster_nodes = buffer;
    const int nc = ModelNClusters(model);
    bool any = false;
    for (int i = 0; i < nc; i++) any = any || work->cluster_weights[i] > 0.0f;
    const DefaultClusterNode* src = ModelClusterNodes(model);
    if (!any) {
        CopyDefaultClusterNodes(src, n, buffer);
        return;
    }
    TransferDefaultClusterNodes(src, n, buffer);
    const Cluster* clusters = ModelClusters(model);
    for (int i = 0; i < nc; i++) {
        const float w = work->cluster_weights[i];
        if (w > 0.0f) ApplyCluster(model, &clusters[i], w, buffer);
    }
    const int near = n < MODEL_SPR_CLUSTER_NODES ? n : MODEL_SPR_CLUSTER_NODES;
    ToFixed(reinterpret_cast<zuFVec*>(Spr()), near);
    FromSprStart(0, buffer, near);
    if (n > MODEL_SPR_CLUSTER_NODES) {
        // The CPU summed these nodes in main memory, so they need a cache write-back; the near
        // nodes move out by DMA meanwhile.
        ToFixed(buffer + MODEL_SPR_CLUSTER_NODES, n - MODEL_SPR_CLUSTER_NODES);
        SyncDCache(buffer + MODEL_SPR_CLUSTER_NODES, buffer + n);
    }
    FromSprWait();
}

// The nodes are part of the common-work block, which ModelFreeCW releases.
void ModelFreeClustersBuffer() {}
