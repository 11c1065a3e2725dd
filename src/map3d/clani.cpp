/*
 * Plays weight curves from an animation file held in memory and leaves one float per cluster in
 * the player's own array. Players come from a fixed pool in one shared work area, which also holds
 * the frame step that ClusterAnimeSetDT or ClusterAnimeSetDF sets for all of them. ClusterAnimeNew
 * claims a player, ClusterAnimeSet attaches data, and each ClusterAnimeExec moves the position and
 * evaluates the curves. The file is used in place and not freed here, so it must outlive its use
 * by the player.
 */
#include "src/map3d/clani.h"

#include <cstring>

#include "zu/sys/zu_memory.h"

namespace {

ClusterAnimeWork cluster_anime_work;

const ClusterAnimeData* Head(const void* data) { return static_cast<const ClusterAnimeData*>(data); }

void ClearWeights(ClusterAnime* cap) {
    for (int i = 0; i < cap->n_clusters; i++) cap->weights[i] = 0.0f;
}

}  // namespace

void ClusterAnimeInit() {
    std::memset(&cluster_anime_work, 0, sizeof(cluster_anime_work));
    cluster_anime_work.fps = 30.0f;
    // With a zero step animations stand still until ClusterAnimeSetDT or ClusterAnimeSetDF is
    // called.
    cluster_anime_work.timer_add = 0.0f;
}

void ClusterAnimeTini() {
    for (ClusterAnime& ca : cluster_anime_work.ca) {
        if (ca.used && ca.weights) zuFree(ca.weights);
    }
    std::memset(&cluster_anime_work, 0, sizeof(cluster_anime_work));
}

void ClusterAnimeSetFPS(float fps) { cluster_anime_work.fps = fps; }
// The step is worked out here, so a new fps takes effect only at the next call. At 30 fps and dt
// 1/60 the step is 0.5 frames.
void ClusterAnimeSetDT(float dt) { cluster_anime_work.timer_add = cluster_anime_work.fps * dt; }
void ClusterAnimeSetDF(float df) { cluster_anime_work.timer_add = df; }

ClusterAnime* ClusterAnimeNew(int n_clusters) {
    for (ClusterAnime& ca : cluster_anime_work.ca) {
        if (ca.used) continue;
        std::memset(&ca, 0, sizeof(ca));
        ca.used = 1;
        ca.n_clusters = static_cast<u8>(n_clusters);
        if (n_clusters > 0) ca.weights = static_cast<float*>(zuCalloc(1, 4 * n_clusters));
        return &ca;
    }
    return nullptr;
}

void ClusterAnimeDelete(ClusterAnime* cap) {
    if (cap == nullptr || !cap->used) return;
    if (cap->weights) zuFree(cap->weights);
    std::memset(cap, 0, sizeof(*cap));
}

void ClusterAnimeSet(ClusterAnime* cap, void* data) {
    if (cap == nullptr || !cap->used) return;
    if (data == nullptr) {
        cap->data = nullptr;
        ClearWeights(cap);
        return;
    }
    // The weight array was sized when the player was made, so data with another cluster count is
    // refused and the current animation stays attached.
    if (DataId(data) != CLUSTER_ANIME_ID || NClusters(data) != cap->n_clusters) return;
    cap->data = data;
    cap->frame_no = 0.0f;
    cap->speed = 1.0f;
    // Makes the next ClusterAnimeExec evaluate frame 0 itself instead of stepping past it first.
    cap->frame_updated = 1;
}

int ClusterAnimeCheck(const void* data, u32 size) {
    if (data == nullptr || size < CLUSTER_ANIME_HEADER_SIZE || (reinterpret_cast<uintptr_t>(data) & 3)) return 0;
    if (DataId(data) != CLUSTER_ANIME_ID) return 0;
    const u32 n = static_cast<u32>(NClusters(data));
    // The offset table must fit before its entries are read. Two clusters need 16 + 8 = 24 bytes.
    if (CLUSTER_ANIME_HEADER_SIZE + 4ull * n > size) return 0;
    for (u32 i = 0; i < n; i++) {
        const u32 o = Head(data)->offsets[i];
        // Keys are 16-bit fields, so a list must start on an even offset, with at least its 2-byte
        // count inside the file.
        if (o % 2 != 0 || o > size || size - o < 2) return 0;
        const Cluster1* k = NthCluster(data, static_cast<int>(i));
        if (2ull + 4ull * k->n_keys > size - o) return 0;
    }
    return 1;
}

