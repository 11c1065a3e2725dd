// The stream movie player's main module: the work block and its setters, and
// the main loop that reads the file into the read ring, demultiplexes, feeds
// the audio and handles the pad while the decoding thread and the
// vertical-blank handler show the pictures.
#include "src/pss/pss.h"

#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "platform/ee/ee_timer.h"
#include "src/game/g_event.h"
#include "src/pss/pss_readbuf.h"
#include "src/pss/pss_strfile.h"
#include "src/pss/pss_work.h"
#include "zu/graph/zu_graphic.h"
#include "zu/pad/zu_libpad.h"

PssCommonWork* pss_work;
sceMpeg pss_mpeg;
int isWithAudio = 1;

namespace {

constexpr u32 CTRL_MASK_PAD = 0x8FF;
constexpr int READ_CHUNK = 65536;
constexpr u32 STALL_COUNTS = 0x8000;
constexpr u32 ABORT_END_COUNTS = 0x1000;
constexpr u32 DSTAT_MASK_VIF1 = 1u << 17;

struct PssMainWork {
    u32 ctrlmask;
    u32 saved_dma_ctrl;
    bool stat_mask_set;   // the player unmasked VIF1's end interrupt in D_STAT
    PssResult result;
};
PssMainWork mw;

// ---- Threads -----------------------------------------------------------------------------

// The idle thread: the processor's spare time, where the clock moves on.
void defMain(void*) {
    for (;;) {
        EeSpin();
        switchThread();
    }
}

int start_thread(void (*entry)(void*), char* stack, int size, void* arg) {
    ThreadParam tp{};
    tp.entry = entry;
    tp.stack = stack;
    tp.stackSize = size;
    tp.initPriority = PSS_PRIORITY;
    const int id = CreateThread(&tp);
    if (id >= 0) StartThread(id, arg);
    return id;
}

void end_thread(int id) {
    if (id < 0) return;
    TerminateThread(id);
    DeleteThread(id);
}

int isAudioOK() { return isWithAudio ? audioDecsIsPreset() : 1; }

void proceedAudio() {
    adpcmsDecode();
    audioDecsSendToIOP();
}

// Serves a vertical blank: the caller's callback and the controllers; the
// pad bits of both ports under their masks.
u32 serve_vsync() {
    PssCommonWork* w = pss_work;
    if (!w->vsync) return 0;
    w->vsync = 0;
    if (w->vsync_callback) w->vsync_callback(w->frame);
    zuPadRead();
    return (zuPadGetJoy(0) & (w->pad[0].skip | w->pad[0].pause)) |
           (zuPadGetJoy(1) & (w->pad[1].skip | w->pad[1].pause));
}

int initAll(const char* filename) {
    PssCommonWork* w = pss_work;
    mw.saved_dma_ctrl = EeDmaCtrlRead();
    EeDmaCtrlWrite(mw.saved_dma_ctrl | 3);
    EeDmaStatWrite(4);
    PssDisplayClear();
    w->infile.fd = -1;
    w->videoDecTh = w->defaultTh = -1;
    readBufCreate(&w->readBuf);
    sceMpegInit();
    videoDecCreate(&w->videoDec, w->mpegWork, PSS_MPEG_WORK, w->viBufData, w->viBufTag, PSS_VI_BLOCKS, w->timeStamp,
                   PSS_N_TS);
    audioDecInit();
    for (int ch = 0; ch < 2; ch++) {
        if (w->audio_type[ch])
            audioDecCreate(&w->audioDecs[ch], ch, w->adpcmBuff[ch], PSS_ADPCM_BUF, w->audioBuff[ch], PSS_AUDIO_BUF,
                           PSS_IOP_AUDIO);
    }
    videoDecSetStream(&w->videoDec, sceMpegStrM2V, 0, videoCallback, &w->readBuf);
    if (isWithAudio) {
        for (int ch = 0; ch < 2; ch++) {
            if (w->audio_type[ch] == PSS_AU_PCM)
                videoDecSetStream(&w->videoDec, sceMpegStrPCM, ch, pcmCallback, &w->audioDecs[ch]);
            else if (w->audio_type[ch] == PSS_AU_ADPCM)
                videoDecSetStream(&w->videoDec, sceMpegStrADPCM, ch, adpcmCallback, &w->audioDecs[ch]);
        }
    }
    voBufCreate(&w->voBuf, w->voBufData, w->voBufTag, 2);
    w->defaultTh = start_thread(defMain, w->defStack, sizeof w->defStack, nullptr);
    w->videoDecTh = start_thread(videoDecMain, w->videoDecStack, sizeof w->videoDecStack, &w->videoDec);
    if (!strFileOpen(&w->infile, filename)) {
        ErrMessage("Can't open file\n");
        scePrintf("PssMain: movie file %s not found\n", filename);
        return -1;
    }
    w->videoDec.hid_vblank = AddIntcHandler(INTC_VBLANK_S, vblankHandler, 0);
    w->intc_status_changed = EnableIntc(INTC_VBLANK_S);
    w->videoDec.hid_endimage = AddDmacHandler(1, handler_endimage, 0);
    w->dmac_status_changed = EnableDmac(1);
    // The channel's end interrupt reaches the handlers through D_STAT's mask.
    mw.stat_mask_set = !(EeDmaStatRead() & DSTAT_MASK_VIF1);
    if (mw.stat_mask_set) EeDmaStatWrite(DSTAT_MASK_VIF1);
    mw.result.opened = 1;
    return 0;
}

void termAll() {
    PssCommonWork* w = pss_work;
    readBufDelete(&w->readBuf);
    voBufDelete(&w->voBuf);
    end_thread(w->videoDecTh);
    end_thread(w->defaultTh);
    w->videoDecTh = w->defaultTh = -1;
    if (w->videoDec.hid_endimage > 0) {
        DisableDmac(1);
        RemoveDmacHandler(1, w->videoDec.hid_endimage);
        if (!w->dmac_status_changed) EnableDmac(1);
        if (mw.stat_mask_set && (EeDmaStatRead() & DSTAT_MASK_VIF1)) EeDmaStatWrite(DSTAT_MASK_VIF1);
        mw.stat_mask_set = false;
        w->videoDec.hid_endimage = 0;
    }
    if (w->videoDec.hid_vblank > 0) {
        DisableIntc(INTC_VBLANK_S);
        RemoveIntcHandler(INTC_VBLANK_S, w->videoDec.hid_vblank);
        if (!w->intc_status_changed) EnableIntc(INTC_VBLANK_S);
        w->videoDec.hid_vblank = 0;
    }
    videoDecDelete(&w->videoDec);
    audioDecsDelete();
    audioDecQuit();
    strFileClose(&w->infile);
    EeDmaCtrlWrite(mw.saved_dma_ctrl);
}

void toggle_pause(int& paused) {
    PssCommonWork* w = pss_work;
    paused = !paused;
    mw.result.paused++;
    if (paused) {
        gEventPauseON();
        endDisplay();
        if (isWithAudio) audioDecsPause();
    } else {
        gEventPauseOFF();
        startDisplay(1);
        if (isWithAudio) audioDecsResume();
    }
    w->is_paused = static_cast<u8>(paused);
}

// The main thread's loop lasts until the decoding thread has ended, that is
// until every decoded picture has been shown: a movie may be read whole long
// before (one without sound, or a short one, fits in the rings), and its
// display, the pad and the stall go on past the file's end. The display
// starts once both frame slots hold a picture, or the decoding thread has
// reached the stream's end with fewer, and every audio channel has filled its
// IOP buffer once or the file is demultiplexed whole (no more sound comes).
void readMpeg(VideoDec* vd, ReadBuf* rb, StrFile* file) {
    PssCommonWork* w = pss_work;
    const PssResult& res = mw.result;
    int remaining = file->size, toRead = file->size;
    int paused = 0, started = 0, flushed = 0, aborted = 0;
    u32 prev_pad = 0;
    int prev_count = -1, prev_pictures = 0, prev_shown = 0;
    u32 stall_from = PssT0(), abort_from = 0;
    while (vd->state != VD_STATE_END) {
        if (w->vsync) {
            const u32 pad = serve_vsync();
            const u32 pressed = (prev_pad ^ pad) & pad & mw.ctrlmask;
            prev_pad = pad;
            if (pressed && pss_mpeg.pictures > 0 && pss_mpeg.frameCount >= 11) {
                if (pressed & (w->pad[0].pause | w->pad[1].pause)) {
                    toggle_pause(paused);
                } else if (!paused) {
                    videoDecAbort(vd);
                    mw.result.skipped = 1;
                }
            }
        }
        const bool reading = remaining >= 5 && vd->state == VD_STATE_NORMAL;
        u8* ptr = nullptr;
        if (reading && toRead > 0 && readBufBeginPut(rb, &ptr) > READ_CHUNK - 1) {
            const int n = strFileRead(file, ptr, readBufGetPutSize(rb, READ_CHUNK));
            if (n < 0) videoDecAbort(vd);
            else toRead -= readBufEndPut(rb, n);
        }
        switchThread();
        int consumed = 0;
        if (reading && vd->state == VD_STATE_NORMAL) {
            int held = readBufBeginGet(rb, &ptr);
            if (held > remaining) held = remaining;   // bytes past the file's end are not the movie's
            if (held > 0) {
                consumed = sceMpegDemuxPssRing(&pss_mpeg, ptr, held, rb->data, rb->size);
                if (consumed < 0) {
                    videoDecAbort(vd);
                    consumed = 0;
                } else {
                    readBufEndGet(rb, consumed);
                    remaining -= consumed;
                }
            }
        } else if (!flushed) {
            flushed = videoDecFlush(vd);
        }
        proceedAudio();
        const bool file_done = remaining < 5;
        if (!started && vd->state != VD_STATE_ABORT &&
            (voBufIsFull(&w->voBuf) || (vd->isDecoded && !voBufIsEmpty(&w->voBuf))) && (isAudioOK() || file_done)) {
            PssTextureClear();
            startDisplay(1);
            if (isWithAudio) audioDecsStart();
            started = 1;
        }
        // A stall: nothing read, demultiplexed, decoded or shown for a while.
        // Also before the start: a stream whose sound runs far ahead of its
        // pictures fills the sound rings before two pictures are decoded, and
        // nothing is demultiplexed any more.
        const bool moved = consumed != 0 || rb->count != prev_count || res.pictures != prev_pictures ||
                           res.frames_shown != prev_shown;
        prev_count = rb->count;
        prev_pictures = res.pictures;
        prev_shown = res.frames_shown;
        if (paused || moved) {
            stall_from = PssT0();
        } else if (vd->state != VD_STATE_ABORT && PssTimeout(stall_from, STALL_COUNTS)) {
            videoDecAbort(vd);
        }
        // An aborted movie ends once the decoding thread has given up; one
        // that does not give up soon leaves the graphics reset.
        if (vd->state == VD_STATE_ABORT && !aborted) {
            aborted = 1;
            abort_from = PssT0();
        } else if (aborted && PssTimeout(abort_from, ABORT_END_COUNTS)) {
            sceGsResetGraph(1, 0, 0, 0);
            break;
        }
    }
    endDisplay();
    PssTextureClear();
    if (isWithAudio) audioDecsReset();
}

void movie(const char* filename) {
    if (initAll(filename) == 0) readMpeg(&pss_work->videoDec, &pss_work->readBuf, &pss_work->infile);
    termAll();
}

}  // namespace

