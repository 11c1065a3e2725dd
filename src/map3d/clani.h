// Cluster animation: per-cluster weight curves over the frames of an
// animation file, turned into one weight per cluster at each step.
#pragma once
#include "zu/zu_types.h"

constexpr u32 CLUSTER_ANIME_ID = 0x29843918u;
constexpr int CLUSTER_ANIME_MAX = 100;

// Animation file header; the key-list offsets follow it.
struct ClusterAnimeData {
    u32 id;
    u16 revision;                   // 1 = linear keys
    u16 flag;
    u16 n_clusters;
    u16 reserved_0;
    u16 n_frames;
    u16 reserved_1;
    u32 offsets[1];                 // n_clusters key-list offsets from the file start
};
static_assert(offsetof(ClusterAnimeData, offsets) == 0x10);
constexpr u32 CLUSTER_ANIME_HEADER_SIZE = 0x10;

struct Element1 {
    u16 frame;
    s16 weight;                     // 4096 = 1.0
};
static_assert(sizeof(Element1) == 4);

// Key list: n_keys, then the keys.
struct Cluster1 {
    u16 n_keys;
    Element1 keys[1];               // at offset 2
};
static_assert(offsetof(Cluster1, keys) == 2);

struct ClusterAnime {
    void* data;
    u8 used;
    u8 n_clusters;
    u8 is_repeat;
    u8 frame_updated;
    float frame_no;
    float speed;
    float* weights;
};

struct ClusterAnimeWork {
    ClusterAnime ca[CLUSTER_ANIME_MAX];
    float fps;
    float timer_add;
};

void ClusterAnimeInit();
void ClusterAnimeTini();
void ClusterAnimeSetFPS(float fps);
void ClusterAnimeSetDT(float dt);
void ClusterAnimeSetDF(float df);
ClusterAnime* ClusterAnimeNew(int n_clusters);
void ClusterAnimeDelete(ClusterAnime* cap);
void ClusterAnimeSet(ClusterAnime* cap, void* data);
int ClusterAnimeExec(ClusterAnime* cap, int do_loop);
void ClusterAnimeReset(ClusterAnime* cap);
void ClusterAnimeSetFrame(ClusterAnime* cap, float frame);
int ClusterAnimeIsRunning(const ClusterAnime* cap);
void ClusterAnimeSetSpeed(ClusterAnime* cap, float speed);
float* ClusterAnimeGetWeights(const ClusterAnime* cap, float* weights);
// Checks that a file of `size` bytes holds every key list it names, in order;
// 1 when it does. ClusterAnimeSet trusts files that passed it.
int ClusterAnimeCheck(const void* data, u32 size);

// File helpers.
u32 DataId(const void* data);
int NClusters(const void* data);
int NFrames(const void* data);
Cluster1* NthCluster(const void* data, int n);

// Weight of key list `k` at frame t of an n_frames-frame animation.
float ClusterAnimeCalc1(const Cluster1* k, float t, float n_frames);
