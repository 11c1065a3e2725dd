// Hit marks: the short flash effect where a blow lands. One record of a
// static pool of 32 per mark, run by one battle task (priority 12288) that
// waits for the blow's frame, places and orients the effect, starts it and
// destroys it four seconds later. A full pool drops a new mark silently.
#pragma once
#include "zu/zu_vector.h"

struct SubCharacter;
struct EfctHeader;

constexpr int SLG_BASHI_WORK_NUM = 32;
constexpr int SLG_BASHI_TASK_PRIORITY = 0x3000;

// bashi_flag bits.
enum : unsigned char {
    SLG_BASHI_FLAG_RANGED = 0x01,    // the attacker throws its weapon
    SLG_BASHI_FLAG_ON_CELL = 0x02,   // the mark stands on the target's cell
    SLG_BASHI_FLAG_NO_RAISE = 0x04,  // no 50 added to the height
};

struct SLG_BASHI_WORK {
    unsigned char be;
    unsigned char arrowType;
    unsigned char bashi_flag;
    unsigned char rotateType;
    short source_index;
    short target_index;
    SubCharacter* source_scp;
    SubCharacter* target_scp;
    int start_frame;
    int efct_id;
    EfctHeader* efct_header;
    float timer;
    zuFVec diff_pos;   // the mark's offset in the attacker's frame
    zuFVec pre_pos;    // the attacker's null 8 in the previous waiting frame
};

void SlgBashi_Init();
// Destroys the effect of every mark in use, then clears the pool.
void SlgBashi_Quit();
void SlgBashi_Start(int source_index, int target_index, int start_frame, const zuFVec* diff_pos, int bashi_type,
                    int hit_count);
int SlgBashi_GetNums();

// pos = the character's rotation applied to diff, plus its position.
void SlgBashiGetNormalPos(zuFVec* pos, SubCharacter* source_scp, const zuFVec* diff);
// Where a ranged blow lands: on the target's edge towards the attacker, at
// the height of the target's top skeleton point.
void SlgBashiGetArrowTypePos2(zuFVec* dest, int source_index, int target_index);
void SlgBashiGetArrowTypePos(zuFVec* pos, SubCharacter* target_scp);
