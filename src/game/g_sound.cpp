/*
 * Sits between the game and the Sd_ sound driver, managing stream channels, a queue of sound bank
 * loads and music lowering, and passing effect calls straight on. Requests change sound_work at
 * once, and gSoundExec, run each frame, carries out what has to wait: queued loads, plays held
 * back by a busy channel, and volume changes. gSoundInit must run first, because the idle markers
 * are -1 and not zero.
 */
#include "src/game/g_sound.h"

#include <string.h>

#include "platform/ee/ee_printf.h"
#include "platform/vu0/libvu0.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sound/sound_main.h"

namespace {

constexpr int SOUND_LOAD_QUEUE_MAX = 10;

struct STREAM {
    s16 id;        // stream number, -1 none
    s16 volume0;   // volume asked for
    s16 volume;    // volume applied
    s16 delay;     // 1 a play waits for the channel, 2 a stand-by waits
    s16 count;     // frames the channel has been idle
    s16 state;     // 0 stopped, 1 playing, 2 paused
};

struct SoundWork {
    STREAM str[eSTR_CHANNEL_MAX];
    s16 l_queue[SOUND_LOAD_QUEUE_MAX];   // bank numbers
    s16 l_block[SOUND_LOAD_QUEUE_MAX];   // memory blocks, -1 any
    s16 l_in;
    s16 l_out;
    s16 l_count;
    s16 l_now;          // bank being loaded, -1 none
    int l_block_now;    // the answer of the load start
    int mode;
    int l_vab_id;       // map bank last asked for, -1 none
    float mute_timer;   // seconds of music lowering still to come
    s16 sound_mute;
};


constexpr int FULL_VOLUME = 127;
constexpr int LOWERED_VOLUME = 64;
constexpr int VOLUME_FADE_FRAMES = 120;
constexpr int FADEOUT_FRAMES = 120;
constexpr int SWITCH_FADE_FRAMES = 2;
constexpr int IDLE_READY_FRAMES = 31;
constexpr int STOP_FADE_NONE = 0;

// The driver's stream states.
enum { STR_STOP = 0, STR_STANDBY = 2 };
enum { DELAY_NONE = 0, DELAY_PLAY = 1, DELAY_STANDBY = 2 };
enum { STATE_STOP = 0, STATE_PLAY = 1, STATE_PAUSE = 2 };

SoundWork sound_work;

// Returns null for a channel number out of range, which callers must check.
STREAM* channel(int ch) { return ch >= 0 && ch < eSTR_CHANNEL_MAX ? &sound_work.str[ch] : nullptr; }

// The idle count is left alone here; gSoundStreamCallExec zeroes it for channels without a stream.
void reset_channels() {
    for (STREAM& s : sound_work.str) {
        s.id = -1;
        s.volume0 = 0;
        s.volume = 0;
        s.delay = DELAY_NONE;
        s.state = STATE_STOP;
    }
}

// Fade times come from scripts and map data: a time past the int range (or
// not a number) is converted as the processor converts, saturated.
int frames_of(float sec, float fps) { return Vu0Ftoi(sec * fps); }

// Stream fades assume 60 frames a second whatever the game's rate, so 1.5 seconds is 90 frames.
int fade_frames(float sec) { return frames_of(sec, 60.0f); }

// An idle channel starts at once. A busy one records the request, and gSoundStreamCallExec starts
// it when the driver reports the channel stopped; a later request replaces the waiting one.
void stream_play(int ch, int str_no, int standby) {
    STREAM* s = channel(ch);
    if (!s) return;
    s->id = static_cast<s16>(str_no);
    s->volume0 = s->volume = FULL_VOLUME;
    s->count = 0;
    if (gSoundStreamIsPlaying(ch)) {
        // A channel already told to stop is not told again, so a long fade-out runs to its end
        // before the new stream starts.
        if (s->state != STATE_STOP) Sd_StopStream(ch, SWITCH_FADE_FRAMES);
        s->state = STATE_STOP;
        s->delay = static_cast<s16>(standby ? DELAY_STANDBY : DELAY_PLAY);
    } else {
        Sd_PlayStream(static_cast<u_int>(str_no), ch, s->volume, standby);
        s->state = STATE_PLAY;
        s->delay = DELAY_NONE;
    }
}

// Also cancels a play that is still waiting. Because id becomes -1, a second stop does nothing and
// cannot cut a running fade short.
void stream_stop(int ch, int fade) {
    STREAM* s = channel(ch);
    if (!s || s->id < 0) return;
    Sd_StopStream(ch, fade);
    s->id = -1;
    s->state = STATE_STOP;
    s->delay = DELAY_NONE;
}

// A negative bank or a full queue drops the request without notice. Bank and block share an index,
// and l_in wraps from 9 to 0.
void queue_load(int block, int id) {
    if (id < 0 || sound_work.l_count >= SOUND_LOAD_QUEUE_MAX) return;
    sound_work.l_queue[sound_work.l_in] = static_cast<s16>(id);
    sound_work.l_block[sound_work.l_in] = static_cast<s16>(block);
    sound_work.l_in = static_cast<s16>((sound_work.l_in + 1) % SOUND_LOAD_QUEUE_MAX);
    sound_work.l_count++;
}

// Setting l_now to -1 lets the next entry start.
void finish_load() {
    sound_work.l_now = -1;
    sound_work.l_count--;
    sound_work.l_out = static_cast<s16>((sound_work.l_out + 1) % SOUND_LOAD_QUEUE_MAX);
}

// One load at a time, and only while the game's own loader is idle.
void gSoundDataLoadExec() {
    SoundWork& w = sound_work;
    // An entry that finishes or needs no wait is removed and the next is tried in the same call. A
    // plain return leaves the entry at the head with l_now at -1, so Sd_LoadSe is asked again on
    // the next call.
    while (w.l_count > 0) {
        int block = w.l_block[w.l_out];
        int bank = w.l_queue[w.l_out];
        if (w.l_now < 0) {
            if (gDataIsLoading()) return;
            w.l_block_now = Sd_LoadSe(block, bank);
            switch (w.l_block_now) {
                case NO_VAB:
                case ENEMY_OR_ATTA_MISS_FULL:
                case MISS_STAY_BLOCK:
                case ENEMY_OR_ATTA_MISS_CHOOSE:
                case ENEMY_OR_ATTA_MISS_RESERVE:
                    break;   // nothing to wait for
                case IBENT_MISS_OTHER_IBENT:
                case ENEMY_OR_ATTA_MISS_IBENT:
                case ENEMY_OR_ATTA_MISS_IBENT_OPEN:
                    Sd_CloseVag_Ibent_Map();
                    return;   // tried again next frame
                case IBENT_MISS_ENEMY_OR_ATTA:
                    Sd_CloseVag_EnemyAll();
                    return;
                case ENEMY_OR_ATTA_MISS_ENEMY_OPEN:
                    Sd_CloseVagChooseBlock(block, 1);
                    return;
                case IBENT_CLOSING:
                case ENEMY_CLOSING:
                    return;
                default:
                    // A refused request names no block to wait on: waiting
                    // for it would hold every later load for ever.
                    if (w.l_block_now < 0) {
                        scePrintf("gSoundDataLoadExec: bank %d refused\n", bank);
                        break;
                    }
                    w.l_now = static_cast<s16>(bank);
                    return;
            }
        } else if (Sd_CheckNormalLoadFin(w.l_block_now, w.l_now) != 0) {
            return;
        }
        finish_load();
    }
}

// Counts how long each channel with a stream has been idle and starts a waiting play on the first
// idle frame. gSoundStreamIsReady reads the same count.
void gSoundStreamCallExec() {
    for (int ch = 0; ch < eSTR_CHANNEL_MAX; ch++) {
        STREAM& s = sound_work.str[ch];
        if (s.id < 0 || gSoundStreamIsPlaying(ch)) {
            s.count = 0;
            continue;
        }
        s.count++;
        if (s.delay != DELAY_NONE) {
            Sd_PlayStream(static_cast<u_int>(s.id), ch, s.volume, s.delay == DELAY_STANDBY);
            s.state = STATE_PLAY;
            s.delay = DELAY_NONE;
            s.count = 0;
        }
    }
}

// Holds music to at most 64 while muted, while the voice channel is active or while the timer
// runs. A volume0 of 127 drops to 64 and 40 stays 40; volume0 is kept so that the music can return
// to it.
void gSoundStreamVolumeControl() {
    SoundWork& w = sound_work;
    bool lowered = w.sound_mute || Sd_GetStreamStetas(eVOICE_CH) > 0;
    if (w.mute_timer > 0.0f) {
        w.mute_timer -= gGetDT();
        if (w.mute_timer > 0.0f)
            lowered = true;
        else
            w.mute_timer = 0.0f;
    }
    for (int ch = eBGM_0_CH; ch <= eBGM_1_CH; ch++) {
        STREAM& s = w.str[ch];
        int target = s.volume0;
        if (lowered && target > LOWERED_VOLUME) target = LOWERED_VOLUME;
        // Sending a fade just on a change keeps a running fade from being restarted every frame.
        if (s.volume == target) continue;
        s.volume = static_cast<s16>(target);
        // For a paused or waiting stream the new volume is merely stored; the resume or the
        // delayed start passes it to the driver.
        if (s.id >= 0 && s.state == STATE_PLAY) Sd_SetStrFade(ch, VOLUME_FADE_FRAMES, target, target);
    }
}

}  // namespace

