// The structured mutation of effect data, beside the fuzz targets.
//
// Every corpus input of an effect target runs once through the target with
// the loader's claim hooks on: they name every claimant (node, record,
// table, key array, name, script: what claimed which bytes of the binary)
// and show the binary before and after each pass, so that every word the
// in-place pass turned into an address inside the binary is an offset (the
// place it names, less its stored value, is the byte it counts from). No
// second reader of the format: what the loader claims and rewrites is the
// map.
//
// Each offset is then pointed at the start of every other claimant, at the
// binary's header, at its own claimant's start and a word either side, and
// at its own word and a word either side; each small number a claimant
// stores (a count, a size, a kind: a byte, half or word between 1 and a
// limit, never an offset) is set to the largest value of a byte, a half and
// a word in turn. Every result must be refused with its binary as it was,
// or attach twice to one tree, run 30 frames each within FRAME_BOUND_MS and
// leave the engine heap as it found it; then it runs through the target's
// own harness. The build's sanitizers catch what reads out of bounds. An
// attached result is held to the claim rules through the same hooks, in
// every pass of its attach: no word of a claimant that writes is held by
// any other claimant (kind, start or length apart), every word rewritten
// is held by one claimant that writes; and its tree must still be taken
// again while its instances run (nothing wrote the binary but the nodes'
// reference counts).
//
// usage: fuzz_mutate TARGET [--every N] [--from K] [--count] [--check] [--current FILE] [--save DIR] CORPUS...
//   --every N   runs mutation k only where k % N == 0 (a sample)
//   --from K    starts at mutation K (the run after one that stopped the process)
//   --count     only counts the mutations
//   --check     checks each input as it is, without mutating it (a kept one)
//   --current F writes each mutated input to F (and its description to F.txt)
//               before running it, so that one that stops the process is kept
//   --save DIR  writes each mutated input that fails a check to DIR
// Exit status 1 when any result failed a check.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/replay_targets.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/g_camera.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_task.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t HEADER_ENTRY = 9801;
constexpr uint32_t BINARY_ENTRY = 9800;
constexpr int FRAMES = 30;
// Under the sanitizers on a shared machine a sound frame takes milliseconds.
constexpr double FRAME_BOUND_MS = 2000.0;
// One mutation's whole run (both checks); past it the process stops.
constexpr unsigned INPUT_BOUND_S = 60;
// Numbers a claimant stores that may be counts: 1 to these.
constexpr uint32_t SMALL_WORD = 0xFFFF, SMALL_HALF = 0xFFF, SMALL_BYTE = 0x7F;

struct Claimant {
    uint32_t at, len;
    std::string what;
    bool operator<(const Claimant& o) const { return std::tie(at, len, what) < std::tie(o.at, o.len, o.what); }
};

// An offset at byte `word` of the binary that counts from byte `base`.
struct Offset {
    uint32_t word, base;
    bool operator<(const Offset& o) const { return std::tie(word, base) < std::tie(o.word, o.base); }
};

struct Mutation {
    uint32_t at;
    uint8_t width;
    uint32_t value;
    std::string desc;
};

// What the hooks saw of one input: the first binary set, the claims and the
// offsets of every pass over the same bytes.
struct Discovery {
    Bytes binary;
    bool have = false;
    Bytes start;   // the current pass's binary as it was set
    bool same = false;
    std::set<Claimant> claimants;
    std::set<Offset> offsets;
};
Discovery* seen;

// The passes of one attach as the hooks show them: each claim (its
// claimant, written or read) and the words the pass rewrote.
struct PassSeen {
    Bytes start;
    std::vector<std::pair<Claimant, bool>> claims;
    std::vector<uint32_t> rewritten;
};
struct AttachWatch {
    bool on = false;
    std::vector<PassSeen> passes;
};
AttachWatch watch;