PssResult& pss_result() { return mw.result; }

void ErrMessage(const char*) {}

void switchThread() { RotateThreadReadyQueue(PSS_PRIORITY); }

u32 PssT0() { return EeTimerCount(0) & 0xFFFF; }
bool PssTimeout(u32 start, u32 limit) { return ((PssT0() - start) & 0xFFFF) > limit; }

int PssWorkSize() { return static_cast<int>(sizeof(PssCommonWork)); }

// An address that is not a multiple of 64 is refused: the player keeps no work
// and PssMain returns at once.
void PssSetWorkAddress(void* work) {
    if (reinterpret_cast<uintptr_t>(work) % 64) {
        scePrintf("PssSetWorkAddress: work address not aligned\n");
        pss_work = nullptr;
        return;
    }
    pss_work = static_cast<PssCommonWork*>(work);
    if (!pss_work) return;
    std::memset(pss_work, 0, sizeof *pss_work);
    pss_work->audio_type[0] = PSS_AU_PCM;
    pss_work->audio_type[1] = PSS_AU_NONE;
    pss_work->volume = 0x3FFF;
    pss_work->volumes[0] = pss_work->volumes[1] = 0x7FFF;
}

#define PSS_SET(stmt)        \
    do {                     \
        if (!pss_work) return; \
        stmt;                \
    } while (0)

