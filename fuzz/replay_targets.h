// The fuzz targets the corpus replay program can run, by name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct FuzzReplayTarget {
    const char* name;
    int (*one)(const uint8_t* data, size_t size);
    int (*init)(int* argc, char*** argv);  // null where the target has none
};

extern const FuzzReplayTarget fuzz_replay_targets[];
extern const size_t fuzz_replay_target_count;

// The target of that name; null for none.
inline const FuzzReplayTarget* FuzzReplayTargetNamed(std::string_view name) {
    for (size_t i = 0; i < fuzz_replay_target_count; i++)
        if (name == fuzz_replay_targets[i].name) return &fuzz_replay_targets[i];
    return nullptr;
}

// The target's own start-up, given the program's name alone, as a fuzzer
// with no options of its own would give it.
inline void FuzzReplayTargetInit(const FuzzReplayTarget* target, char* program) {
    char* args[] = {program, nullptr};
    int n = 1;
    char** pargs = args;
    if (target->init) target->init(&n, &pargs);
}
