// Monster table and monster work slots. Only what the growth rules ask of it
// is here so far, answering as for a monster without a record.
#pragma once

// The monster's table flags AND `flag_id`; 0 without a record.
int SlgMonster_CheckFlag(int monster_id, int flag_id);
// The fixed base parameter `param_id`; -1 without a record.
int SlgMonster_GetFixParam(int monster_id, int param_id);