void PssSetOMode(int mode) {
    PSS_SET(pss_work->omode = mode; pss_work->is_progressive = mode == SCE_GS_DTV480P);
}
void PssSetDoubleBufferMode(int on) { PSS_SET(pss_work->is_double = static_cast<u8>(on != 0)); }
void PssSetDispPageAddress(u_int address) { PSS_SET(pss_work->disp_page_address = address); }
void PssSetDispPsm(int psm) { PSS_SET(pss_work->disp_psm = psm; pss_work->is_16bit = psm == 2 || psm == 10); }
void PssSetTextureBaseAddress(u_int address) { PSS_SET(pss_work->texture_base_address = address); }
void PssSetOverlay(PssOverlayFunc func, void* packet) {
    PSS_SET(pss_work->overlay_func = func; pss_work->overlay_packet = packet);
}
void PssSetPauseOverlay(PssOverlayFunc func, void* packet) {
    PSS_SET(pss_work->pause_overlay_func = func; pss_work->pause_overlay_packet = packet);
}
void PssSetVSyncCallback(PssVSyncFunc func) { PSS_SET(pss_work->vsync_callback = func); }
// The name is copied (at most 63 characters; a longer one is refused and the
// movie then fails to open).
void PssSetFile(const char* path) {
    PSS_SET({
        const size_t n = path ? std::strlen(path) : 0;
        if (n >= sizeof pss_work->filename) pss_work->filename[0] = '\0';
        else std::memcpy(pss_work->filename, path ? path : "", n + 1);
    });
}
void PssSetIopBuff(u_int address) { PSS_SET(pss_work->iop_buff = address); }
void PssSetAudioType(int channel, int type) {
    PSS_SET(if (channel == 0 || channel == 1) pss_work->audio_type[channel] = static_cast<u8>(type));
}
void PssSetVolume(int volume) { PSS_SET(pss_work->volume = volume); }
void PssSetChVolume(int channel, int volume) {
    PSS_SET(if (channel == 0 || channel == 1) pss_work->volumes[channel] = volume);
}
void PssSetMonaural(int on) { PSS_SET(pss_work->is_monaural = on); }
void PssSetPadAssign(int port, u32 skip, u32 pause) {
    PSS_SET(if (port == 0 || port == 1) pss_work->pad[port] = (PssPadAssign{skip, pause}));
}

