// The battle's compiled sound tables: each battle map's music, sound bank and
// loops; the voice bank of each non-player model; the voice bank of each
// unite attack.
#pragma once

struct MAP_SOUND_DATA {
    int map_id;
    int bgm_id;         // the map's music stream, 0 none
    int vab_id;         // the map's sound bank
    int se_id;          // ambient loop of sound mode 1, 0 none
    int battle_se_id;   // loop of sound mode 2, 0 none
};

struct ENEMY_SOUND_DATA {
    int model_id;
    int vab_id;
};

struct UNITE_SOUND_DATA {
    int unite_id;
    int vab_id;
};

constexpr int SLG_SOUND_MAP_DATA_NUMS = 37;
constexpr int SLG_SOUND_ENEMY_DATA_NUMS = 74;
constexpr int SLG_SOUND_UNITE_DATA_NUMS = 29;

extern const MAP_SOUND_DATA map_data_table[SLG_SOUND_MAP_DATA_NUMS];
extern const ENEMY_SOUND_DATA enemy_data_table[SLG_SOUND_ENEMY_DATA_NUMS];
extern const UNITE_SOUND_DATA unite_data_table[SLG_SOUND_UNITE_DATA_NUMS];