void on_claim(const char* what, u32 offset, u64 len, int written) {
    if (watch.on && !watch.passes.empty() && len)
        watch.passes.back().claims.push_back({{offset, static_cast<uint32_t>(std::min<u64>(len, ~0u)), what}, written != 0});
    if (seen && seen->same && len && len <= seen->binary.size())
        seen->claimants.insert({offset, static_cast<uint32_t>(len), what});
}

void watch_span(const void* base, u32 size, int ending) {
    const auto* p = static_cast<const uint8_t*>(base);
    if (!ending) {
        watch.passes.push_back({Bytes(p, p + size), {}, {}});
        return;
    }
    PassSeen& pass = watch.passes.back();
    for (uint32_t w = 0; w + 4 <= size && w + 4 <= pass.start.size(); w += 4)
        if (std::memcmp(p + w, pass.start.data() + w, 4) != 0) pass.rewritten.push_back(w);
}

void on_span(const void* base, u32 size, int ending) {
    if (watch.on && (ending == 0 || !watch.passes.empty())) watch_span(base, size, ending);
    if (!seen) return;
    const auto* p = static_cast<const uint8_t*>(base);
    if (!ending) {
        seen->start.assign(p, p + size);
        seen->same = !seen->have || seen->start == seen->binary;
        if (!seen->have) seen->binary = seen->start;
        seen->have = true;
        return;
    }
    if (!seen->same || seen->start.size() != size) return;
    const uint32_t at = EeAddr(base);
    for (uint32_t w = 0; w + 4 <= size; w += 4) {
        uint32_t was, now;
        std::memcpy(&was, seen->start.data() + w, 4);
        std::memcpy(&now, p + w, 4);
        const uint32_t to = now - at;
        if (was != now && to < size) seen->offsets.insert({w, to - was});
    }
    seen->same = false;
}

