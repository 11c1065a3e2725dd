// Stream movie player. Until the player itself is built this is a stand-in
// with the player's interface: it plays a movie file as a count of blank
// frames (the file's first four bytes, little-endian), one frame every two
// vertical blanks, calling the overlay for each frame and honouring the skip
// button. A missing file is reported once and ends the movie at once.
#pragma once
#include "zu/zu_types.h"

struct sceVif1Packet;

// The overlay called for each shown frame: (packet buffer, value); value > 0
// while a picture is shown.
typedef void (*PssOverlayFunc)(void* packet, int value);

int PssWorkSize();
void PssSetWorkAddress(void* work);
void PssSetOMode(int omode);
void PssSetDoubleBufferMode(int on);
void PssSetDispPageAddress(u_int address);
void PssSetDispPsm(int psm);
void PssSetTextureBaseAddress(u_int address);
void PssSetOverlay(PssOverlayFunc func, void* packet);
void PssSetPauseOverlay(PssOverlayFunc func, void* packet);
void PssSetFile(const char* path);
void PssSetIopBuff(u_int address);
void PssInit();
void PssSetVolume(int volume);
void PssSetChVolume(int channel, int volume);
void PssSetAudioType(int channel, int type);
void PssSetMonaural(int on);
void PssSetPadAssign(int port, u16 skip, u16 pause);
// Plays the file to its end or until skipped; 1 when it played, 0 when the
// file is missing or no work address is set.
int PssMain(int mode);

// What the player was last set up with, for the game's tests.
struct PssSettings {
    void* work;
    PssOverlayFunc overlay;
    void* overlay_packet;
    char file[64];
    int audio_type[2];
    int ch_volume[2];
    int monaural;
    u16 skip, pause;
    int frames_played;   // of the last PssMain
    int skipped;
};
const PssSettings* PssGetSettings();
