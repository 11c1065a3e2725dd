// Weapon trails of normal attacks: registers the attacker's character with
// the effects' weapon-trail service, starts its trail (or, for a thrown
// weapon, an arrow to the target) at a frame, fades it after a number of
// frames and removes it a second later. Twelve trails at a time, one battle
// task (priority 12288) each.
#pragma once

struct SubCharacter;

constexpr int SLG_SWORD_WORK_NUM = 12;
constexpr int SLG_SWORD_TASK_PRIORITY = 12288;

struct SLG_SWORD_WORK {
    char be;
    char step;          // 0 wait for start, 1 showing, 2 fading, 3 remove
    int swordID;        // the service's slot; -1 none
    short start_frame;
    short end_frame;    // where the fade starts
    float timer;        // seconds since the call (since the fade in step 2)
    int arrowType;      // nonzero: the attacker throws its weapon
    short source_index;
    short target_index;
    SubCharacter* scp;
};

struct SLG_SWORD_LOCAL_WORK {
    SLG_SWORD_WORK work[SLG_SWORD_WORK_NUM];
};

void SlgSword_Init();
void SlgSword_Quit();
void SlgSword_Start(int unit_index, int target_index, int start_frame, int disp_frame);
