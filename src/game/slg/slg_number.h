// Numbers over units (damage, recovery, experience), with a life gauge for
// HP changes. SlgNumber_Start is the one way HP changes in battle: damage and
// recovery numbers apply the change as they start, so the display and the
// unit cannot drift apart. Each number is a record of a fixed pool run by a
// battle task that queues one-frame draws of the digits and the gauge.
#pragma once
#include "src/game/g_2d.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

enum {
    SLG_NUMBER_TYPE_DAMAGE = 0,     // shows and applies damage
    SLG_NUMBER_TYPE_DAMAGE_F = 1,   // shows damage only
    SLG_NUMBER_TYPE_RECOVER = 2,    // shows and applies recovery
    SLG_NUMBER_TYPE_RECOVER_F = 3,  // shows recovery only
    SLG_NUMBER_TYPE_EXP = 4,
};

constexpr int SLG_NUMBER_WORK_MAX = 79;
enum : u8 { SLG_NUMBER_BE_USE = 1, SLG_NUMBER_BE_GAUGE = 2 };

struct SLG_NUMBER_WORK {
    u8 be;
    u8 type;
    s16 unit_index;
    int value;
    float timer;
    float wait_timer;     // the start wait; then the gauge's own timer
    s16 alpha;
    s16 counter;
    zuFVec base_pos;
    zuIVec scr_base_pos;  // screen pixels
    zuIVec scr_pos;       // drawing coordinates (pixels x 16)
    zuIVec rand_pos;
    float scale[4];
    float scale_timer;
    float disp_time;
    OBJECT2D_W* obj_ita;
    OBJECT2D_W* obj_gauge;
    OBJECT2D_W* obj_b_gauge;
    float after_hp;
    float hp_width;
    float max_hp;
    s16 gauge_step;
    u8 gauge_alpha;
};

// Shows `value` of number type `type` over the unit after `wait_frame` frames.
void SlgNumber_Start(int unit_index, int value, int type, int wait_frame);
// 1 while a number (or its gauge) of the unit is running; of any unit.
int SlgNumber_IsDisp(int unit_index);
int SlgNumber_IsDispAll();

void SlgNumber_Init();
void SlgNumber_Quit();

// The pool, for the draw steps and their tests.
SLG_NUMBER_WORK* SlgNumber_GetWork(int index);
int _slgnumber_draw(void* data);
int _slgnumber_gauge_draw(void* data);
