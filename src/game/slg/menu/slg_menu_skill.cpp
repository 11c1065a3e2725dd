#include "src/game/slg/menu/slg_menu_skill.h"

#include <algorithm>

#include "src/game/slg/slg_data.h"

namespace {
// Slots opened by level, by tens of levels; levels from 60 on keep the last.
constexpr int skill_level_band[7] = {3, 4, 5, 6, 7, 8, 8};
}  // namespace

int SlgMenu_GetEquipSkillMax(int chara_id) {
    const int band = std::clamp(SlgData_GetLevel(chara_id) / 10, 0, 6);
    return std::min(SlgData_GetEquipSkillNums(chara_id), skill_level_band[band]);
}

// Filled in with the skill menus: left at once.
int SlgMenu_SkillEquip(int) { return 1; }
