/*
 * Starts sound effects by number, tracks them in a fixed table of slots and lowers the background
 * music around them. A start looks up the sound's record, finds the slot for its call number,
 * stores the record there and sets off the music fade. The update then steps that fade and applies
 * a pending second volume. Both sides share one static work area, so the init must run first: a
 * slot counts as free only when its call number is -1, which zeroed memory does not give. Slot
 * indices handed to callers start at 1, and 0 means that nothing was started.
 */
#include "src/game/efct/efct_basic_sd.h"

#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/g_sound.h"

namespace {

EfctBasicSDCallWork sdCallWork;

// The same sound is not started again within this much effect time (0.3 as
// the program rounds it).
const float SD_RESTART_GUARD = [] {
    // The bit pattern is one step below the float nearest to 0.3, so a literal 0.3f would give a
    // different value.
    const u32 bits = 0x3E999999u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}();

constexpr int SD_TYPE_VOLUME_FIRST = 1;   // types 1 to 3 play through the sound driver here
constexpr int SD_TYPE_VOLUME_LAST = 3;
constexpr int SD_TYPE_PREPARED_FIRST = 4;   // types 4 and 5 are prepared before use
constexpr int SD_TYPE_PREPARED_LAST = 5;
constexpr int BGM_FULL_VOLUME = 127;
constexpr int BGM_CHANNELS[] = {1, 2};

bool plays_here(int sdType) { return sdType >= SD_TYPE_VOLUME_FIRST && sdType <= SD_TYPE_VOLUME_LAST; }
bool is_prepared_type(int sdType) { return sdType >= SD_TYPE_PREPARED_FIRST && sdType <= SD_TYPE_PREPARED_LAST; }

// Clamps to 0-127, so -5 gives 0 and 200 gives 127. Callers test for the no-control value first,
// because clamping could hide it.
int bgm_volume(int volume) { return volume < 0 ? 0 : volume > BGM_FULL_VOLUME ? BGM_FULL_VOLUME : volume; }

void bgm_start(int volume, int type, int step, float fadeOutTime, float fadedTime, float fadeInTime, float sec) {
    EfctBasicSDCallWork& w = sdCallWork;
    w.bgmVolume = static_cast<u8>(volume);
    w.bgmControlType = static_cast<u8>(type);
    w.bgmControlStep = static_cast<u8>(step);
    w.bgmFadeOutTime = fadeOutTime;
    w.bgmFadedTime = fadedTime;
    w.bgmFadeInTime = fadeInTime;
    w.updateFlg = 1;
    w.bgmTimer = 0.0f;
    efctSDBGMVolumeSet(volume, sec);
}

// Ends only the stepping. The streams keep the volume they were last faded to, so after a fade-out
// alone the music stays low until something raises it.
void bgm_stop() {
    sdCallWork.bgmControlStep = EFCT_BASIC_SD_BGM_CONTROL_NOTHING_STEP;
    sdCallWork.updateFlg = 0;
}

int call_main(int efctSDNo, EfctFrame* frame, bool setVolume) {
    EfctBasicSoundData sd = {};
    if (!EfctBasicSDDataGetEfctBasicSoundData(&sd, efctSDNo)) return 0;
    const int callNo = EfctBasicSDDataGetCurrentCallNo(&sd);
    const int volume = EfctBasicSDDataGetCurrentVolume(&sd);
    const int index = EfctBasicSDGetEfctBasicSDCallData(callNo);
    EfctBasicSDCallData* slot = EfctBasicSDGetSDCallData(index);
    // The index is 0 when the call number is below 1 or every slot is held by another call number.
    if (!slot) return 0;
    const float now = EfctControlWorkGetTime();
    // A refused start leaves lastTime alone, so the guard runs from the last accepted start and
    // repeated requests cannot extend it.
    if (now - slot->lastTime < SD_RESTART_GUARD) return 0;
    slot->lastTime = now;
    slot->currentEfctSDNo = efctSDNo;
    slot->callNo = callNo;
    slot->parent = frame;
    slot->sdData = sd;
    slot->timer = 0.0f;
    // This comes before the type test, so sounds that are not played here still take a slot and
    // control the music.
    EfctBasicSDBgmControlStartFadeOutIn(sd.bgmVolume, sd.bgmFadeOutTime, sd.bgmFadedTime, sd.bgmFadeInTime);
    // A slot taken over from an earlier sound must not apply that sound's
    // pending second volume.
    if (EfctBasicSDDataGetCurrentVolumeTime(&sd) > 0.0f)
        slot->flg |= EFCT_SD_CALL_VOLUME2_WAIT;
    else
        slot->flg &= ~EFCT_SD_CALL_VOLUME2_WAIT;
    if (plays_here(sd.sdType)) {
        gSoundSECall(callNo);
        if (setVolume) gSoundSEChangeVolume(callNo, volume);
    }
    return index;
}

}  // namespace

