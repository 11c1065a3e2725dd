// Replays fuzz corpora without a fuzzing engine: the first argument names the
// target, and every file of every directory (or file) named after it goes
// through that target once, in name order. The normal test build runs this
// under the sanitizers, so an input that ever crashed a loader stays a test.
// Every target destroys what it created before it returns, so the effect
// instances' budget must be where it was after each input: what an instance
// left charged behind it, or a block of someone else's charged to it, fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/replay_targets.h"
#include "src/game/efct/efct_control.h"

int main(int argc, char** argv) {
    const FuzzReplayTarget* target = argc > 1 ? FuzzReplayTargetNamed(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "replay: no target '%s' (usage: %s TARGET CORPUS_DIR_OR_FILE...)\n",
                     argc > 1 ? argv[1] : "", argv[0]);
        return 2;
    }
    // The target sees the program's name and the inputs, as under a fuzzer.
    argv[1] = argv[0];
    argc--;
    argv++;
    if (target->init) target->init(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(p, ec))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "replay: '%s' is neither a file nor a directory\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs (usage: %s TARGET CORPUS_DIR_OR_FILE...)\n", argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    size_t failed = 0;
    for (const auto& p : inputs) {
        std::ifstream f(p, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const u32 budget = EfctControlWorkGetWork()->instanceHeap;
        target->one(bytes.data(), bytes.size());
        const u32 now = EfctControlWorkGetWork()->instanceHeap;
        if (now == budget) continue;
        failed++;
        std::printf("FAILED %s: the instances' budget holds %lld bytes more after it\n",
                    p.filename().string().c_str(), static_cast<long long>(now) - budget);
    }
    std::printf("replayed %zu inputs, %zu failed\n", inputs.size(), failed);
    return failed ? 1 : 0;
}
