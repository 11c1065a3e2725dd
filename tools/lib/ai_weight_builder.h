// The AI weight file (archive entry 54610), built on the host for mkslgdata
// and the tests: the agent count A, A (criteria, instruction criteria)
// count pairs, the record count R, then R records of S bytes: the set's
// number and its weight pairs {weight, random weight} in file order (agent
// pairs, then per agent its criteria and instruction criteria), padded to
// a multiple of 4. Layout in docs/battle-ai.md.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace mk {

// Criteria and instruction-criteria counts of the five agents.
using AIWeightCounts = std::vector<std::pair<int32_t, int32_t>>;
AIWeightCounts FullAIWeightCounts();

struct AIWeightSet {
    int32_t number = 0;
    std::vector<std::pair<int8_t, int8_t>> pairs;   // every pair of the record, in file order
};

// Pairs a record holds under `counts`.
int AIWeightPairCount(const AIWeightCounts& counts);
// A set whose agents weigh `agent`, criteria `eval` and instruction criteria
// `inst`, each with random weight `spread`.
AIWeightSet UniformAIWeightSet(int32_t number, const AIWeightCounts& counts, int8_t agent, int8_t eval,
                               int8_t inst, int8_t spread);
// The file; a set with fewer pairs than a record holds is padded with zeros.
std::vector<uint8_t> AIWeightFile(const AIWeightCounts& counts, const std::vector<AIWeightSet>& sets);
// The sample sets: 1, every unit's default, keen to attack and close in;
// 2, a cautious healer.
std::vector<AIWeightSet> SampleAIWeightSets();

}  // namespace mk
