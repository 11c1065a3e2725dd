// Battle sound data: per-model sound records of the battle (voice call
// numbers and the like). Only what the sound client asks of it is here so far.
#pragma once
#include "zu/zu_types.h"

struct SLGGRID_POS;

struct SlgSoundData {
    u_short type;          // 1: the model has no voice
    u_short call_no_min;   // voice call numbers of the model
    u_short call_no_max;
};

// The model's record of the given kind; null when there is none.
SlgSoundData* SlgSound_GetData(int model_id, int kind);
// The range of voice call numbers the model answers to: 1 with the range
// stored, 0 (nothing stored) when the model has no record or no voice.
int SlgSound_GetVoiceCallNoRange(int model_id, u_short* dest_min, u_short* dest_max);

struct SLGTASK;
// Battle music: starts a change of music; the battle task that performs it,
// or null when the change is done at once.
SLGTASK* SlgSound_ChangeBGM(int type, int bgm_id, float sec);
void SlgSound_SetBGMMode(int mode);
void SlgSound_SetReserveBGM(int type, int bgm_id);

// Foot sound of a walk (comes with the battle's sound control: nothing yet):
// started with the walk, one step per cell, stopped at the end.
void SlgSound_CallFootSE(int unit_index);
void SlgSound_CallAddFootSE(int unit_index, const SLGGRID_POS* gpos);
void SlgSound_StopFootSE(int unit_index);

void SlgSound_Init();
void SlgSound_Quit();
void SlgSound_InitEnemyVoiceDataTrans();
void SlgSound_ReverveInit();
void SlgSound_ReverveQuit();
void SlgSound_SetBGMSuspendMode(int mode, int param);
void SlgSound_FadeOutMapSETime(int type, float sec);
void SlgSound_StartEnemyVoiceDataTransAll();
void SlgSound_CallMapSE(int type);
int SlgSound_IsEnemyVoiceDataTransEnd();
void SlgSound_StopBGM(int type, float sec);
void SlgSound_StopBGMByID(int bgm_id, float sec);
void SlgSound_ExitSimulation();
int SlgSound_IsBgmChanging();

// Voices of the units in an action: the transfer blocks and the calls.
void SlgSound_InitVoiceDataTrans();
int SlgSound_StartVoiceDataTrans(int unit_index);
int SlgSound_IsVoiceDataTransEnd();
int SlgSound_CallVoice(int unit_index, int type);
