// Battle sound and voices: the characters' voices (voice data transferred
// from main memory for player and ally units, voice banks in sound memory for
// the others, one of which a unite attack may borrow), the map's loops,
// footsteps and the battle music on the two music channels. Everything goes
// out through the game sound layer. Records come from the battle sound data
// file (archive entry 58641); see docs/battle-sound.md.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

struct SLGGRID_POS;
struct SLGTASK;

constexpr u_int SLG_SOUND_DATA_DAR_ID = 58641;
constexpr int SLG_SOUND_VOICE_MAX = 16;
constexpr int SLG_SOUND_VOICE_TRANS_BLOCKS = 5;   // main-memory voice blocks
constexpr int SLG_SOUND_ENEMY_BLOCKS = 8;         // voice-bank blocks (sound layer blocks 1..8)

enum {
    SOUND_MODE_NONE = 0,
    SOUND_MODE_EVENT = 1,
    SOUND_MODE_BATTLE = 2,
};

enum {
    SBGM_TYPE_MAP = 0,
    SBGM_TYPE_YUSEI = 1,
    SBGM_TYPE_ETC = 2,
    SBGM_TYPE_EVENT = 3,
    SBGM_TYPE_TALK_EVENT = 4,
};

// The file's header (16 bytes; the count comes after the size here).
struct SOUND_DATA_HEADER {
    short version;
    short data_size;   // bytes per record, at least sizeof(SOUND_DATA)
    short data_nums;
    short spad;
    int pad[2];
};
static_assert(sizeof(SOUND_DATA_HEADER) == 16);

// One model's voices (48 bytes).
struct SOUND_DATA {
    int model_id;
    u_int dar_id;        // voice data transferred from main memory (type 0); 0 none
    u_char type;         // 0: main-memory voice data, 1: voice bank in sound memory
    u_char foot_noloop;  // the footstep is a one-shot
    u_char voice_type;   // variant of the model's voices (model 174 only)
    u_char cpad;
    u_short call_no_min;
    u_short call_no_max;
    u_short call_no[SLG_SOUND_VOICE_MAX];   // voice 9 is the footstep
};
static_assert(sizeof(SOUND_DATA) == 48);
static_assert(offsetof(SOUND_DATA, call_no) == 16);

// The model's record for the unit mode given (is_eemode nonzero: main-memory
// voices); null when the file is missing or damaged or there is none.
SOUND_DATA* SlgSound_GetData(int model_id, int is_eemode);
void* SlgSound_GetVoiceDataAddress(int unit_index);
// The call numbers of a model's transferred voices: 1 with the range written,
// 0 when it has no main-memory record.
int SlgSound_GetVoiceCallNoRange(int model_id, u_short* dest_min, u_short* dest_max);
int IsVoiceEEModeUnit(int unit_index);

// Main-memory voice blocks.
void SlgSound_InitVoiceDataTrans();
int SlgSound_StartVoiceDataTrans(int unit_index);
int SlgSound_CheckVoiceDataTrans(int unit_index, int block);
int SlgSound_IsVoiceDataTransEnd();
int SlgSound_IsVoiceDataTransEndOne(int block);

// Voice-bank blocks.
void SlgSound_InitEnemyVoiceDataTrans();
int SlgSound_StartEnemyVoiceDataTrans(int unit_index);
void SlgSound_StartEnemyVoiceDataTransAll();
int SlgSound_IsEnemyVoiceDataTransEnd();
int GetEnemyBlankBlock(int vab_id);

// A unite attack's voice bank in a borrowed block.
int SlgSound_StartUniteVoiceDataTrans(int unite_id);
int SlgSound_ForceStartUniteVoiceDataTrans(int unite_id, const short* unit_table, int unit_nums);
int SlgSound_IsUniteVoiceDataTransEnd();
int SlgSound_RestoreEnemyVoice();

int SlgSound_CallVoice(int unit_index, int type);
int SlgSound_CallVoiceByModelID(int model_id, int type, int ee_mode);

const struct MAP_SOUND_DATA* SlgSound_GetMapData(int map_id);
int SlgSound_GetEnemyVoiceVabID(int unit_index);
int SlgSound_GetEnemyVoiceVabIDByModelID(int model_id);
int SlgSound_GetUniteVoiceVabID(int unite_id);

// The current map's sounds.
void SlgSound_LoadMapSoundData();
int SlgSound_IsLoadindMapSoundData();
void SlgSound_CallMapSE(int mode);
void SlgSound_StopMapSE(int mode);
void SlgSound_FadeOutMapSE(int mode);
void SlgSound_FadeOutMapSETime(int mode, float sec);
int SlgSound_GetMapBGMID();

// Battle music: the task performing the change (the caller may wait on it),
// or null when the change was refused or done at once.
SLGTASK* SlgSound_ChangeBGM(int type, int bgm_id, float sec);
int SlgSound_IsBgmChanging();
void SlgSound_StopBGM(int type, float sec);
void SlgSound_StopBGMByID(int bgm_id, float sec);
void SlgSound_SetBGMMode(int type);
void SlgSound_SetReserveBGM(int type, int bgm_id);
void SlgSound_SetBGMSuspendMode(int onoff, int is_retry);
void SlgSound_ExitSimulation();

// Footsteps: started with a walk, one extra sound per cell by its kind,
// stopped at the end when the sound loops.
int SlgSound_GetFootSEID(int unit_index);
int SlgSound_IsFootSELoop(int unit_index);
void SlgSound_CallFootSE(int unit_index);
void SlgSound_CallAddFootSE(int unit_index, const SLGGRID_POS* gpos);
void SlgSound_StopFootSE(int unit_index);

void SlgSound_Init();
void SlgSound_Quit();
void SlgSound_ReverveInit();
void SlgSound_ReverveQuit();
