// Character affection, battle snapshots and growing up. Only the affection
// setter the character records call is here so far, storing nothing.
#pragma once

int SlgChara_SetLoveLevel(int chara_id, int target_id, int level);
