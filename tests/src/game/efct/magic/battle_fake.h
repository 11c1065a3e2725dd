// Recording fakes of the battle's access functions and of the character
// services the magic-control operations call: every call in order, with the
// scene character it named.
#pragma once
#include <string>
#include <vector>

#include "src/game/slg/slg_grid.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_vector.h"

namespace mctest {

struct BattleCall {
    std::string name;
    int index = 0;             // the battle access index passed, or the first int
    SubCharacter* sc = nullptr;
    int a = 0, b = 0, c = 0;   // further ints
    float f = 0.0f;            // a float argument
    zuFVec v{};                // a vector argument
};

struct BattleFake {
    std::vector<BattleCall> calls;
    int normalAttackEnd = 1;    // what SlgAccess_CheckNormalAttackEnd answers
    int charaDir = 0;           // SlgAccess_GetCharaDir
    int sizeType = 0;           // SlgData_GetSizeType
    SLGGRID_POS unitGrid{};     // SlgAccess_GetCharaGridPos
    // The calls of one name, in order.
    std::vector<BattleCall> of(const std::string& name) const {
        std::vector<BattleCall> out;
        for (const BattleCall& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
};
extern BattleFake battle;

}  // namespace mctest
