// The fuzz targets the corpus replay program can run, by name.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget {
    const char* name;
    int (*one)(const uint8_t* data, size_t size);
    int (*init)(int* argc, char*** argv);  // null where the target has none
};

extern const FuzzReplayTarget fuzz_replay_targets[];
extern const size_t fuzz_replay_target_count;