void gSoundInit() {
    memset(&sound_work, 0, sizeof sound_work);
    // Zero is a valid stream number, so the cleared ids must be set to -1, as must l_now below.
    reset_channels();
    sound_work.l_vab_id = -1;
    sound_work.l_now = -1;
    sound_work.l_out = sound_work.l_in = sound_work.l_count = 0;
}

void gSoundQuit() {
    gSoundStopAll();
    Sd_Reset();
}

// Stops every channel in the driver whatever its id, because a stream that is fading out has
// already lost its id here. The load queue is left as it is.
void gSoundStopAll() {
    for (int ch = 0; ch < eSTR_CHANNEL_MAX; ch++) Sd_StopStream(ch, STOP_FADE_NONE);
    Sd_AllSeOff();
    reset_channels();
}

// Volume control comes last, so a waiting stream started in this call is lowered in the same call.
void gSoundExec() {
    gSoundDataLoadExec();
    gSoundStreamCallExec();
    gSoundStreamVolumeControl();
}

// Lowers the two music channels rather than silencing the sound.
void gSoundMute(int flag) { sound_work.sound_mute = flag ? 1 : 0; }

// The longer time wins: with 3 seconds left, a request for 1 second changes nothing.
void gSoundMuteTime(float sec) {
    if (sec > sound_work.mute_timer) sound_work.mute_timer = sec;
}