uint32_t word_of(const Bytes& b, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::string fmt(const char* f, uint32_t v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The claimant a word lies in: the shortest holding it, or null.
const Claimant* owner_of(const std::set<Claimant>& cs, uint32_t word) {
    const Claimant* best = nullptr;
    for (const Claimant& c : cs)
        if (word >= c.at && word - c.at < c.len && (!best || c.len < best->len)) best = &c;
    return best;
}

std::vector<Mutation> mutations_of(const Discovery& d) {
    std::vector<Mutation> out;
    std::set<std::tuple<uint32_t, uint8_t, uint32_t>> done;
    const Bytes& b = d.binary;
    auto add = [&](uint32_t at, uint8_t width, uint32_t value, const std::string& desc) {
        uint32_t was = 0;
        std::memcpy(&was, b.data() + at, width);
        if (was == value || !done.insert({at, width, value}).second) return;
        out.push_back({at, width, value, desc});
    };
    std::set<uint32_t> offsetWords;
    for (const Offset& o : d.offsets) offsetWords.insert(o.word);
    for (const Offset& o : d.offsets) {
        const Claimant* own = owner_of(d.claimants, o.word);
        const std::string who = (own ? own->what + fmt(" at 0x%x", own->at) : std::string("unclaimed word")) +
                                fmt(", offset at 0x%x", o.word);
        auto point = [&](uint32_t to, const std::string& whom) {
            add(o.word, 4, to - o.base, who + " -> " + whom + fmt(" 0x%x", to));
        };
        for (const Claimant& c : d.claimants)
            if (&c != own) point(c.at, c.what);
        point(0, "header");
        if (own) {
            point(own->at, "its own claimant");
            point(own->at - 4, "a word before its claimant");
            point(own->at + 4, "a word into its claimant");
        }
        point(o.word, "itself");
        point(o.word - 4, "a word before itself");
        point(o.word + 4, "a word after itself");
    }
    for (const Claimant& c : d.claimants) {
        if (c.what == std::string_view("name")) continue;
        for (uint32_t w = c.at & ~3u; w < c.at + c.len && w + 4 <= b.size(); w += 4) {
            if (offsetWords.count(w)) continue;
            const std::string desc = c.what + fmt(" at 0x%x", c.at);
            const uint32_t v = word_of(b, w);
            if (v >= 1 && v <= SMALL_WORD) {
                add(w, 4, 0x7FFFFFFF, desc + fmt(", number at 0x%x -> 0x7fffffff", w));
                add(w, 4, 0xFFFFFFFF, desc + fmt(", number at 0x%x -> 0xffffffff", w));
            }
            for (uint32_t h = 0; h < 4; h += 2) {
                const uint32_t hv = (v >> (8 * h)) & 0xFFFF;
                if (hv < 1 || hv > SMALL_HALF) continue;
                add(w + h, 2, 0xFFFF, desc + fmt(", half at 0x%x -> 0xffff", w + h));
                add(w + h, 2, 0x7FFF, desc + fmt(", half at 0x%x -> 0x7fff", w + h));
            }
            for (uint32_t i = 0; i < 4; i++) {
                const uint32_t bv = (v >> (8 * i)) & 0xFF;
                if (bv >= 1 && bv <= SMALL_BYTE) add(w + i, 1, 0xFF, desc + fmt(", byte at 0x%x -> 0xff", w + i));
            }
        }
    }
    return out;
}

Bytes with_mutation(const Bytes& b, const Mutation& m) {
    Bytes out = b;
    std::memcpy(out.data() + m.at, &m.value, m.width);
    return out;
}

// Where the binary lies in the input: binary byte k is input byte k + *shift.
// The binary is the input, lies inside it (behind a data header), or holds
// all of the input but its first byte (a type byte, the record built into a
// binary by the harness).
bool locate(const Bytes& input, const Bytes& binary, long* shift) {
    if (binary.empty() || input.empty()) return false;
    auto in = std::search(input.begin(), input.end(), binary.begin(), binary.end());
    if (in != input.end()) {
        *shift = in - input.begin();
        return true;
    }
    if (input.size() < 2) return false;
    auto bin = std::search(binary.begin(), binary.end(), input.begin() + 1, input.end());
    if (bin == binary.end()) return false;
    *shift = 1 - (bin - binary.begin());
    return true;
}

struct Run {
    const FuzzReplayTarget* target;
    long every = 1, from = 0;
    bool countOnly = false, checkOnly = false;
    std::string current, save;
    long index = 0, ran = 0, refused = 0, attached = 0, failed = 0;
};

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The claim rules over one pass: empty when they hold, else the word that
// breaks them.
std::string pass_breaks(const PassSeen& pass) {
    std::vector<Claimant> who;
    std::vector<bool> writes;
    std::vector<std::vector<uint32_t>> holders(pass.start.size() / 4 + 1);
    for (const auto& [c, written] : pass.claims) {
        const auto it = std::find_if(who.begin(), who.end(), [&c](const Claimant& o) {
            return !(o < c) && !(c < o);
        });
        const uint32_t i = static_cast<uint32_t>(it - who.begin());
        if (it == who.end()) {
            who.push_back(c);
            writes.push_back(false);
        }
        writes[i] = writes[i] || written;
        for (uint64_t w = c.at / 4; w < (uint64_t{c.at} + c.len + 3) / 4 && w < holders.size(); w++)
            if (std::find(holders[w].begin(), holders[w].end(), i) == holders[w].end()) holders[w].push_back(i);
    }
    auto name = [&who](uint32_t i) { return who[i].what + fmt(" at 0x%x", who[i].at) + fmt("+%u", who[i].len); };
    for (size_t w = 0; w < holders.size(); w++) {
        const auto& h = holders[w];
        for (uint32_t i : h)
            if (writes[i] && h.size() > 1)
                return fmt("word 0x%x", static_cast<uint32_t>(4 * w)) + " of " + name(i) + " held by " +
                       name(h[0] == i ? h[1] : h[0]) + " too";
    }
    for (uint32_t w : pass.rewritten)
        if (holders[w / 4].size() != 1 || !writes[holders[w / 4][0]])
            return fmt("word 0x%x rewritten without its one claimant that writes", w);
    return "";
}

// The effect check of a binary: refused with its bytes as they were, or
// attached twice to one tree, 30 frames each within the bound, destroyed,
// detached; the heap as it was. Empty when it holds, else what failed.
std::string effect_check(const Bytes& binary, Run* run) {
    const int heap = zuMemBlockCount();
    mk::EfctDataHeaderDesc desc;
    desc.efctDarID = BINARY_ENTRY;
    void* dar = FuzzDarAdd({{HEADER_ENTRY, 0, mk::BuildEfctDataHeader(desc)}, {BINARY_ENTRY, 0, binary}});
    if (!dar) return "";
    std::string why;
    watch = AttachWatch{true, {}};
    EfctBasicUnserializeSetHooks(on_claim, on_span);
    EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
    EfctBasicUnserializeSetHooks(nullptr, nullptr);
    watch.on = false;
    for (const PassSeen& pass : watch.passes)
        if (root && why.empty()) why = pass_breaks(pass);
    watch.passes.clear();
    if (!root) {
        run->refused++;
        const auto* now = static_cast<const uint8_t*>(DarDataAddress(BINARY_ENTRY));
        if (!now || std::memcmp(now, binary.data(), binary.size()) != 0) why = "refused, with its binary rewritten";
    } else {
        run->attached++;
        if (const EfctInitData* again = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY); again != root)
            why = again ? "a second attach gives another tree" : "a second attach refuses the tree";
        if (EfctHeader* h = EfctBasicCreate(root)) {
            EfctBasicStart(h);
            EfctBasicStartInst(h);
            for (int f = 0; f < FRAMES; f++) {
                const auto t = std::chrono::steady_clock::now();
                EfctBasicUpdate(h, 1.0f / 30.0f);
                EfctBasicRender(h);
                const double ms = ms_since(t);
                if (ms > FRAME_BOUND_MS && why.empty())
                    why = "frame " + std::to_string(f) + " took " + std::to_string(static_cast<long>(ms)) + " ms";
            }
            const EfctInitData* running = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
            if (running != root && why.empty()) why = "the running effect wrote its stored binary";
            if (running) EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
            const auto t = std::chrono::steady_clock::now();
            EfctBasicDestroy(h, 1, 0);
            const double ms = ms_since(t);
            if (ms > FRAME_BOUND_MS && why.empty())
                why = "destruction took " + std::to_string(static_cast<long>(ms)) + " ms";
        }
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    }
    FuzzEffectDataRelease(dar);
    // Drain the transfers the draws queued, as a frame's end does.
    TaskPause();
    TaskStart();
    // Fewer blocks is no fault: a cache the previous input left may go.
    if (zuMemBlockCount() > heap && why.empty())
        why = "the heap holds " + std::to_string(zuMemBlockCount() - heap) + " blocks more after destruction";
    return why;
}

void write_file(const std::string& path, const void* data, size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void on_alarm(int) {
    static const char msg[] = "fuzz_mutate: one mutation ran past its time bound\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(124);
}

void mutate_input(const std::filesystem::path& path, Run* run) {
    std::ifstream f(path, std::ios::binary);
    const Bytes input((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Discovery d;
    seen = &d;
    EfctBasicUnserializeSetHooks(on_claim, on_span);
    run->target->one(input.data(), input.size());
    EfctBasicUnserializeSetHooks(nullptr, nullptr);
    seen = nullptr;
    if (!d.have) return;
    long shift = 0;
    const bool mapped = locate(input, d.binary, &shift);
    const bool effect = d.binary.size() >= sizeof(EfctBinaryHeader) && [&] {
        void* bin = FuzzCopyIn(d.binary.data(), d.binary.size());
        const int ok = EfctBinaryHeaderCheck(static_cast<EfctBinaryHeader*>(bin), static_cast<u32>(d.binary.size()));
        FuzzFree(bin);
        return ok != 0;
    }();
    if (run->checkOnly) {
        // The input as it is (a mutation kept from an earlier run).
        const std::string why = effect ? effect_check(d.binary, run) : "";
        std::printf("%s: %s\n", path.filename().c_str(), why.empty() ? "holds" : why.c_str());
        run->failed += !why.empty();
        return;
    }
    const std::vector<Mutation> ms = mutations_of(d);
    std::printf("%s: %zu claimants, %zu offsets, %zu mutations\n", path.filename().c_str(), d.claimants.size(),
                d.offsets.size(), ms.size());
    for (const Mutation& m : ms) {
        const long k = run->index++;
        if (run->countOnly || k < run->from || k % run->every) continue;
        run->ran++;
        const Bytes binary = with_mutation(d.binary, m);
        Bytes mutated;
        const long in = static_cast<long>(m.at) + shift;
        if (mapped && in >= 0 && static_cast<size_t>(in) + m.width <= input.size()) {
            mutated = input;
            std::memcpy(mutated.data() + in, binary.data() + m.at, m.width);
        }
        const std::string desc = std::to_string(k) + " " + path.filename().string() + ": " + m.desc;
        if (!run->current.empty()) {
            const Bytes& keep = mutated.empty() ? binary : mutated;
            write_file(run->current, keep.data(), keep.size());
            write_file(run->current + ".txt", desc.data(), desc.size());
        }
        alarm(INPUT_BOUND_S);
        std::string why = effect ? effect_check(binary, run) : "";
        if (!mutated.empty()) run->target->one(mutated.data(), mutated.size());
        alarm(0);
        if (why.empty()) continue;
        run->failed++;
        std::printf("FAILED %s: %s\n", desc.c_str(), why.c_str());
        if (!run->save.empty()) {
            const Bytes& keep = mutated.empty() ? binary : mutated;
            write_file(run->save + "/" + path.filename().string() + "-" + std::to_string(k), keep.data(), keep.size());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Run run{};
    run.target = argc > 1 ? FuzzReplayTargetNamed(argv[1]) : nullptr;
    if (!run.target) {
        std::fprintf(stderr, "fuzz_mutate: no target '%s' (usage: %s TARGET [--every N] [--from K] [--count] "
                     "[--check] [--current FILE] [--save DIR] CORPUS...)\n", argc > 1 ? argv[1] : "", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; i++) {
        const std::string_view a = argv[i];
        if ((a == "--every" || a == "--from" || a == "--current" || a == "--save") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--every") run.every = std::max(1L, std::atol(v));
            else if (a == "--from") run.from = std::atol(v);
            else if (a == "--current") run.current = v;
            else run.save = v;
            continue;
        }
        if (a == "--count" || a == "--check") {
            (a == "--count" ? run.countOnly : run.checkOnly) = true;
            continue;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            // A corpus's inputs past 64 KiB are trees built to fill a budget:
            // their offsets run to hundreds of thousands, each mutation a run
            // of its own, so their replay checks them and the mutation leaves
            // them out.
            for (const auto& e : std::filesystem::directory_iterator(argv[i], ec))
                if (e.is_regular_file() && e.file_size(ec) <= 65536) inputs.push_back(e.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    // The target's own start-up; the effect data target starts no scene or
    // display of its own, which the effect check's frames need.
    if (std::string_view(run.target->name) == "efctdata") {
        FuzzStartScene();
        FuzzStartDisplay();
        gInitCameraContext();
        EfctControlWorkCreate();
    } else {
        FuzzReplayTargetInit(run.target, argv[0]);
    }
    std::signal(SIGALRM, on_alarm);
    // A line at a time: what came before a stop stays in the log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto t = std::chrono::steady_clock::now();
    for (const auto& p : inputs) mutate_input(p, &run);
    std::printf("%s: %zu corpus inputs, %ld mutations, %ld run (%ld refused, %ld attached), %ld failed, %.1f s\n",
                run.target->name, inputs.size(), run.index, run.ran, run.refused, run.attached, run.failed,
                ms_since(t) / 1000.0);
    return run.failed ? 1 : 0;
}