void EfctBasicSDInit() {
    std::memset(static_cast<void*>(&sdCallWork), 0, sizeof sdCallWork);
    for (EfctBasicSDCallData& c : sdCallWork.call) EfctBasicSDCallDataInit(&c);
}

void EfctBasicSDClear() {
    for (EfctBasicSDCallData& c : sdCallWork.call) EfctBasicSDCallDataClear(&c);
}

void EfctBasicSDUpdate(float time) {
    EfctBasicSDBgmControlUpdate(time);
    for (EfctBasicSDCallData& c : sdCallWork.call) {
        if (c.callNo == -1) continue;
        c.timer += time;
        if (!(c.flg & EFCT_SD_CALL_VOLUME2_WAIT)) continue;
        // The record lives in the loaded list; a list released since the
        // start leaves nothing to read.
        if (!EfctBasicSDDataCheckBinData(c.sdData.binData)) {
            c.flg &= ~EFCT_SD_CALL_VOLUME2_WAIT;
            continue;
        }
        // With a volume time of 0.5 and updates of 0.2 the timer reads 0.2, 0.4, 0.6, and the
        // second volume is set on the third update.
        if (EfctBasicSDDataGetCurrentVolumeTime(&c.sdData) > c.timer) continue;
        if (plays_here(c.sdData.sdType)) gSoundSEChangeVolume(c.callNo, EfctBasicSDDataGetCurrentVolume2(&c.sdData));
        c.flg &= ~EFCT_SD_CALL_VOLUME2_WAIT;
    }
}

int EfctBasicSDCall(int efctSDNo, EfctFrame* frame) { return call_main(efctSDNo, frame, true); }

int EfctBasicSDCallWorldPos(int efctSDNo, const zuFVec*) { return call_main(efctSDNo, nullptr, false); }

void EfctBasicSDCallClear(int efctSDIndex, EfctFrame* frame) {
    EfctBasicSDCallData* c = EfctBasicSDGetSDCallData(efctSDIndex);
    if (!c) return;
    // Only the frame that started the sound frees its slot. A later start of the same call number
    // replaces the parent, and the earlier owner's clear then leaves the slot taken.
    if (c->parent == frame) EfctBasicSDCallDataSetFree(c);
    if (is_prepared_type(c->sdData.sdType) && EfctBasicSDDataCheckBinData(c->sdData.binData))
        EfctBasicSDDataSetBinDataFlg(&c->sdData, EFCT_SD_BIN_PREPARED, 0);
}

void EfctBasicSDCallFadeOut(int efctSDNo, float) {
    EfctBasicSoundData sd = {};
    EfctBasicSDDataGetEfctBasicSoundData(&sd, efctSDNo);
}

// Returns 0 once the record is flagged as prepared, and 1 when the sound is unknown or its type
// needs no preparation.
int EfctBasicSDCallPrepare(int efctSDNo) {
    EfctBasicSoundData sd = {};
    if (!EfctBasicSDDataGetEfctBasicSoundData(&sd, efctSDNo) || !is_prepared_type(sd.sdType)) return 1;
    EfctBasicSDDataSetBinDataFlg(&sd, EFCT_SD_BIN_PREPARED, 1);
    return 0;
}

int EfctBasicSDCallCheckPrepare(int) { return 1; }

// Takes the slot index counted from 1, not a sound's call number; 0 or an index past the table
// gives null.
EfctBasicSDCallData* EfctBasicSDGetSDCallData(int callNo) {
    return callNo >= 1 && callNo <= EFCT_SD_CALL_NUMS ? &sdCallWork.call[callNo - 1] : nullptr;
}

// Looks for a slot already holding the number before taking a free one, so a call number never
// occupies two slots. A match in the third slot returns 3.
int EfctBasicSDGetEfctBasicSDCallData(int callNo) {
    if (callNo < 1) return 0;
    for (int i = 0; i < EFCT_SD_CALL_NUMS; i++)
        if (sdCallWork.call[i].callNo == callNo) return i + 1;
    for (int i = 0; i < EFCT_SD_CALL_NUMS; i++) {
        if (sdCallWork.call[i].callNo != -1) continue;
        // Drops the previous sound's start time, which could otherwise make the restart guard
        // refuse a different sound.
        sdCallWork.call[i].lastTime = 0.0f;
        return i + 1;
    }
    return 0;
}