void gSoundSetOutput(int stereo) { Sd_SetSteMono(stereo ? 1 : 2); }

int gSoundGetBGMVolumeSetting() { return SlgSettingGetSoundBGMVolume(); }
int gSoundGetSEVolumeSetting() { return SlgSettingGetSoundSEVolume(); }
int gSoundGetVoiceVolumeSetting() { return SlgSettingGetSoundVoiceVolume(); }

// The mask keeps the low byte, so 300 would become 44.
void gSoundBGMSetMasterVolume(int vol) {
    Sd_SetStrMVolAndChangePlayStrVol(eBGM_0_CH, vol & 0xFF);
    Sd_SetStrMVolAndChangePlayStrVol(eBGM_1_CH, vol & 0xFF);
}

void gSoundVoiceSetMasterVolume(int vol) { Sd_SetStrMVolAndChangePlayStrVol(eVOICE_CH, vol & 0xFF); }
void gSoundSESetMasterVolume(int vol) { Sd_SetSeMVolAndChangePlaySeVol(vol); }
u_int gSoundGetStreamBufferAddress() { return Sd_GetIopMovieBufAddres(); }

void gSoundSECall(int call_no) { Sd_PlaySe(static_cast<u_int>(call_no), FULL_VOLUME); }
void gSoundSEChangeVolume(int call_no, int vol) { Sd_ChangeSeVol(vol, static_cast<u_int>(call_no)); }
void gSoundSEStop(int call_no) { Sd_StopSe(static_cast<u_int>(call_no)); }
void gSoundSEStopAll() { Sd_AllSeOff(); }

// Unlike stream fades, this uses the game's current frame rate: 2 seconds at 30 frames a second is
// 60 frames.
void gSoundMapSEFadeOut(int call_no, float sec) {
    Sd_FadeOutSe(static_cast<u_int>(call_no), frames_of(sec, gGetFPS()));
}

void gSoundStreamPlay(int ch, int str_no) { stream_play(ch, str_no, 0); }
void gSoundStreamStandby(int ch, int str_no) { stream_play(ch, str_no, 1); }

