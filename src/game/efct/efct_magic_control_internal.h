// What the magic control's files share: the sides of a magic and the
// records and scene characters registered on them.
#pragma once

#include "src/game/efct/efct_magic_control.h"

namespace emc_detail {

// Sides 0 and 1 as reactions and scripts number them.
inline constexpr int SIDE_SOURCE = 0;
inline constexpr int SIDE_TARGET = 1;

enum Side { SOURCE, TARGET, EMODEL, EXTRA };

// Record n of a side: null past its capacity, for negative numbers and
// without the side's array.
inline EMCCharaControl* record(EfctMagicControl* mc, Side side, int n) {
    if (!mc || n < 0) return nullptr;
    switch (side) {
    case SOURCE: return mc->charaControl && n < mc->sourceMaxNums ? &mc->charaControl[n] : nullptr;
    case TARGET:
        return mc->charaControl && n < mc->targetMaxNums ? &mc->charaControl[mc->sourceMaxNums + n] : nullptr;
    case EXTRA:
        return mc->charaControl && n < mc->extraMaxNums
                   ? &mc->charaControl[mc->sourceMaxNums + mc->targetMaxNums + n]
                   : nullptr;
    case EMODEL: return mc->eModelControl && n < mc->eModelMaxNums ? &mc->eModelControl[n] : nullptr;
    }
    return nullptr;
}

// The scene character of a character, null when there is none.
inline SubCharacter* chara(EfctHeader* header, Side side, int n) {
    EMCCharaControl* r = record(EfctMagicControlOf(header), side, n);
    return r ? r->subChara : nullptr;
}

// The registered characters of side 0 or 1, counted or looked up by a test.
inline int side_nums(const EfctMagicControl* mc, int side) {
    return side == SIDE_SOURCE ? (mc->sourceNums < mc->sourceMaxNums ? mc->sourceNums : mc->sourceMaxNums)
                               : (mc->targetNums < mc->targetMaxNums ? mc->targetNums : mc->targetMaxNums);
}

}  // namespace emc_detail
