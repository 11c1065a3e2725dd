// The stream movie player's work block and the records of its video and
// audio paths, shared by its three modules (main loop, video, audio).
#pragma once
#include "platform/gs/gs_lib.h"
#include "platform/ipu/libmpeg.h"
#include "platform/cdvd/libcdvd.h"
#include "src/pss/pss.h"
#include "src/pss/pss_readbuf.h"
#include "src/pss/pss_strfile.h"

constexpr int PSS_MAX_WIDTH = 640, PSS_MAX_HEIGHT = 448;
constexpr int PSS_FRAME_SIZE = PSS_MAX_WIDTH * PSS_MAX_HEIGHT * 4;   // 1,146,880
constexpr int PSS_MAX_MBS = 0x460;                                  // 1120 macroblocks
constexpr int PSS_MPEG_WORK = 1300480;
constexpr int PSS_VI_BLOCKS = 256;
constexpr int PSS_VI_BLOCK = 2048;
constexpr int PSS_N_TS = 512;
constexpr int PSS_ADPCM_BUF = 16384;
constexpr int PSS_AUDIO_BUF = 49152;
constexpr int PSS_IOP_AUDIO = 0x6000;
constexpr int PSS_IOP_ZERO = 0x1000;
constexpr int PSS_IOP_CD = 0x20000;
constexpr int PSS_AUDIO_HEADER = 40;
constexpr int PSS_PRIORITY = 41;
// Audio types of a channel (the game names them PSS_AUDIO_TYPE_...).
enum { PSS_AU_NONE = 0, PSS_AU_PCM = 1, PSS_AU_ADPCM = 2 };
// Packet areas of a frame slot: the upload-and-draw packet and the draw-only
// packet (host sizes: one reference upload per macroblock).
constexpr int PSS_PK0_QWC = 12288, PSS_PK1_QWC = 128;

struct TimeStamp {
    s64 pts, dts;
    int pos, len;
};

struct ViBuf {
    u_long128* data;
    u_long128* tag;
    int n;
    int dmaStart, dmaN, readBytes, buffSize;
    sceIpuDmaEnv env;   // the registers while the IPU is lent to the decoder
    int sema;
    int isActive;
    s64 totalBytes;
    TimeStamp* ts;
    int n_ts, count_ts, wt_ts;
};

struct VideoDec {
    ViBuf vibuf;
    u32 state;
    int isDecoded;   // the decoding thread reached the stream's end: no more pictures come
    int sema;
    int hid_endimage, hid_vblank;
};
enum { VD_STATE_NORMAL = 0, VD_STATE_ABORT = 1, VD_STATE_FLUSH = 2, VD_STATE_END = 3 };

struct alignas(64) VoData {
    u8 v[PSS_FRAME_SIZE];
};
struct alignas(64) VoTag {
    int status;   // 0 free, 2 decoded and waiting
    u_long128 pk0[PSS_PK0_QWC];
    u_long128 pk1[PSS_PK1_QWC];
};
enum { VO_STATUS_FREE = 0, VO_STATUS_READY = 2 };

struct VoBuf {
    VoData* data;
    VoTag* tag;
    int write, count, size;
};

struct AdpcmDecWork {
    int dH, dL;
};
struct SpuStreamHeader {
    char id[4];
    int size, type, rate, ch, interSize, loopStart, loopEnd;
};
struct SpuStreamBody {
    char id[4];
    int size;
};

struct AudioDec {
    int ch;
    int state;   // 0 header, 1 preloading, 2 playing, 3 paused
    SpuStreamHeader sshd;
    SpuStreamBody ssbd;
    int hdrCount;
    AdpcmDecWork adpcmWork[2];
    u8* adpcmData;
    int adpcmPut, adpcmCount, adpcmSize, adpcmTotalBytes;
    int decCount;
    u8* data;
    int put, count, size, totalBytes;
    int iopBuff, iopBuffSize, iopLastPos, iopPausePos;
    int totalBytesSent;
    int iopOwned;
};
static_assert(sizeof(SpuStreamHeader) + sizeof(SpuStreamBody) == PSS_AUDIO_HEADER);
enum { AU_STATE_HEADER = 0, AU_STATE_PRESET = 1, AU_STATE_PLAY = 2, AU_STATE_PAUSE = 3 };

