// Game sound layer: everything the game plays goes through here to the sound
// client. Three stream channels (voice and two music channels) with deferred
// starts, stand-by and fades; effects by call number; master volumes; a queue
// of sound-bank loads; music lowered under a voice or while muted; reverb and
// the characters' voice data.
#pragma once
#include "zu/zu_types.h"

// Stream channels (the sound client numbers them the same way).
enum {
    eVOICE_CH = 0,
    eBGM_0_CH = 1,
    eBGM_1_CH = 2,
    eSTR_CHANNEL_MAX = 3,
};

void gSoundInit();
void gSoundQuit();
void gSoundStopAll();
void gSoundExec();
void gSoundMute(int flag);
void gSoundMuteTime(float sec);
void gSoundSetOutput(int stereo);

int gSoundGetBGMVolumeSetting();
int gSoundGetSEVolumeSetting();
int gSoundGetVoiceVolumeSetting();
void gSoundBGMSetMasterVolume(int vol);
void gSoundVoiceSetMasterVolume(int vol);
void gSoundSESetMasterVolume(int vol);
u_int gSoundGetStreamBufferAddress();

void gSoundSECall(int call_no);
void gSoundSEChangeVolume(int call_no, int vol);
void gSoundSEStop(int call_no);
void gSoundSEStopAll();
void gSoundMapSEFadeOut(int call_no, float sec);

// Channels outside 0..2 are ignored (getters answer as for an idle channel).
void gSoundStreamPlay(int ch, int str_no);
void gSoundStreamStandby(int ch, int str_no);
int gSoundStreamIsReady(int ch);
void gSoundStreamStart(int ch);
void gSoundStreamStop(int ch);
void gSoundStreamFadeout(int ch);
void gSoundStreamFadeoutTime(int ch, float sec);
void gSoundStreamPauseTime(int ch, int sw, float sec);
void gSoundStreamFadeTime(int ch, int vol, float sec);
int gSoundStreamIsPlaying(int ch);
int gSoundStreamIsDelaying(int ch);
int gSoundStreamGetPlayStrNo(int ch);

void gSoundDataLoad(int id);
void gSoundDataLoadAt(int block, int id);
int gSoundDataIsLoadMapData();
int gSoundDataIsLoadingID(int id);

// The transfer block the data goes to; negative when none could be taken.
int gSoundSEDataTransfer(void* addr, int chara_id);
int gSoundSEDataIsTransferring(int block, int chara_id);
void gSoundSEDataCall(int call_no, int vol);
void gSoundSetReverve(int type, int depth);
void gSoundResetReverve();
