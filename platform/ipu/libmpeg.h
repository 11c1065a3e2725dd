// Host stand-in for the console's MPEG library and IPU: MPEG-1 and MPEG-2
// video decoding (over libavcodec), program-stream demultiplexing and the
// IPU's input channel. The decoder's working state lives outside the engine
// heap and is its own: the work area a caller hands to sceMpegCreate is kept
// only as the caller's record.
//
// Pictures come out in display order, converted to 32-bit RGBA (BT.601 studio
// range, alpha 0x80) as 16 x 16-pixel blocks of 1024 bytes: block columns from
// left to right and, within a column, blocks from top to bottom.
#pragma once
#include <cstdint>

#include <sys/types.h>

#include "platform/pkt/libpkt.h"   // u_long128

struct MpegDecoder;   // host decoder state

// Callback kinds of sceMpegAddCallback.
enum sceMpegCbType {
    sceMpegCbError = 0,
    sceMpegCbNodata = 1,
    sceMpegCbStopDMA = 2,
    sceMpegCbRestartDMA = 3,
    sceMpegCbTimeStamp = 4,
    sceMpegCbStr = 5,
    SCE_MPEG_CB_MAX = 6,
};

// Elementary stream kinds of the demultiplexer.
enum sceMpegStrType {
    sceMpegStrM2V = 0,
    sceMpegStrIPU = 1,
    sceMpegStrPCM = 2,
    sceMpegStrADPCM = 3,
    SCE_MPEG_STR_MAX = 4,
};

struct sceMpeg {
    int width, height;   // the stream's picture size: the first picture's, or set before it
    int frameCount;      // number of the last decoded picture (0 for the first)
    int pictures;        // pictures decoded since create or reset
    int64_t pts, dts;        // time stamps of the last picture, -1 none
    MpegDecoder* sys;
};

struct sceMpegCbData {
    int type;
};
// A time stamp request: the callback fills pts and dts (-1 when none).
struct sceMpegCbDataTimeStamp {
    int type;
    int64_t pts, dts;
};
// One packet of an elementary stream: `len` bytes at `data`, which may run
// past the end of the demultiplexer's ring and continue at its start.
struct sceMpegCbDataStr {
    int type;
    u_char* header;
    int len;
    int64_t pts, dts;
    u_char* data;
};

typedef int (*sceMpegCallback)(sceMpeg* mp, sceMpegCbData* cbdata, void* anyData);

int sceMpegInit();
// 0 on success, -1 when the decoder cannot be made.
int sceMpegCreate(sceMpeg* mp, u_char* work, int workSize);
int sceMpegDelete(sceMpeg* mp);
// Forgets all input and the decoder's pictures; counting starts again.
int sceMpegReset(sceMpeg* mp);
// Adds `size` bytes held in memory as the decoder's input; the end of the
// last buffer given is the end of the stream.
int sceMpegAddBs(sceMpeg* mp, const u_long128* bs, int size);
// Decodes the next picture into `rgb32` (room for `mbcount` macroblocks):
// 0, or -1 at the end of the stream, on a decoding error, for a picture
// larger than the room, or for one whose size is not the stream's (`width`
// and `height` once set: by the first picture, or by the caller from the
// stream's header before it). What the caller sized for that picture (its
// frame, texture and packets) then holds for every later one.
int sceMpegGetPicture(sceMpeg* mp, u_long128* rgb32, int mbcount);
// 1 when no further picture follows.
int sceMpegIsEnd(sceMpeg* mp);
int sceMpegAddCallback(sceMpeg* mp, sceMpegCbType type, sceMpegCallback func, void* anyData);
int sceMpegAddStrCallback(sceMpeg* mp, sceMpegStrType type, int ch, sceMpegCallback func, void* anyData);
// Demultiplexes whole packs of a program stream held in a ring (`size` bytes
// from `buff`, the ring being `ringsize` bytes from `ringbuff`): each packet
// of a registered stream goes to its callback; a callback returning 0 stops
// the pass and the packet is offered again next time. Returns the bytes
// consumed (whole packs only), or -1 for a malformed pack.
int sceMpegDemuxPssRing(sceMpeg* mp, u_char* buff, int size, u_char* ringbuff, int ringsize);
// Sets how many pictures of each type are decoded (kept; all are decoded).
void sceMpegSetDecodeMode(sceMpeg* mp, int ni, int np, int nb);
// 1 while the decoder holds no reference picture (nothing left to show).
int sceMpegIsRefBuffEmpty(sceMpeg* mp);

// ---- The IPU's input channel (DMA channel 4) ----------------------------------
// A decoder with no buffer added reads its input from the to-IPU channel's
// chain (sceDmaGetChan(4)): REF tags (id 3) send qwc quadwords from their
// address and go on, REFE (id 0) ends the chain, NEXT (id 2) continues at its
// address. Reading is lazy: the decoder takes a block when it needs input,
// updating MADR, TADR, QWC and the tag bits of CHCR as the channel would; when
// the channel is stopped or its chain has ended it calls its Nodata callback
// and tries again, until the callback answers 0 (the picture then fails). The IPU holds nothing back: its FIFO and bit pointer read
// empty.
constexpr uint32_t IPU_D_CHCR_STR = 0x100;
// The IPU library's record of the registers saved while the IPU is lent to
// the decoder: the to-IPU channel's (the host's IPU keeps no FIFO contents or
// bit position, and the from-IPU channel only what is written to it).
struct sceIpuDmaEnv {
    uint32_t d4madr, d4tadr, d4qwc, d4chcr;
};
constexpr uint32_t IPU_TAG_REFE = 0, IPU_TAG_NEXT = 2, IPU_TAG_REF = 3;
uint32_t IpuChcrRead(int channel);
void IpuChcrWrite(int channel, uint32_t value);

// YUV 4:2:0 planes -> 16 x 16 RGB32 blocks, column-major (for the decoder and
// the speed figures). Planes must cover the picture rounded up to 16.
void IpuYuvToRgb32Blocks(const uint8_t* y, int ystride, const uint8_t* u, const uint8_t* v, int cstride, int w, int h,
                         uint8_t* out);
// Live decoders (each made by sceMpegCreate and not yet deleted), and their
// release at the engine's quit (their owners' records are not touched).
int IpuLiveDecoders();
void IpuDeleteAllDecoders();