struct PssPadAssign {
    u32 skip, pause;
};

struct alignas(64) PssCommonWork {
    VoData voBufData[2];
    VoTag voBufTag[2];
    u_long128 viBufTag[PSS_VI_BLOCKS + 1];
    alignas(64) u8 mpegWork[PSS_MPEG_WORK];
    char defStack[2048];
    ReadBuf readBuf;
    u8 adpcmBuff[2][PSS_ADPCM_BUF];
    u8 audioBuff[2][PSS_AUDIO_BUF];
    u_long128 viBufData[PSS_VI_BLOCKS * PSS_VI_BLOCK / 16];
    alignas(64) char videoDecStack[16384];
    TimeStamp timeStamp[PSS_N_TS];
    alignas(64) char zero_buf[4096];
    int iopZero;
    int iopZeroOwned;
    int videoDecTh, defaultTh;
    StrFile infile;
    VideoDec videoDec;
    AudioDec audioDecs[2];
    VoBuf voBuf;
    int frd;
    sceGsDBuff db;
    int dmac_status_changed, intc_status_changed;
    int omode;
    u32 disp_page_address;
    int disp_psm;
    u32 texture_base_address;
    int frame;
    PssOverlayFunc overlay_func;
    void* overlay_packet;
    PssOverlayFunc pause_overlay_func;
    void* pause_overlay_packet;
    u_long128 pause_overlay_buf[32];
    PssVSyncFunc vsync_callback;
    char filename[64];   // a bounded copy of the caller's name
    u_int iop_buff;
    u8 is_double, is_16bit, is_progressive;
    u8 audio_type[2];
    u8 is_paused;
    int is_monaural;
    int volume;
    int volumes[2];
    volatile int vsync;
    PssPadAssign pad[2];
};

// Shared by the modules: the work set by PssSetWorkAddress, the MPEG decoder
// and the audio switch.
extern PssCommonWork* pss_work;
extern sceMpeg pss_mpeg;
extern int isWithAudio;
PssResult& pss_result();

void ErrMessage(const char* text);
void switchThread();
int CopyToArea(u8* pd0, int d0, u8* pd1, int d1, const u8* ps0, int s0, const u8* ps1, int s1);
// Timer 0's count (horizontal blanks, 16 bits) and whether `limit` counts
// have passed since `start`.
u32 PssT0();
bool PssTimeout(u32 start, u32 limit);

// Video (pss_video.cpp).
int videoDecCreate(VideoDec* vd, u8* mpegWork, int mpegWorkSize, u_long128* data, u_long128* tag, int tagSize,
                   TimeStamp* pts, int n_pts);