void EfctBasicSDCallDataInit(EfctBasicSDCallData* callData) {
    if (!callData) return;
    std::memset(static_cast<void*>(callData), 0, sizeof *callData);
    EfctFrameInit(&callData->frame);
    // Must follow the memset, which would leave 0 here and make the slot look taken.
    callData->callNo = -1;
}

void EfctBasicSDCallDataClear(EfctBasicSDCallData* callData) {
    if (callData) EfctFrameClear(&callData->frame);
}

void EfctBasicSDCallDataSetFree(EfctBasicSDCallData* callData) {
    if (!callData) return;
    if (EfctFrameGetParent(&callData->frame)) EfctFrameRemoveChild(&callData->frame);
    callData->callNo = -1;
}

void efctSDBGMVolumeSet(int volume, float sec) {
    for (int ch : BGM_CHANNELS)
        if (gSoundStreamIsPlaying(ch)) gSoundStreamFadeTime(ch, volume, sec);
}

void EfctBasicSDBgmControlStartFadeOutIn(int volume, float fadeOutTime, float fadeTime, float fadeInTime) {
    // Leaves a fade already in progress untouched.
    if (volume == EFCT_SD_BGM_NO_CONTROL) return;
    bgm_start(bgm_volume(volume), EFCT_BASIC_SD_BGM_CONTROL_TYPE_FULL_AUTO, EFCT_BASIC_SD_BGM_CONTROL_FADEOUT_STEP,
              fadeOutTime, fadeTime, fadeInTime, fadeOutTime);
}

void EfctBasicSDBgmControlStartFadeOut(int volume, float fadeOutTime) {
    if (volume == EFCT_SD_BGM_NO_CONTROL) return;
    bgm_start(bgm_volume(volume), EFCT_BASIC_SD_BGM_CONTROL_TYPE_FADE_OUT_ONLY,
              EFCT_BASIC_SD_BGM_CONTROL_FADEOUT_STEP, fadeOutTime, 0.0f, 0.0f, fadeOutTime);
}

void EfctBasicSDBgmControlStartFadeIn(float fadeInTime) {
    bgm_start(BGM_FULL_VOLUME, EFCT_BASIC_SD_BGM_CONTROL_TYPE_FADE_IN_ONLY, EFCT_BASIC_SD_BGM_CONTROL_FADEIN_STEP,
              0.0f, 0.0f, fadeInTime, fadeInTime);
}

// The timer advances after the step is tested, so a step ends on the update after its time is
// reached. With a fade-out of 1.0 and updates of 0.5, the first two bring the timer to 1.0 and the
// third changes the step.
void EfctBasicSDBgmControlUpdate(float time) {
    EfctBasicSDCallWork& w = sdCallWork;
    if (!w.updateFlg || w.bgmVolume == EFCT_SD_BGM_NO_CONTROL) return;
    switch (w.bgmControlStep) {
        case EFCT_BASIC_SD_BGM_CONTROL_FADEOUT_STEP:
            if (w.bgmTimer < w.bgmFadeOutTime) break;
            w.bgmTimer = 0.0f;
            if (w.bgmControlType == EFCT_BASIC_SD_BGM_CONTROL_TYPE_FULL_AUTO)
                w.bgmControlStep = EFCT_BASIC_SD_BGM_CONTROL_FADING_STEP;
            else
                bgm_stop();
            break;
        case EFCT_BASIC_SD_BGM_CONTROL_FADING_STEP:
            if (w.bgmTimer < w.bgmFadedTime) break;
            w.bgmControlStep = EFCT_BASIC_SD_BGM_CONTROL_FADEIN_STEP;
            w.bgmTimer = 0.0f;
            // The driver does the ramp itself; the fade-in step only waits until it has run its
            // time.
            efctSDBGMVolumeSet(BGM_FULL_VOLUME, w.bgmFadeInTime);
            break;
        case EFCT_BASIC_SD_BGM_CONTROL_FADEIN_STEP:
            if (w.bgmTimer < w.bgmFadeInTime) break;
            bgm_stop();
            break;
        default:
            break;
    }
    w.bgmTimer += time;
}
