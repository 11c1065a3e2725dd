// The effect sound work: sound calls placed at effect frames and the music
// fade control.
#pragma once

// Clears the work and sets up its 10 sound-call records.
void EfctBasicSDInit();
// Clears the 10 sound-call records.
void EfctBasicSDClear();
// Advances the music fade and the sound-call timers by time seconds.
void EfctBasicSDUpdate(float time);

struct EfctFrame;

// A magic's sound-call list: a count, then the offset from the list's start
// of its array of call numbers.
struct EfctMagicSoundList {
    int count;
    int offset;
};
// Entry no of the list; -1 for a null list or a number past the count.
int EfctMagicSoundListGetEfctCallNo(const EfctMagicSoundList* emsl, int no);
// Starts sound call efctSDNo placed at frame; the call's number (0: none).
int EfctBasicSDCall(int efctSDNo, EfctFrame* frame);
// Stops call efctSDIndex only while it is still bound to frame.
void EfctBasicSDCallClear(int efctSDIndex, EfctFrame* frame);
void EfctBasicSDCallFadeOut(int efctSDNo, float time);
// 1 when the call's sound data is ready.
int EfctBasicSDCallPrepare(int efctSDNo);
int EfctBasicSDCallCheckPrepare(int efctSDNo);
// The music fades down to volume over fadeOutTime seconds, or back in.
void EfctBasicSDBgmControlStartFadeOut(int volume, float fadeOutTime);
void EfctBasicSDBgmControlStartFadeIn(float fadeInTime);
