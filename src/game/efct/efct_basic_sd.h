// The effect sound work: ten call slots for the running effect sounds,
// started by effect-sound number, and the music ducking that fades the two
// music streams down while a sound plays and back up afterwards.
#pragma once
#include "src/game/efct/efct_basic_sd_data.h"
#include "src/game/efct/efct_frame.h"

constexpr int EFCT_SD_CALL_NUMS = 10;

enum {
    EFCT_BASIC_SD_BGM_CONTROL_NOTHING_STEP = 0,
    EFCT_BASIC_SD_BGM_CONTROL_FADEOUT_STEP = 1,
    EFCT_BASIC_SD_BGM_CONTROL_FADING_STEP = 2,
    EFCT_BASIC_SD_BGM_CONTROL_FADEIN_STEP = 3,
};
enum {
    EFCT_BASIC_SD_BGM_CONTROL_TYPE_FULL_AUTO = 0,
    EFCT_BASIC_SD_BGM_CONTROL_TYPE_FADE_OUT_ONLY = 1,
    EFCT_BASIC_SD_BGM_CONTROL_TYPE_FADE_IN_ONLY = 2,
};

// Slot flags.
enum { EFCT_SD_CALL_VOLUME2_WAIT = 4 };

// One call slot; callNo -1 marks it free.
struct EfctBasicSDCallData {
    int flg;
    int currentEfctSDNo;
    int callNo;
    int sd_no;
    float lastTime;   // effect time of the slot's last start
    float timer;      // seconds since that start
    float volumeRate;
    zuFVec pos;
    EfctBasicSoundData sdData;
    EfctFrame frame;     // the slot's own root frame
    EfctFrame* parent;   // the frame of the effect that started it: the owner
};

struct EfctBasicSDCallWork {
    u8 bgmVolume;   // EFCT_SD_BGM_NO_CONTROL: no ducking
    u8 bgmControlStep;
    u8 bgmControlType;
    u8 updateFlg;   // ducking running
    float bgmFadeOutTime, bgmFadedTime, bgmFadeInTime;
    float bgmTimer;
    int callNums;
    EfctBasicSDCallData call[EFCT_SD_CALL_NUMS];
};

// Sets up the slots with their frames (after the frame work); Clear takes
// the frames down again (before it goes).
void EfctBasicSDInit();
void EfctBasicSDClear();
// Advances the ducking and the slots by time seconds; applies the second
// volumes that are due.
void EfctBasicSDUpdate(float time);

// Starts effect sound efctSDNo owned by frame: the slot's number 1 to 10, or
// 0 when nothing started (no such sound, no free slot, or the same sound
// started less than 0.3 s of effect time ago).
int EfctBasicSDCall(int efctSDNo, EfctFrame* frame);
// The same without an owner and without setting the volume of sounds of
// types 1 to 3; callPos is not used.
int EfctBasicSDCallWorldPos(int efctSDNo, const zuFVec* callPos);
// Frees slot efctSDIndex (1 to 10) when frame owns it; clears the prepared
// mark of its sound when that is of type 4 or 5, whoever owns it.
void EfctBasicSDCallClear(int efctSDIndex, EfctFrame* frame);
// Looks the sound up (moving its selection); the playing sound ends by itself.
void EfctBasicSDCallFadeOut(int efctSDNo, float time);
// 1 when nothing needs preparing; types 4 and 5 are marked prepared: 0.
int EfctBasicSDCallPrepare(int efctSDNo);
// Prepared sounds are ready at once: 1.
int EfctBasicSDCallCheckPrepare(int efctSDNo);

// Slot callNo (1 to 10), null otherwise.
EfctBasicSDCallData* EfctBasicSDGetSDCallData(int callNo);
// The 1-based slot already holding sound-effect call number callNo, else
// the first free slot (its lastTime reset), else 0; 0 for callNo < 1.
int EfctBasicSDGetEfctBasicSDCallData(int callNo);
void EfctBasicSDCallDataInit(EfctBasicSDCallData* callData);
void EfctBasicSDCallDataClear(EfctBasicSDCallData* callData);
void EfctBasicSDCallDataSetFree(EfctBasicSDCallData* callData);

// Music ducking over stream channels 1 and 2. A volume of 255 starts
// nothing; other volumes are taken in 0 to 127. A start replaces the
// ducking under way.
void EfctBasicSDBgmControlStartFadeOutIn(int volume, float fadeOutTime, float fadeTime, float fadeInTime);
void EfctBasicSDBgmControlStartFadeOut(int volume, float fadeOutTime);
void EfctBasicSDBgmControlStartFadeIn(float fadeInTime);
void EfctBasicSDBgmControlUpdate(float time);
// Fades each music channel that is playing to volume over sec seconds.
void efctSDBGMVolumeSet(int volume, float sec);
