#include "src/pss/pss.h"

#include <cstring>

#include "platform/cdvd/cd_fileio.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "src/sys/s_vsync.h"
#include "zu/pad/zu_libpad.h"

namespace {

constexpr int PSS_WORK_SIZE = 0x400;
constexpr int VSYNCS_PER_FRAME = 2;

PssSettings s;

void wait_vsync() {
    u_int count = VSyncGetCount();
    while (VSyncGetCount() == count) EeSpin();
}

// The frame count of the stand-in format; -1 when the file cannot be read.
int read_frames(const char* path) {
    int fd = sceOpen(path, SCE_RDONLY);
    if (fd < 0) return -1;
    u8 b[4] = {};
    int got = sceRead(fd, b, 4);
    sceClose(fd);
    if (got < 4) return 0;
    u32 n32 = u32{b[0]} | (u32{b[1]} << 8) | (u32{b[2]} << 16) | (u32{b[3]} << 24);
    return static_cast<int>(n32 & 0x7FFFFFFF);
}

}  // namespace

int PssWorkSize() { return PSS_WORK_SIZE; }
void PssSetWorkAddress(void* work) { s.work = work; }
// Filled in with the stream movie player: the stand-in shows no picture.
void PssSetOMode(int) {}
void PssSetDoubleBufferMode(int) {}
void PssSetDispPageAddress(u_int) {}
void PssSetDispPsm(int) {}
void PssSetTextureBaseAddress(u_int) {}
void PssSetOverlay(PssOverlayFunc func, void* packet) {
    s.overlay = func;
    s.overlay_packet = packet;
}
void PssSetPauseOverlay(PssOverlayFunc, void*) {}
void PssSetFile(const char* path) {
    std::strncpy(s.file, path ? path : "", sizeof s.file - 1);
    s.file[sizeof s.file - 1] = '\0';
}
void PssSetIopBuff(u_int) {}
void PssInit() {
    s.skip = s.pause = 0;
    s.monaural = 0;
}
void PssSetVolume(int) {}
void PssSetChVolume(int channel, int volume) {
    if (channel == 0 || channel == 1) s.ch_volume[channel] = volume;
}
void PssSetAudioType(int channel, int type) {
    if (channel == 0 || channel == 1) s.audio_type[channel] = type;
}
void PssSetMonaural(int on) { s.monaural = on; }
void PssSetPadAssign(int port, u16 skip, u16 pause) {
    if (port != 0) return;
    s.skip = skip;
    s.pause = pause;
}

int PssMain(int) {
    s.frames_played = 0;
    s.skipped = 0;
    if (!s.work) return 0;
    int frames = read_frames(s.file);
    if (frames < 0) {
        scePrintf("PssMain: movie file %s not found\n", s.file);
        return 0;
    }
    for (int f = 0; f < frames; f++) {
        for (int v = 0; v < VSYNCS_PER_FRAME; v++) wait_vsync();
        zuPadRead();
        if (s.overlay) s.overlay(s.overlay_packet, 1);
        s.frames_played++;
        if (s.skip && (zuPadGetTrg(0) & s.skip)) {
            s.skipped = 1;
            break;
        }
    }
    return 1;
}

const PssSettings* PssGetSettings() { return &s; }
