/*
 * Turns agent counts and weight sets into the bytes of a weight file. The counts fix how many
 * pairs a record holds, and a pair is known only by its position, so sets should be made with the
 * same counts the file is written with. Every record comes out the same size, whatever the length
 * of its set.
 */
#include "tools/lib/ai_weight_builder.h"

#include <cstring>

namespace mk {

namespace {
void PutInt(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}
}  // namespace

AIWeightCounts FullAIWeightCounts() { return {{11, 3}, {20, 3}, {8, 2}, {8, 3}, {10, 4}}; }

int AIWeightPairCount(const AIWeightCounts& counts) {
    // Starts at one pair per agent. The full counts give 5 + 72 = 77 pairs.
    int p = static_cast<int>(counts.size());
    for (const auto& c : counts) p += c.first + c.second;
    return p;
}

AIWeightSet UniformAIWeightSet(int32_t number, const AIWeightCounts& counts, int8_t agent, int8_t eval,
                               int8_t inst, int8_t spread) {
    AIWeightSet s;
    s.number = number;
    for (size_t a = 0; a < counts.size(); a++) s.pairs.push_back({agent, spread});
    for (const auto& c : counts) {
        for (int i = 0; i < c.first; i++) s.pairs.push_back({eval, spread});
        for (int i = 0; i < c.second; i++) s.pairs.push_back({inst, spread});
    }
    return s;
}

std::vector<uint8_t> AIWeightFile(const AIWeightCounts& counts, const std::vector<AIWeightSet>& sets) {
    std::vector<uint8_t> out;
    PutInt(out, static_cast<int32_t>(counts.size()));
    for (const auto& c : counts) {
        PutInt(out, c.first);
        PutInt(out, c.second);
    }
    PutInt(out, static_cast<int32_t>(sets.size()));
    const size_t pairs = static_cast<size_t>(AIWeightPairCount(counts));
    for (const AIWeightSet& s : sets) {
        PutInt(out, s.number);
        for (size_t i = 0; i < pairs; i++) {
            // A longer set loses its surplus pairs here, which keeps the record size fixed.
            const auto p = i < s.pairs.size() ? s.pairs[i] : std::pair<int8_t, int8_t>{0, 0};
            out.push_back(static_cast<uint8_t>(p.first));
            out.push_back(static_cast<uint8_t>(p.second));
        }
        // An odd pair count leaves the record two bytes short of a multiple of 4: 4 + 2 * 77 =
        // 158, padded to 160.
        if (pairs & 1) out.insert(out.end(), 2, 0);
    }
    return out;
}

std::vector<AIWeightSet> SampleAIWeightSets() {
    const AIWeightCounts counts = FullAIWeightCounts();
    AIWeightSet keen = UniformAIWeightSet(1, counts, 60, 50, 50, 10);
    // Agent pairs lead the list, so indices 0 to 4 address the five agents.
    keen.pairs[0] = {90, 10};   // attack first
    AIWeightSet healer = UniformAIWeightSet(2, counts, 40, 50, 50, 0);
    healer.pairs[2] = {90, 0};   // recover
    return {keen, healer};
}

}  // namespace mk
