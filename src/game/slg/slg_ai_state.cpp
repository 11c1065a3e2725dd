#include "src/game/slg/slg_ai_state.h"

#include "src/game/slg/slg_unit_data.h"

int SlgAIState_CheckSide(int unit_index, int side) {
    const int type = SlgUnit_GetUnitType(unit_index);
    switch (side) {
    case 0: return type == 0;
    case 1: return type == 1;
    case 2: return type == 0 || type == 1;
    case 3:
    case 4: return type == 2;
    case 5: return type != 3;
    case 6: return type == 3;
    default: return 0;
    }
}

// Filled in with the AI state conditions.
int SlgAIState_CheckState(int, int, int, int) { return 0; }
