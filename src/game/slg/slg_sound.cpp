#include "src/game/slg/slg_sound.h"

namespace {

constexpr int SOUND_DATA_VOICE = 1;
constexpr u_short TYPE_NO_VOICE = 1;

}  // namespace

// Filled in with the battle data: until it is loaded no model has a sound
// record.
SlgSoundData* SlgSound_GetData(int, int) { return nullptr; }

int SlgSound_GetVoiceCallNoRange(int model_id, u_short* dest_min, u_short* dest_max) {
    const SlgSoundData* data = SlgSound_GetData(model_id, SOUND_DATA_VOICE);
    if (!data || data->type == TYPE_NO_VOICE) return 0;
    *dest_min = data->call_no_min;
    *dest_max = data->call_no_max;
    return 1;
}

// Filled in with the battle's sound control.
SLGTASK* SlgSound_ChangeBGM(int, int, float) { return nullptr; }
void SlgSound_SetBGMMode(int) {}
void SlgSound_SetReserveBGM(int, int) {}
void SlgSound_CallFootSE(int) {}
void SlgSound_CallAddFootSE(int, const SLGGRID_POS*) {}
void SlgSound_StopFootSE(int) {}

// Filled in with the battle data.
void SlgSound_Init() {}
void SlgSound_Quit() {}
void SlgSound_InitEnemyVoiceDataTrans() {}
void SlgSound_ReverveInit() {}
void SlgSound_ReverveQuit() {}
void SlgSound_SetBGMSuspendMode(int, int) {}
void SlgSound_FadeOutMapSETime(int, float) {}
void SlgSound_StartEnemyVoiceDataTransAll() {}
void SlgSound_CallMapSE(int) {}
int SlgSound_IsEnemyVoiceDataTransEnd() { return 1; }
void SlgSound_StopBGM(int, float) {}
void SlgSound_StopBGMByID(int, float) {}
void SlgSound_ExitSimulation() {}
int SlgSound_IsBgmChanging() { return 0; }

// Filled in with the battle's sound control.
void SlgSound_InitVoiceDataTrans() {}
int SlgSound_StartVoiceDataTrans(int) { return -1; }
int SlgSound_IsVoiceDataTransEnd() { return 1; }
int SlgSound_CallVoice(int, int) { return 0; }