int videoDecSetStream(VideoDec* vd, int strType, int ch, sceMpegCallback cb, void* data);
int videoDecBeginPut(VideoDec* vd, u8** ptr0, int* len0, u8** ptr1, int* len1);
int videoDecEndPut(VideoDec* vd, int size);
int videoDecPutTs(VideoDec* vd, s64 pts_val, s64 dts_val, u8* start, int len);
int videoDecFlush(VideoDec* vd);
void videoDecAbort(VideoDec* vd);
void videoDecReset(VideoDec* vd);
u32 videoDecGetState(VideoDec* vd);
u32 videoDecSetState(VideoDec* vd, u32 state);
int videoDecInputCount(VideoDec* vd);
int videoDecInputSpaceCount(VideoDec* vd);
int videoDecIsFlushed(VideoDec* vd);
void videoDecSetDecodeMode(VideoDec* vd, int ni, int np, int nb);
int videoDecDelete(VideoDec* vd);
void videoDecMain(void* vd);
int videoCallback(sceMpeg* mp, sceMpegCbData* str, void* data);
int viBufCreate(ViBuf* f, u_long128* data, u_long128* tag, int size, TimeStamp* ts, int n_ts);
int viBufReset(ViBuf* f);
void viBufBeginPut(ViBuf* f, u8** ptr0, int* len0, u8** ptr1, int* len1);
void viBufEndPut(ViBuf* f, int size);
int viBufAddDMA(ViBuf* f);
int viBufStopDMA(ViBuf* f);
int viBufRestartDMA(ViBuf* f);
void viBufFlush(ViBuf* f);
int viBufCount(ViBuf* f);
int viBufIsActive(ViBuf* f);
int viBufPutTs(ViBuf* f, const TimeStamp* ts);
void viBufModifyPts(ViBuf* f, const TimeStamp* new_ts);
int viBufGetTs(ViBuf* f, TimeStamp* ts);
int viBufDelete(ViBuf* f);
void voBufCreate(VoBuf* f, VoData* data, VoTag* tag, int size);
void voBufReset(VoBuf* f);
int voBufIsFull(VoBuf* f);
int voBufIsEmpty(VoBuf* f);
VoData* voBufGetData(VoBuf* f);
void voBufIncCount(VoBuf* f);
VoTag* voBufGetTag(VoBuf* f);
void voBufDecCount(VoBuf* f);
void voBufDelete(VoBuf* f);
void startDisplay(int waitEven);
void endDisplay();
int vblankHandler(int val);
int handler_endimage(int val);
int retimer_numFieldsInFrame();
void retimer_advance();
void retimer_reset();
void PssDisplayClear();
void setImageTag(VoTag* tag, const VoData* image, int index, int w, int h);
void setPauseTag(int w, int h);
void clearGsMem();
// The texture area the frames are uploaded into (640 x 448) made black.
void PssTextureClear();

// Audio (pss_audio.cpp).
int audioDecInit();
void audioDecQuit();
int audioDecCreate(AudioDec* ad, int ch, u8* adpcmBuff, int adpcmBuffSize, u8* buff, int buffSize, int iopBuffSize);
void audioDecDelete(AudioDec* ad);
void audioDecStart(AudioDec* ad);
void audioDecResume(AudioDec* ad);
void audioDecPause(AudioDec* ad);
void audioDecReset(AudioDec* ad);
int audioDecIsPreset(AudioDec* ad);
int audioDecSendToIOP(AudioDec* ad);
void audioDecBeginPut(AudioDec* ad, u8** ptr0, int* len0, u8** ptr1, int* len1);
void audioDecEndPut(AudioDec* ad, int size);
void adpcmDecBeginPut(AudioDec* ad, u8** ptr0, int* len0, u8** ptr1, int* len1);
void adpcmDecEndPut(AudioDec* ad, int size);
void audioDecsDelete();
void audioDecsStart();
void audioDecsResume();
void audioDecsPause();
void audioDecsReset();
void audioDecsSendToIOP();
int audioDecsIsPreset();
void adpcmsDecode();
void adpcmDecode(AudioDec* ad);
int adpcmDecDecode(AdpcmDecWork* pWork, const u8* s, s16* d, int p_len);
// One 64-byte unit: 56 left samples with work[0], 56 right ones with work[1].
void adpcmDecDecodeUnit(AdpcmDecWork* work, const u8* unit, s16* left, s16* right);
int block_is_dummy(const u8* p);
void clearSpuBuffer();
void changeInputVolume(int val0, int val1);
int pcmCallback(sceMpeg* mp, sceMpegCbData* str, void* data);
int adpcmCallback(sceMpeg* mp, sceMpegCbData* str, void* data);
int sendToIOP(int dst, u8* src, int size);
// The decoding table: entry (shift, nibble).
int PssAdpcmTable(int shift, int nibble);
