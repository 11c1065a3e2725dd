// Chants: the caster's chant before a rune takes effect, either for an
// immediate cast (ends once the spell's data is loaded and 0.2 s have passed)
// or across turns (status 0x20000, held until the rune task releases it or
// the chant is stopped). Each chant is a battle task of priority 0 over one
// of 79 works.
#pragma once
#include "src/game/slg/slg_task.h"
#include "src/map3d/m3_sc.h"

struct EfctHeader;

constexpr int SLG_CHANT_WORK_MAX = 79;
// The shortest chant loop, in seconds.
constexpr float SLG_CHANT_MIN_TIME = 0.2f;

struct SLG_CHANT_WORK {
    char be;
    char play_motion;
    char is_resume;
    short rune_id;
    short magic_id;
    int unit_index;
    EfctHeader* efct_header;
    SubCharacter* scp;
    int sync_code;   // -1: the chant does not wait for a load
    float timer;
};

struct SLG_CHANT_LOCAL_WORK {
    SLG_CHANT_WORK work[SLG_CHANT_WORK_MAX];
};

void SlgChant_Init();
void SlgChant_Quit();
SLGTASK* SlgChant_Start(int unit_index, int rune_id, int magic_id, int load_sync);
SLGTASK* SlgChant_StartNoLoad(int unit_index, int rune_id, int magic_id);
void SlgChant_StartWaitTurn(int unit_index, int rune_id, int magic_id);
void SlgChant_StopWaitTurn(int unit_index);
// Restarts a unit's chant across turns after a suspended battle is loaded.
void SlgChant_StartResume(int unit_index, int rune_id, int magic_id);
void SlgChant_SetEfctAlpha(SLGTASK* task, float at, float time);
