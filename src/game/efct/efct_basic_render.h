// The effects' GS packets: DMA-buffer and scratchpad packets of A+D register
// blocks sent over VIF1 DIRECT, the render-state registers written into them,
// and the shared builders of soft discs and sparks.
#pragma once
#include <cstddef>

#include "platform/pkt/libpkt.h"
#include "zu/zu_vector.h"

// A packet under construction, as a rule a local of the drawing function.
struct EfctGifPacket {
    u8 first;                  // 1 until the first GIF block is opened (it carries the END tag)
    size_t buf_size;           // bytes of the buffer used
    sceVif1Packet packet;      // the VIF1 cursor
    u_long128* packet_buffer;  // the DMA buffer of a DMA-buffer packet; null once handed over
};

// GIF tag of every effect block: NLOOP filled in on close, EOP, PACKED, one
// register A+D.
constexpr u_long128 giftag_default = (static_cast<u_long128>(0xE) << 64) | 0x1000000000008000ul;

// ---- DMA-buffer packets: one GIF block between Init and Destroy ----------------
// A size of 131072 is taken as 32768. The packet never writes past its
// buffer: one that would is dropped at Destroy with a report.
EfctGifPacket* EfctGifPacketInit(EfctGifPacket* efctGifPacket, int size);
void EfctPacketOpenGifTag(EfctGifPacket* efctGifPacket);
void EfctPacketCloseGifTag(EfctGifPacket* efctGifPacket);
// Ends the chain and queues the buffer on VIF1, then a GIF flush and the
// channels' sync.
EfctGifPacket* EfctGifPacketDestroy(EfctGifPacket* efctGifPacket);
// The same packet; Destroy2 queues it without the GIF flush and the sync.
EfctGifPacket* EfctGifPacketInit2(EfctGifPacket* efctGifPacket, int size);
EfctGifPacket* EfctGifPacketDestroy2(EfctGifPacket* efctGifPacket);

// ---- Scratchpad packets: in the upper 8 KB of the scratchpad ---------------------
EfctGifPacket* EfctSpadPacketInit(EfctGifPacket* efctGifPacket, int size);
void EfctPacketOpenGifTag2(EfctGifPacket* efctGifPacket);
void EfctSPadPacketCloseGifTag(EfctGifPacket* efctGifPacket);
EfctGifPacket* EfctSPadPacketDestroy(EfctGifPacket* efctGifPacket);

// ---- Texture uploads, before the block is opened; each gives the TEX0 value ----
// What one upload may add to a packet: its tag, the image and CLUT transfers
// of the largest texture the GS holds, and the flush.
constexpr int EFCT_TEX_UPLOAD_QWC = 48;
u64 EfctTexTransferGetTag(EfctGifPacket* efctPacket, u32 texid);
void EfctTexTransferGetTags(EfctGifPacket* efctPacket, const u32* texid, u64* texTag, int nums);
void EfctTexTransfer();

// ---- Render state --------------------------------------------------------------
enum {
    EFCT_BLEND_NORM = 0,
    EFCT_BLEND_ADD = 1,
    EFCT_BLEND_SUB = 2,
    EFCT_BLEND_NEGA = 3,
    EFCT_BLEND_LIGHT = 4,
};
constexpr int EFCT_BLEND_NUMS = 5;
// ALPHA values by blend mode, as the packets write them.
extern const u64 efct_alpha_table[EFCT_BLEND_NUMS];

// Each appends to the open GIF block and returns the packet.
EfctGifPacket* EfctAlphaBlendPacketSet(EfctGifPacket* efctGifPacket, int blendMode);
// The ALPHA value of the model renderers: the table's but for mode 3,
// (Cs - Cd) x As; 0x44 outside 0-4.
u64 EfctGetAlphaBlendTag(int blendMode);
EfctGifPacket* EfctTestModePacketSet(EfctGifPacket* efctGifPacket);
// The control work's test settings for an effect's stored test mode: 1 the
// defaults with depth testing off, any other the defaults. No packet.
void EfctBasicTestModeSet(unsigned testMode);
// Depth writes masked for mode 0, on for any other.
EfctGifPacket* EfctZWritePacketSet(EfctGifPacket* efctGifPacket, int mode);
void EfctFrameBufferMaskPacketSet(EfctGifPacket* efctGifPacket, u32 mask);
// One-off packets: the frame-buffer write mask (a set bit keeps that bit
// unwritten; 0 writes all), and the effects' default depth write and tests.
void EfctFrameBufferMaskSet(u32 mask);
void EfctRestDrawEnv();

// ---- Discs and sparks ------------------------------------------------------------
struct COSSIN_TABLE {
    float cosf;
    float sinf;
};
// Fills the circle table for num points (at most 64), entry num closing the
// loop; nothing when it already holds num.
void update_cossin_table(int num);

// A camera-facing triangle fan of radius r around the world point, opaque in
// the middle (faded in from view depth 10 to 20) and transparent at the rim,
// appended to the open GIF block; at most 64 rim points, nothing for 0.
EfctGifPacket* EfctCirclePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, float r, u64 rgba,
                                   int pointNums);

// Whether the spark builders work a row's edges eight at a time where the
// CPU has AVX2 (on by default); the same words either way. Returns the
// setting.
bool EfctSparkSetWide(bool on);
// Fan and band sparks: whole blocks written into a scratchpad packet whose
// last block is closed, with the current world-to-view, view-to-screen and
// effect clip transforms. Arrays of sparkNums entries.
EfctGifPacket* EfctSparkPacketSetNew(EfctGifPacket* efctPacket, const zuFVec* normal, const zuFVec* pos,
                                     const float* upperSheeta, const float* lowerSheeta, const float* upperH,
                                     const float* upperFStartH, const float* lowerH, const float* lowerFStartH,
                                     const float* sSheeta, const zuFVec* st, const u32* rgba, u32 sparkNums,
                                     const u64* texTransTag, int texFlg);
EfctGifPacket* EfctSpark2PacketSetNew(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* right,
                                      const zuFVec* pos, const float* upperWide, const float* lowerWide,
                                      const float* upperH, const float* upperFStartH, const float* lowerH,
                                      const float* lowerFStartH, const float* sSheeta, const zuFVec* st,
                                      const u32* rgba, u32 sparkNums, const u64* texTransTag, int texFlg);
// The older band form: A+D writes into a scratchpad packet's own GIF tags
// (CLAMP_1, TEX1_1 and PABE first, then six strips per spark, TEX0 with the
// first), the frame from the normal alone (`right` is not read), projected
// through the full view-screen matrix.
EfctGifPacket* EfctSpark2PacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* right,
                                   const zuFVec* pos, const float* upperWide, const float* lowerWide,
                                   const float* upperH, const float* upperFStartH, const float* lowerH,
                                   const float* lowerFStartH, const float* sSheeta, const zuFVec* st, const u32* rgba,
                                   u32 sparkNums, const u64* texTransTag, int texFlg);
// As the band sparks, without fading towards the sides.
EfctGifPacket* EfctSpark2NoFadePacketSetNew(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* right,
                                            const zuFVec* pos, const float* upperWide, const float* lowerWide,
                                            const float* upperH, const float* upperFStartH, const float* lowerH,
                                            const float* lowerFStartH, const float* sSheeta, const zuFVec* st,
                                            const u32* rgba, u32 sparkNums, const u64* texTransTag, int texFlg);
