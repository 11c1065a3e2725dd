// Fault injection over the effects' heap scopes, beside the fuzz targets.
//
// Every corpus input runs once through its target (what a first run brings
// up stays, the instances' budget aside), then once more counting the blocks charged to the instances'
// budget: the N blocks taken in heap scopes over the creation, set-up,
// frames and destruction the target's harness runs. Then it runs 2N times
// more: the k-th of those blocks refused alone, then the k-th and every one
// after it, as a full budget refuses them. Each run must end (no crash, no halt) and leave the engine
// heap, its block count and the instances' budget as it found them; the
// build's sanitizers catch what reads or writes out of bounds.
//
// usage: fuzz_refuse TARGET [--runs R] [--current FILE] CORPUS...
//   --runs R    at most R runs an input, their k spread evenly over 1..N (a
//               sample; the first and the last block always among them)
//   --current F writes the input and k of each run to F before it runs, so
//               that one that stops the process is named
// Prints each input's N, and the target's inputs, blocks, runs and seconds.
// Exit status 1 when any run failed a check.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/replay_targets.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

struct Run {
    const FuzzReplayTarget* target;
    long most = 0;  // runs an input at most; 0: one a block
    std::string current;
    long inputs = 0, charged = 0, runs = 0, failed = 0;
};

struct HeapState {
    int taken, blocks;
    u32 budget;
};

HeapState heap_state() { return {zuMemTaken(), zuMemBlockCount(), EfctControlWorkGetWork()->instanceHeap}; }

// What the run left changed; empty when the heap is as it was.
std::string compare(const HeapState& was, const HeapState& now) {
    if (now.taken != was.taken || now.blocks != was.blocks)
        return "the heap holds " + std::to_string(now.blocks - was.blocks) + " blocks, " +
               std::to_string(now.taken - was.taken) + " bytes more";
    if (now.budget != was.budget) return "the budget holds " + std::to_string(now.budget - was.budget) + " bytes more";
    return "";
}

void refuse_input(const std::filesystem::path& path, Run* run) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string name = path.filename().string();
    // The first run may bring up what stays (the heap grows), but nothing
    // of that is the instances': their budget is back after it too.
    const u32 budget = heap_state().budget;
    run->target->one(input.data(), input.size());
    if (heap_state().budget != budget) {
        run->failed++;
        std::printf("FAILED %s (first run): the budget holds %lld bytes more\n", name.c_str(),
                    static_cast<long long>(heap_state().budget) - budget);
        return;
    }
    const HeapState was = heap_state();
    const u32 first = zuMemChargeCount();
    run->target->one(input.data(), input.size());
    const long n = static_cast<long>(zuMemChargeCount() - first);
    run->inputs++;
    run->charged += n;
    std::string why = compare(was, heap_state());
    if (!why.empty()) {
        run->failed++;
        std::printf("FAILED %s (no refusal): %s\n", name.c_str(), why.c_str());
        return;
    }
    std::printf("%s: %ld blocks charged\n", name.c_str(), n);
    const long runs = run->most > 0 && n > run->most ? run->most : n;
    for (long i = 0; i < runs; i++) {
        const long k = runs == n ? i + 1 : 1 + (runs > 1 ? i * (n - 1) / (runs - 1) : 0);
        // The k-th block alone, then the k-th and every one after it (a
        // budget that stays full: whole creations refused).
        for (const bool on : {false, true}) {
            const char* how = on ? " and on" : "";
            if (!run->current.empty()) {
                std::ofstream cur(run->current, std::ios::trunc);
                cur << name << " k=" << k << how << "\n";
            }
            run->runs++;
            const HeapState before = heap_state();
            zuMemRefuseCharge(static_cast<u32>(k), on);
            run->target->one(input.data(), input.size());
            zuMemRefuseCharge(0);
            EfctControlWorkHeapRoomBack();
            why = compare(before, heap_state());
            if (why.empty()) continue;
            run->failed++;
            std::printf("FAILED %s k=%ld%s: %s\n", name.c_str(), k, how, why.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Run run{};
    run.target = argc > 1 ? FuzzReplayTargetNamed(argv[1]) : nullptr;
    if (!run.target) {
        std::fprintf(stderr, "fuzz_refuse: no target '%s' (usage: %s TARGET [--runs R] [--current FILE] CORPUS...)\n",
                     argc > 1 ? argv[1] : "", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; i++) {
        const std::string_view a = argv[i];
        if ((a == "--runs" || a == "--current") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--runs") run.most = std::max(0L, std::atol(v));
            else run.current = v;
            continue;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            for (const auto& e : std::filesystem::directory_iterator(argv[i], ec))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    FuzzReplayTargetInit(run.target, argv[0]);
    // A line at a time: what came before a stop stays in the log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto t = std::chrono::steady_clock::now();
    for (const auto& p : inputs) refuse_input(p, &run);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    std::printf("%s: %ld inputs, %ld blocks charged, %ld runs with one refused, %ld failed, %.1f s\n",
                run.target->name, run.inputs, run.charged, run.runs, run.failed, s);
    return run.failed ? 1 : 0;
}
