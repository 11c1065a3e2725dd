// Speech balloons and hint icons over the battle's units: one record per
// unit holds the icons it carries (shown in turn above its head) and the
// balloon line it speaks; a battle task starts the lines and icons that the
// grid cursor calls for.
#pragma once
#include "zu/zu_types.h"

struct OBJECT2D_W;
struct SubCharacter;
struct _SLGUNIT_WORK;
typedef struct _SLGUNIT_WORK SLGUNIT_WORK;

// Icon types 1..10 and balloon talk types 11..28.
enum {
    BALOON_DISP_NONE = 0,
    BALOON_DISP_CHANCE = 1,
    BALOON_DISP_SHOUBU = 2,
    BALOON_DISP_MAZUI = 3,
    BALOON_DISP_KOI = 4,
    BALOON_DISP_KOKOMADE = 5,
    BALOON_DISP_KAIWA = 6,
    BALOON_DISP_KAIFUKU = 7,
    BALOON_DISP_TOKUI = 8,
    BALOON_DISP_NIGATE = 9,
    BALOON_DISP_ODOROKI = 10,
    BALOON_DISP_MATE = 11,
    BALOON_DISP_KAKOMARE = 12,
    BALOON_DISP_KABAU = 13,
    BALOON_DISP_OTASUKE = 14,
    BALOON_DISP_KABAWARETA = 15,
    BALOON_DISP_ARIGATO = 16,
    BALOON_DISP_SHINJAU = 17,
    BALOON_DISP_HOUCHI = 18,
    BALOON_DISP_TORI = 19,
    BALOON_DISP_UMA = 20,
    BALOON_DISP_KIRETA = 21,
    BALOON_DISP_CRITICAL = 22,
    BALOON_DISP_LVUP = 23,
    BALOON_DISP_UNITE_OK = 24,
    BALOON_DISP_UNITE_START = 25,
    BALOON_DISP_SUIKOMARE = 26,
    BALOON_DISP_DEAD = 27,
    BALOON_DISP_FISH = 28,
    BALOON_DISP_MAX = 29,
};

enum { BALOON_CHECK_TOKUI_N = 0, BALOON_CHECK_TOKUI_F = 1, BALOON_CHECK_TOKUI_A = 2 };

typedef struct _BALOON_W {
    float timer;        // seconds left of the icon shown
    float wait_timer;   // not used
    u32 type;           // bits 1..10 icons, bits 11..28 the talk type of the line
    int icon_step;      // index in disp_icon of the icon shown, 0 between cycles
    int disp_icon[6];   // icon types in order of addition at 1..5
    u32 flag;           // not used
    OBJECT2D_W* icon;
    OBJECT2D_W* arrow;
    OBJECT2D_W* talk_waku;
    OBJECT2D_W* talk_arrow;
    int talk_icon;
    int talk_id;
    float talk_timer;     // seconds the line has been shown
    float talk_w_timer;   // seconds before the line shows
    int unite_face_id[4];
    int unite_member;
    int unite_id;
    short unite_waku_w, unite_waku_h;
} BALOON_W;

typedef struct _TOTAL_W {
    int icon_calc_no;   // next unit index of the chance scan
} TOTAL_W;

void SlgFukidashi_ControlInit();
void SlgFukidashi_ControlQuit();
void SlgFukidashi_SetUp(int unit_index);
void SlgFukidashi_DispSwitch(int onoff);
// Starts a line of `unit_index` toward `dest_index` (-1 nobody) after
// `wait_frame` frames (for talk type 24 the unite attack id); 1 if set.
int SlgFukidashi_SetSerifu(int unit_index, int dest_index, int wait_frame, int talk_type);
void SlgFukidashi_ResetSerifu(int unit_index);
void SlgFukidashi_AllResetSerifu();
// The battle task (priority 0x1500): cursor-driven lines and icons.
int SlgFukidashi_Control(void* data);
int serifu_fukidashi_print(void* dum);
void SlgFukidashi_CheckRide(SLGUNIT_WORK* unit_work);

// Hint icons.
void slgFukidashi_AddIcon(int unit_index, int icon_type);
void SlgFukidashi_DeleteSingleIcon(int unit_index, int icon_type);
void slgFukidashi_DeleteAllIcon(int icon_type);
void SlgFukidashi_InitIconOdoroki();
void SlgFukidashi_AllClear();
void print_status(SubCharacter* scp_, void* work);
void SlgFukidashi_Checktokui(SLGUNIT_WORK* unit_work, int on_off);
void SlgFukidashi_CheckRecover(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckKaiwa(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckAttackArea(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckMagicArea(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckUniteArea(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckChance(SLGUNIT_WORK* unit_work);
void SlgFukidashi_GetTutorialUnitIndex(int* index_table, int* max, int limit);
int SlgFukidashi_GetExistTutorial();
int unit_skill_check(int unit_index, int skill_name);
int slgUnit_IsLongWeapon(int unit_index);

// The unit's record (tests and tools read it), or null.
const BALOON_W* SlgFukidashi_GetWork(int unit_index);