// Linear keys. Key lists are meant to run from frame 0 to n_frames - 1 in
// ascending order, but files come from the disc: the frame is clamped to the
// keys and the search is bounded, so any list ends with some weight.
float ClusterAnimeCalc1(const Cluster1* k, float t, float n_frames) {
    const int n = k->n_keys;
    if (n == 0) return 0.0f;
    if (n == 1) return static_cast<float>(k->keys[0].weight) / 4096.0f;
    // The stretch after the last frame leads back to the first key, so a loop closes smoothly.
    // With 30 frames, t = 29.25 gives u = 0.25: three quarters of the last key and one quarter of
    // the first.
    if (t > n_frames - 1.0f) {
        const float u = t - (n_frames - 1.0f);
        return (static_cast<float>(k->keys[n - 1].weight) * (1.0f - u) + static_cast<float>(k->keys[0].weight) * u) /
               4096.0f;
    }
    if (t <= static_cast<float>(k->keys[0].frame)) return static_cast<float>(k->keys[0].weight) / 4096.0f;
    if (t >= static_cast<float>(k->keys[n - 1].frame)) return static_cast<float>(k->keys[n - 1].weight) / 4096.0f;
    const int f = static_cast<int>(t);
    // Halving keeps mid at n - 2 or below, so keys[mid + 1] exists. For keys at 0, 10, 20, 30 and
    // f = 25, mid goes from 1 to 2 and stops.
    int lo = 0, hi = n - 1, mid = (n - 1) / 2;
    for (int guard = 0; guard <= n; guard++) {
        if (f < k->keys[mid].frame) {
            hi = mid;
        } else if (k->keys[mid + 1].frame < f) {
            lo = mid;
        } else {
            break;
        }
        const int next = (lo + hi) / 2;
        if (next == mid) break;   // out-of-order keys: stop where we are
        mid = next;
    }
    // The search also stops when the next key lies exactly on f. For f = 20 above it stops at key
    // 10, and this moves on to key 20, so that t = 20.5 blends 20 to 30.
    if (mid + 1 < n - 1 && k->keys[mid + 1].frame == f) mid++;
    const Element1& a = k->keys[mid];
    const Element1& b = k->keys[mid + 1];
    if (a.weight == b.weight || b.frame == a.frame) return static_cast<float>(a.weight) / 4096.0f;
    const float u = (t - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    return (static_cast<float>(a.weight) * (1.0f - u) + static_cast<float>(b.weight) * u) / 4096.0f;
}

// Returns 1 when nothing is attached or a non-looping animation has reached its last frame,
// otherwise 0.
int ClusterAnimeExec(ClusterAnime* cap, int do_loop) {
    if (cap == nullptr || !cap->used || cap->data == nullptr) return 1;
    const float n_frames = static_cast<float>(NFrames(cap->data));
    if (cap->frame_updated) {
        cap->frame_updated = 0;
    } else {
        cap->frame_no += cluster_anime_work.timer_add * cap->speed;
    }
    const float t = cap->frame_no;
    int result = 0;
    if (do_loop) {
        if (t >= n_frames) cap->frame_no = t - n_frames;
    } else if (t >= n_frames - 1.0f) {
        cap->frame_no = n_frames - 1.0f;
        result = 1;
    }
    const u16 revision = Head(cap->data)->revision;
    for (int i = 0; i < cap->n_clusters; i++) {
        cap->weights[i] = revision == 1 ? ClusterAnimeCalc1(NthCluster(cap->data, i), t, n_frames) : 0.0f;
    }
    return result;
}

void ClusterAnimeReset(ClusterAnime* cap) {
    cap->frame_no = 0.0f;
    cap->frame_updated = 1;
}

void ClusterAnimeSetFrame(ClusterAnime* cap, float frame) {
    cap->frame_no = frame;
    cap->frame_updated = 1;
}

// Tells only whether data is attached; an animation held at its last frame still counts.
int ClusterAnimeIsRunning(const ClusterAnime* cap) { return cap->data != nullptr; }
void ClusterAnimeSetSpeed(ClusterAnime* cap, float speed) { cap->speed = speed; }

float* ClusterAnimeGetWeights(const ClusterAnime* cap, float* weights) {
    for (int i = 0; i < cap->n_clusters; i++) weights[i] = cap->weights[i];
    return weights;
}

u32 DataId(const void* data) { return Head(data)->id; }
int NClusters(const void* data) { return Head(data)->n_clusters; }
int NFrames(const void* data) { return Head(data)->n_frames; }
Cluster1* NthCluster(const void* data, int n) {
    const u32 o = Head(data)->offsets[n];
    return reinterpret_cast<Cluster1*>(const_cast<char*>(static_cast<const char*>(data)) + o);
}
