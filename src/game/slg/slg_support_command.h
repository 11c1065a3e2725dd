// Support commands: a few characters' personal command in battle. Either a
// magic cast through the rune flow, or a task of this module: the rune
// sensing of character 43, which shows and digs up the stage's hidden items,
// and the steal attack of character 50. Also the markers that show hidden
// items near the sensing character.
#pragma once
#include "src/game/slg/slg_task.h"
#include "zu/zu_types.h"

struct SLG_SCOM_DATA {
    int chara_id;
    SlgTaskFunc func;   // null: the command is the magic below
    int magic_id;
};

constexpr int SLG_SCOM_DATA_NUMS = 7;
constexpr int SLG_SUPPORT_TREASURE_NUMS = 10;   // stage items that can carry a marker

struct _SLG_SUPPORT_WORK {
    struct {
        int efct_index;   // the marker on stage item i, -1 none
        char item_no;
    } TREASURE[SLG_SUPPORT_TREASURE_NUMS];
    struct {
        int source_index;   // the thief
        int target_index;   // the victim
        int dir;
        short result;       // the stolen item slot, -1 none
        u_int potch;        // the stolen money
        SLGTASK* attack_task;
    } NOA;
};
typedef _SLG_SUPPORT_WORK SLG_SUPPORT_WORK;

struct _RNE_WORK {
    int effect_id;   // the dig effect
    short item_id;
    short item_no;
    char is_success;
};
typedef _RNE_WORK RNE_WORK;

extern const SLG_SCOM_DATA scom_data_table[SLG_SCOM_DATA_NUMS];

void SlgSupport_Init();
void SlgSupport_Quit();
int SlgSupport_GetMagicID(int unit_index);
SlgTaskFunc SlgSupport_GetExecFunc(int unit_index);
SLGTASK* SlgSupport_Start(int unit_index);
// Updates the hidden-item markers around a sensing unit; the voice task it
// started, or null.
SLGTASK* SlgSupport_RneGridEfct(int unit_index, int voice_flag);
void SlgSupport_RneGridEfctAllDispOff(int unit_index);
SLGTASK* SlgSupport_NoaStart(int unit_index, int dir);

// The task steps.
int SlgSupport_DummyFunc(void* data);
int SlgSupport_RneInit(void* data);
int SlgSupport_CheckRneHoru(void* data);
int SlgSupport_RneVoiceCall(void* data);
int SlgSupport_RneEffectExec(void* data);
int SlgSupport_RneDialogExec(void* data);