// A bad channel or one without a stream counts as ready, so a caller polling it is not held up.
// After 31 idle frames the answer is also 1, even if the driver has not reached stand-by.
int gSoundStreamIsReady(int ch) {
    const STREAM* s = channel(ch);
    if (!s || s->id == -1) return 1;
    if (s->delay != DELAY_NONE) return 0;
    if (s->count >= IDLE_READY_FRAMES) return 1;
    return Sd_GetStreamStetas(ch) >= STR_STANDBY ? 1 : 0;
}

// Call this once gSoundStreamIsReady returns 1. It clears the delay, so a stream still waiting for
// its channel would no longer be started by gSoundStreamCallExec.
void gSoundStreamStart(int ch) {
    STREAM* s = channel(ch);
    if (!s || s->id < 0) return;
    Sd_StandbyOffStream(ch);
    s->delay = DELAY_NONE;
}

void gSoundStreamStop(int ch) { stream_stop(ch, STOP_FADE_NONE); }
void gSoundStreamFadeout(int ch) { stream_stop(ch, FADEOUT_FRAMES); }
void gSoundStreamFadeoutTime(int ch, float sec) { stream_stop(ch, fade_frames(sec)); }

void gSoundStreamPauseTime(int ch, int sw, float sec) {
    STREAM* s = channel(ch);
    if (!s || s->id < 0) return;
    if (sw) {
        Sd_PauseStream_Ch_Fade(ch, fade_frames(sec));
        s->state = STATE_PAUSE;
    } else {
        // Resumes at the stored volume, which gSoundStreamVolumeControl may have changed during
        // the pause.
        Sd_PauseKaijyoStream_Ch_Fade(ch, fade_frames(sec), s->volume);
        s->state = STATE_PLAY;
    }
}

void gSoundStreamFadeTime(int ch, int vol, float sec) {
    STREAM* s = channel(ch);
    if (!s || s->id < 0) return;
    // Setting both values makes this the volume to return to and stops volume control from adding
    // its own fade, unless music is being lowered and vol is above 64.
    s->volume0 = s->volume = static_cast<s16>(vol);
    Sd_SetStrFade(ch, fade_frames(sec), vol, vol);
}

// Any driver state but stopped counts, stand-by included.
int gSoundStreamIsPlaying(int ch) { return channel(ch) && Sd_GetStreamStetas(ch) != STR_STOP ? 1 : 0; }
int gSoundStreamIsDelaying(int ch) { return channel(ch) && channel(ch)->delay > 0 ? 1 : 0; }
int gSoundStreamGetPlayStrNo(int ch) { return channel(ch) ? channel(ch)->id : -1; }

// Asking again for the same bank does nothing. l_vab_id records the request, not a finished load,
// and a negative id clears it without queueing anything.
void gSoundDataLoad(int id) {
    if (id == sound_work.l_vab_id) return;
    sound_work.l_vab_id = id;
    queue_load(-1, id);
}

void gSoundDataLoadAt(int block, int id) {
    // Forgetting the map bank lets the next gSoundDataLoad queue it again, even with the same
    // number.
    sound_work.l_vab_id = -1;
    queue_load(block, id);
}

int gSoundDataIsLoadMapData() { return sound_work.l_vab_id >= 0 ? 1 : 0; }

int gSoundDataIsLoadingID(int id) {
    if (id < 0) return 0;
    // The entry being loaded stays in the queue until finish_load, so it is found too. With l_out
    // at 8 and three entries, slots 8, 9 and 0 are searched.
    for (int i = 0; i < sound_work.l_count; i++)
        if (sound_work.l_queue[(sound_work.l_out + i) % SOUND_LOAD_QUEUE_MAX] == id) return 1;
    return 0;
}

int gSoundSEDataTransfer(void* addr, int chara_id) { return Sd_TransSdData_ToIOP(addr, static_cast<u_int>(chara_id)); }

// Any answer from the driver other than 1 is reported as still transferring.
int gSoundSEDataIsTransferring(int block, int chara_id) {
    return Sd_CheckDmaAndOpenFin(block, static_cast<u_int>(chara_id)) == 1 ? 0 : 1;
}

void gSoundSEDataCall(int call_no, int vol) { Sd_PlayEETrans(static_cast<u_int>(call_no), vol); }
void gSoundSetReverve(int type, int depth) { Sd_SetReverb(type, depth); }
void gSoundResetReverve() { Sd_SetReverb(4, 0); }
