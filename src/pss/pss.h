// The stream movie player: plays one PSS file (MPEG-2 video with up to two
// PCM or ADPCM audio channels) full screen, from the disc or the host, and
// returns when it has ended, was skipped or failed.
#pragma once
#include "zu/zu_types.h"

// The overlay called for each shown frame: (packet buffer, frame number).
typedef void (*PssOverlayFunc)(void* packet, int value);
typedef void (*PssVSyncFunc)(int frame);

// The size of the work block the caller supplies (64-byte aligned).
int PssWorkSize();
// Refuses (keeps no work) an address that is not a multiple of 64.
void PssSetWorkAddress(void* work);
void PssSetOMode(int omode);
void PssSetDoubleBufferMode(int on);
void PssSetDispPageAddress(u_int address);
void PssSetDispPsm(int psm);
void PssSetTextureBaseAddress(u_int address);
void PssSetOverlay(PssOverlayFunc func, void* packet);
void PssSetPauseOverlay(PssOverlayFunc func, void* packet);
void PssSetVSyncCallback(PssVSyncFunc func);
void PssSetFile(const char* path);
void PssSetIopBuff(u_int address);
int PssInit();
void PssSetVolume(int volume);
void PssSetChVolume(int channel, int volume);
void PssSetAudioType(int channel, int type);
void PssSetMonaural(int on);
void PssSetPadAssign(int port, u32 skip, u32 pause);
// Plays the file: mode 0 lets the pad skip and pause, any other mode not.
// Returns 0; at once when no work is set or the file cannot be opened.
int PssMain(int mode);

// What the last PssMain did, for the game's tests.
struct PssResult {
    char file[64];        // the name it was given
    int opened;           // the file could be opened
    int pictures;         // pictures decoded
    int frames_shown;     // frames shown (counted at their first field)
    int skipped;          // ended by a skip button
    int paused;           // pause toggles
    int missed;           // vertical blanks without a ready frame while displaying
    int audio_sent[2];    // bytes sent to each channel's IOP buffer
    int audio_type[2];
    int ch_volume[2];
    int monaural;
    u32 skip, pause;      // port 0's masks
    void* overlay;
};
const PssResult* PssGetResult();
