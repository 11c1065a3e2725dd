// Effect script words for tests: inst(id, operands...) gives the instruction
// head (operand count low, id high) followed by its operand words; ints and
// unsigned values are stored as they are, floats by their bits. The ids are
// the basic instructions' numbers and the type instructions' enumerations
// (the magic control's EFCT_MC_* in efct_mc_inst.h, the battle-map magic's
// EFCT_MC_SLG_* in efct/slg/efct_mc_slg.h).
#pragma once
#include <cstring>
#include <initializer_list>
#include <vector>

#include "zu/zu_types.h"

namespace efct_inst_detail {
inline u32 word(int v) { return static_cast<u32>(v); }
inline u32 word(u32 v) { return v; }
inline u32 word(float f) {
    u32 w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}
}  // namespace efct_inst_detail

template <typename... T>
std::vector<u32> inst(u16 id, T... operands) {
    return {static_cast<u32>(id) << 16 | static_cast<u32>(sizeof...(T)), efct_inst_detail::word(operands)...};
}

// The instructions one after another.
inline std::vector<u32> script(std::initializer_list<std::vector<u32>> insts) {
    std::vector<u32> words;
    for (const auto& i : insts) words.insert(words.end(), i.begin(), i.end());
    return words;
}