int PssInit() {
    isWithAudio = 1;
    if (!pss_work) return 0;
    sceGsSetDefDBuff(&pss_work->db, 1, static_cast<short>(zuGraphicDispBufferW()),
                     static_cast<short>(zuGraphicDispBufferH() / 2), 0, 0, 1);
    FlushCache(0);
    pss_work->volume = 0x3FFF;
    return 0;
}

int PssMain(int mode) {
    PssCommonWork* w = pss_work;
    mw.result = PssResult{};
    if (!w) return 0;
    std::memcpy(mw.result.file, w->filename, sizeof mw.result.file);
    for (int ch = 0; ch < 2; ch++) {
        mw.result.audio_type[ch] = w->audio_type[ch];
        mw.result.ch_volume[ch] = w->volumes[ch];
    }
    mw.result.monaural = w->is_monaural;
    mw.result.skip = w->pad[0].skip;
    mw.result.pause = w->pad[0].pause;
    mw.result.overlay = reinterpret_cast<void*>(w->overlay_func);
    mw.ctrlmask = mode == 0 ? CTRL_MASK_PAD : 0;
    // The player's threads share priority 41 with the main thread.
    const int priority = ChangeThreadPriority(0, PSS_PRIORITY);
    movie(w->filename);
    if (priority >= 0) ChangeThreadPriority(0, priority);
    return 0;
}

const PssResult* PssGetResult() { return &mw.result; }
