// Upload packets, the load-request ring, temporaries and frame-buffer textures.
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_draw.h"

#include "tests/src/sys/tex/tex_fixture_local.h"

namespace {

using Upload = TexTest;

// Copies the half-open range as 32-bit words, four to a quadword, so a packet can be checked by
// word index.
std::vector<uint32_t> Words(const void* from, const void* to) {
    size_t n = (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)) / 4;
    std::vector<uint32_t> w(n);
    std::memcpy(w.data(), from, n * 4);
    return w;
}

TEST_F(Upload, LargeImagesGoInChunksWithEndOfPacketOnTheLast) {
    // The header stays unregistered because the packet call takes the image address itself. 70,000
    // quadwords come to 136.7 pages, hence 137.
    TexHeader* hp = Raw(1, 70000, 0, 137, false);
    auto* buf = static_cast<u_long128*>(EeMemalign(64, 4096));
    sceGifPacket pk;
    sceGifPkInit(&pk, buf);
    sceGifPkCnt(&pk, 0, 0, 0);
    sceGifPkAddGsAD(&pk, 0x7f, 0);   // one quadword under the open tag
    TexPkRefLoadImage(&pk, 0x1234ul << 32, 64 | (32ul << 32), TexFixtureImage(hp), 70000, 2);
    std::vector<uint32_t> w = Words(buf, pk.pCurrent);
    EXPECT_EQ(w[0] & 0xffff, 1u) << "the open tag was closed over what followed it";
    EXPECT_EQ(pk.pDmaTag, nullptr);
    // From here the packet holds six quadwords of set-up (a DMA tag, a GIF tag and four A+D
    // registers), then three for each chunk.
    const uint32_t* p = w.data() + 8;   // tag + A+D quadword
    EXPECT_EQ(p[0], 0x10000005u);
    EXPECT_EQ(p[3], 0x51000005u);
    // The upper words of a DMA tag carry VIF codes, here DIRECTHL for the five quadwords that
    // follow, so the same packet also works on the VIF1 path.
    EXPECT_EQ(p[4], 4u);
    EXPECT_EQ(p[5], 0x10000000u);
    // The first A+D pair is BITBLTBUF (0x50); 0x1234 is the upper half of the value passed in.
    EXPECT_EQ(p[8 + 1], 0x1234u);
    EXPECT_EQ(p[8 + 2], 0x50u);
    ASSERT_EQ(w.size(), 8 + (6 + 3 * 3) * 4u);
    // A GIF tag counts at most 32,767 loops in its 15 bits, so the image is split: 32,760 + 32,760
    // + 4,480 = 70,000.
    const u_int sizes[3] = {32760, 32760, 4480};
    uint32_t addr = EeAddr(TexFixtureImage(hp));
    for (int c = 0; c < 3; c++) {
        // A chunk is a cnt tag carrying one quadword, that GIF tag in IMAGE mode, and a ref tag
        // pointing at the texels.
        const uint32_t* q = p + 24 + c * 12;
        EXPECT_EQ(q[0], 0x10000001u);
        EXPECT_EQ(q[3], 0x51000001u);
        // Bit 15 is EOP. Set on an earlier chunk it would end the GIF packet in the middle of the
        // image.
        EXPECT_EQ(q[4], sizes[c] | (c == 2 ? 0x8000u : 0));
        EXPECT_EQ(q[5], 0x08000000u);
        EXPECT_EQ(q[8], 0x30000000u + sizes[c]);
        EXPECT_EQ(q[9], addr);
        EXPECT_EQ(q[11], 0x51000000u + sizes[c]);
        // Sizes are in quadwords and addresses in bytes, so the second chunk starts 524,160 bytes
        // into the image.
        addr += sizes[c] * 16;
    }
    EeMemFree(buf);
}

TEST_F(Upload, ResidentTextureAppendsOneQuadwordAndNoFlush) {
    Make({1, 64, 32, TEX_PSMCT32});
    auto* buf = static_cast<u_long128*>(EeMemalign(64, 4096));
    sceVif1Packet pk;
    sceVif1PkInit(&pk, buf);
    // The NOP leaves the packet one word into a quadword. DMA tags must be quadword aligned, so
    // the first tag is expected at word 4, after the padding.
    sceVif1PkAddCode(&pk, VIF_CODE_NOP);   // a partial quadword to pad
    u_long first = TexMakeLoadPacketVif1(&pk, 1);
    std::vector<uint32_t> w = Words(buf, pk.pCurrent);
    ASSERT_GE(w.size(), 8u);
    EXPECT_EQ(w[4], 0x10000000u);
    EXPECT_EQ(w[7], VIF_CODE_FLUSHA) << "an upload waits for earlier drawing";
    EXPECT_EQ(w[w.size() - 4], 0x30000002u) << "then the TEXFLUSH by reference";
    EXPECT_EQ(w.back(), 0x50000002u);
    EXPECT_EQ(TexReg_TEX0(), first);

    // Now that the texture is resident, the same request gives the same TEX0 and appends just an
    // empty cnt tag, with neither texels nor a flush.
    u_int* mark = pk.pCurrent;
    EXPECT_EQ(TexMakeLoadPacketVif1(&pk, 1), first);
    std::vector<uint32_t> again = Words(mark, pk.pCurrent);
    EXPECT_EQ(again, (std::vector<uint32_t>{0x10000000u, 0, 0, 0}));

    // Zero and an unregistered number leave the packet untouched, yet both still replace the
    // remembered TEX0 with the default.
    mark = pk.pCurrent;
    EXPECT_EQ(TexMakeLoadPacketVif1(&pk, 77), TEX_DEFAULT_TEX0) << "unregistered";
    EXPECT_EQ(TexMakeLoadPacketVif1(&pk, 0), TEX_DEFAULT_TEX0);
    EXPECT_EQ(pk.pCurrent, mark) << "nothing appended";
    EXPECT_EQ(TexReg_TEX0(), TEX_DEFAULT_TEX0);
    EeMemFree(buf);
}

// Texels and CLUT land where TEX0 says, and the primitive drawn with the
// returned value samples it.
TEST_F(Upload, TexelsLandAtTheirPagesAndThePrimitiveSamplesThem) {
    GsDrawSetEnabled(true);   // reads drawn pixels
    struct Case {
        TexFixtureDesc desc;
        bool gif;
    };
    // One case for each kind of palette, 256 colours, 16 colours and none, with the GIF path
    // covered by the second.
    const Case cases[] = {
        {{1, 128, 64, TEX_PSMT8, 3}, false},
        {{2, 64, 64, TEX_PSMT4, 4}, true},
        {{3, 64, 32, TEX_PSMCT32, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc.no);
        TexHeader* hp = Make(c.desc);
        u_long tex0 = 0;
        std::vector<GsPrim> prims;
        auto draw = [&](auto* pk, u_long t) {
            (void)pk;
            return t;
        };
        (void)draw;
        if (c.gif) {
            auto* buf = static_cast<u_long128*>(EeMemalign(64, 4096));
            sceGifPacket pk;
            sceGifPkInit(&pk, buf);
            tex0 = TexMakeLoadPacketGif(&pk, c.desc.no);
            sceGifPkCnt(&pk, 0, 0, 0);
            // EOP with one register per loop, descriptor 0xe (A+D). The loop count is left at zero
            // here and filled in when the tag is closed.
            sceGifPkOpenGifTag(&pk, PkGifTag(0x8000ul | (1ul << 60), 0xe));
            sceGifPkAddGsAD(&pk, GS_TEX0_1, tex0);
            // 0x116 is a sprite (6) with texturing (0x10) and UV coordinates (0x100). Two XYZ2
            // writes complete it, which is why exactly one primitive is expected.
            sceGifPkAddGsAD(&pk, GS_PRIM, 0x116);
            sceGifPkAddGsAD(&pk, GS_XYZ2, 0);
            sceGifPkAddGsAD(&pk, GS_XYZ2, 0x1000);
            sceGifPkCloseGifTag(&pk);
            sceGifPkEnd(&pk, 0, 0, 0);
            sceGifPkTerminate(&pk);
            // Clearing the record just before sending keeps earlier primitives out of the count.
            GsRecordClear();
            zuGifSend(buf);
            zuGifWait();
            const GsFrame& f = GsRecordCurrent();
            // The primitives are copied out, so the checks below serve both paths alike.
            prims.assign(f.prims.begin(), f.prims.end());
            EeMemFree(buf);
        } else {
            GsRecordClear();
            prims = SendVif1([&](sceVif1Packet* pk) {
                // The upload goes into the same packet ahead of the drawing, so the texels are in
                // place when the sprite is reached.
                tex0 = TexMakeLoadPacketVif1(pk, c.desc.no);
                sceVif1PkCnt(pk, 0);
                sceVif1PkOpenDirectCode(pk, 0);
                sceVif1PkOpenGifTag(pk, PkGifTag(0x8000ul | (1ul << 60), 0xe));
                sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
                sceVif1PkAddGsAD(pk, GS_PRIM, 0x116);
                sceVif1PkAddGsAD(pk, GS_XYZ2, 0);
                sceVif1PkAddGsAD(pk, GS_XYZ2, 0x1000);
                sceVif1PkCloseGifTag(pk);
                sceVif1PkCloseDirectCode(pk);
            });
        }
        ASSERT_EQ(prims.size(), 1u);
        EXPECT_EQ(GsPrimReg(GsRecordCurrent(), prims[0], GS_TEX0_1), tex0);
        int tbp = TBP0(tex0);
        // Pages are 32 blocks each, so page 372 has base pointer 11,904.
        EXPECT_EQ(tbp, 372 * 32) << "first page of the page area";
        EXPECT_EQ(static_cast<int>((tex0 >> 20) & 0x3f), c.desc.psm);
        // The far corner catches a wrong buffer width or a cut-off transfer, the inner points a
        // wrong swizzle.
        for (int y : {0, 7, c.desc.h - 1})
            for (int x : {0, 13, c.desc.w - 1})
                EXPECT_EQ(GsMemReadPixel(c.desc.psm, tbp, hp->tbw, x, y), TexFixtureTexel(c.desc, x, y))
                    << x << "," << y;
        if (hp->cqwc) {
            EXPECT_NE(CBP(tex0), 0);
            EXPECT_EQ((tex0 >> 61) & 7, 1u) << "CLD 1";
            const uint32_t* clut = TexFixtureClut(hp);
            // CSM1 16 x 16 tables exchange entries 8-15 and 16-23 of every 32.
            int n = c.desc.psm == TEX_PSMT8 ? 256 : 16;
            // For example, entry 10 of a 256-colour table comes from stored position 18 and entry
            // 20 from position 12, while a 16-colour table is stored straight.
            for (int k = 0; k < n; k += 5) {
                int stored = n == 256 ? ((k & 0x18) == 8 ? k + 8 : (k & 0x18) == 16 ? k - 8 : k) : k;
                EXPECT_EQ(GsClutEntry32(k), clut[stored]) << k;
            }
        }
        // Both caches are emptied so that the next case is also placed at page 372.
        TexTBufReset();
        TexCBufReset();
    }
}

TEST_F(Upload, TransferFormatMayDifferFromTheTextureFormat) {
    // An 8-bit texture sent as 32-bit pixels: the GS stores the words in the
    // 32-bit arrangement and the texture reads them back as indices.
    TexHeader* hp = Make({1, 128, 64, TEX_PSMT8, 9});
    // The sizes must agree in bytes: 128 x 64 at one byte equals 64 x 32 at four, 8,192 either
    // way. A dbw of 1 means 64 pixels a row.
    hp->dpsm = TEX_PSMCT32;
    hp->dw = 64;
    hp->dh = 32;
    hp->dbw = 1;
    SendVif1([&](sceVif1Packet* pk) { TexMakeLoadPacketVif1(pk, 1); });
    const auto* img = reinterpret_cast<const uint32_t*>(TexFixtureImage(hp));
    for (int y : {0, 31})
        for (int x : {0, 63}) EXPECT_EQ(GsMemReadPixel(TEX_PSMCT32, 372 * 32, 1, x, y), img[y * 64 + x]);
}

// A number nobody registered draws from the default window, whichever path
// asks for it: the first request of each number is named on the console
// output, later ones and registered numbers are not.
TEST_F(Upload, AnUnregisteredNumberIsReportedMissingOnce) {
    Make({1, 64, 32, TEX_PSMCT32});
    auto* buf = static_cast<u_long128*>(EeMemalign(64, 4096));
    auto* gbuf = static_cast<u_long128*>(EeMemalign(64, 4096));
    sceVif1Packet pk;
    sceVif1PkInit(&pk, buf);
    sceGifPacket gpk;
    sceGifPkInit(&gpk, gbuf);
    // The whole log is compared below, so anything printed during set-up has to go first.
    EePrintfClear();
    TexMakeLoadPacketVif1(&pk, 1);
    RTexReserve(1);
    // This number goes through the VIF1, GIF and ring paths but may give one line only, so the
    // paths must share their memory of what was reported.
    TexMakeLoadPacketVif1(&pk, 0x4067);
    TexMakeLoadPacketVif1(&pk, 0x4067);
    TexMakeLoadPacketGif(&gpk, 0x4067);
    RTexReserve(0x4067);
    // The next two numbers are asked for first by the GIF path and first by the ring, showing that
    // each of these can make the report itself.
    TexMakeLoadPacketGif(&gpk, 0x4068);
    RTexReserve(0x4069);
    TexMakeLoadPacketVif1(&pk, 0x4069);
    EXPECT_EQ(EePrintfLog(), (std::vector<std::string>{"missing texture 0x4067\n", "missing texture 0x4068\n",
                                                       "missing texture 0x4069\n"}));
    EeMemFree(gbuf);
    EeMemFree(buf);
}

using Ring = TexTest;

TEST_F(Ring, ReservesOncePerPassAndUploadsOnLoad) {
    TexHeader* a = Make({1, 128, 64, TEX_PSMT8, 11});
    // 512 quadwords are exactly one page, 2,048 words, which is how far the next texture address
    // must move.
    Raw(2, 512, 0, 1);          // no CLUT
    Make({3, 64, 64, TEX_PSMT4, 12});
    u_long t2 = RTexReserve(2);
    EXPECT_EQ(TBP0(t2), RTEX_TBA0 / 64);
    EXPECT_EQ(CBP(t2), RTEX_CBA0 / 64) << "CLUT part at the current cba";
    EXPECT_EQ((t2 >> 61) & 7, 1u);
    u_long t1 = RTexReserve(1);
    // The request packet's size tells whether a reservation queued an upload: a repeated request
    // must return the same TEX0 and leave the size alone.
    int size = sceGifPkSize(RTexPacket());
    EXPECT_EQ(RTexReserve(1), t1);
    EXPECT_EQ(sceGifPkSize(RTexPacket()), size) << "the second reservation uploads nothing";
    EXPECT_EQ(TBP0(t1), (RTEX_TBA0 + 2048) / 64);
    EXPECT_EQ(CBP(t1), RTEX_CBA0 / 64) << "the CLUT-less texture advanced nothing";
    u_long t3 = RTexReserve(3);
    // Texture 1 brought 256 colours of one word each, so the next CLUT sits 256 words higher.
    EXPECT_EQ(CBP(t3), (RTEX_CBA0 + 256) / 64);
    EXPECT_EQ(RTexReserve(99), TEX_DEFAULT_TEX0);
    EXPECT_EQ(RTexReserve(0), TEX_DEFAULT_TEX0);
    // Reserving only queues transfers; the texels can be read from GS memory after this call,
    // which also empties the record.
    RTexLoad();
    EXPECT_EQ(GsMemReadPixel(TEX_PSMT8, TBP0(t1), 2, 5, 6), TexFixtureTexel({1, 128, 64, TEX_PSMT8, 11}, 5, 6));
    EXPECT_EQ(GsMemReadPixel(TEX_PSMCT32, RTEX_CBA0 / 64, 1, 0, 0), TexFixtureClut(a)[0]);
    EXPECT_EQ(sceGifPkSize(RTexPacket()), 0) << "the record was reset";
    EXPECT_EQ(TBP0(RTexReserve(1)), RTEX_TBA0 / 64) << "the next pass starts again at the bottom";
}

TEST_F(Ring, StopsBeforeTheAreasOrTheRequestBufferOverflow) {
    // Pages: 100 + 50 > 140.
    Raw(1, 100 * 512, 0, 100);
    Raw(2, 50 * 512, 0, 50);
    EXPECT_NE(RTexReserve(1), TEX_DEFAULT_TEX0);
    EXPECT_EQ(RTexReserve(2), TEX_DEFAULT_TEX0);
    // Without the reset the 100 pages already reserved would count against the next check.
    RTexReset();
    // Request buffer: each one-page image costs 9 quadwords of 1,024.
    int refused = 0;
    // 139 images need 139 pages, which still fit in 140, but 139 x 9 = 1,251 quadwords do not fit
    // in 1,024. A refusal here therefore comes from the request buffer.
    for (u_int no = 10; no < 10 + 139; no++) {
        Raw(no, 16, 0, 1);
        if (RTexReserve(no) == TEX_DEFAULT_TEX0) refused++;
    }
    EXPECT_GT(refused, 0);
    EXPECT_LE(sceGifPkSize(RTexPacket()), RTEX_PACKET_SIZE / 16);
    RTexLoadByTask();
    PrimsNow();
    // CLUTs: 80 slots.
    for (u_int no = 300; no < 381; no++) {
        Raw(no, 0, 4, 1);
        u_long t = RTexReserve(no);
        if (no < 380) EXPECT_NE(t, TEX_DEFAULT_TEX0) << no;
        else EXPECT_EQ(t, TEX_DEFAULT_TEX0);
    }
}

TEST_F(Ring, RecordsAreSelectedPerPassAndExtrasNeedNoUpload) {
    Raw(5, 0, 0, 10);
    // An extra names a word address where the texture already lies, so a reservation returns
    // 0x46000 / 64 = 4,480 and queues nothing.
    RTexAddExtra(5, 0x46000);
    RTexAddExtra(6, 0x1000);   // unregistered: nothing
    EXPECT_EQ(TBP0(RTexReserve(5)), 0x46000 / 64);
    EXPECT_EQ(sceGifPkSize(RTexPacket()), 0);
    // The extra belongs to record 0 alone; in record 1 the same number gets an ordinary place in
    // the ring.
    RTexSelectNext();
    EXPECT_EQ(RTexCurrent(), 1);
    EXPECT_NE(TBP0(RTexReserve(5)), 0x46000 / 64) << "another record, another reservation";
    RTexSelect(7);
    EXPECT_EQ(RTexCurrent(), 1) << "outside the ring: ignored";
    RTexSelect(3);
    // Stepping on from record 3 stays there and does not wrap to 0.
    RTexSelectNext();
    EXPECT_EQ(RTexCurrent(), 3);
}

using Tmp = TexTest;

TEST_F(Tmp, HeadersRoundToPagesOfTheirFormat) {
    struct Case {
        int w, h, psm, pages, tbw, tw, th;
    };
    // Sizes round up to whole pages: 640 x 224 in 16 bits needs 10 by 3.5 pages of 64 x 64, so 10
    // x 4 = 40. tw and th are exponents: 100 x 20 gives 7 and 5, for 128 x 32.
    const Case cases[] = {
        {640, 448, TEX_PSMCT32, 140, 10, 10, 9},
        {640, 224, TEX_PSMCT16, 40, 10, 10, 8},
        {100, 20, TEX_PSMZ24, 2, 2, 7, 5},
        {64, 64, TEX_PSMZ16S, 1, 1, 6, 6},
        {64, 64, TEX_PSMT8, 0, 1, 6, 6},   // no page geometry
    };
    for (const Case& c : cases) {
        u_int no = TexTmpAlloc(c.w, c.h, 1, c.psm);
        ASSERT_NE(no, 0u);
        const TexHeader* hp = TexAddress(no);
        EXPECT_EQ(hp->n_pages, c.pages) << c.w << "x" << c.h;
        EXPECT_EQ(hp->tbw, c.tbw);
        EXPECT_EQ(hp->tw, c.tw);
        EXPECT_EQ(hp->th, c.th);
        EXPECT_EQ(hp->tqwc | hp->cqwc, 0u);
        // A lock answers 0 on success; with no pages to take it must fail.
        EXPECT_EQ(TexTmpLock(no), c.pages ? 0 : 1);
        TexTmpFree(no);
    }
}

TEST_F(Tmp, SixteenAtMostAndLockedPagesComeBackOnUnlock) {
    std::vector<u_int> nos;
    // Each of these is 64 x 32 at 32 bits, exactly one page, so page addresses below move by 2,048
    // words.
    for (int i = 0; i < TEX_TMP_MAX; i++) nos.push_back(TexTmpAlloc(64, 32, 1, 0));
    EXPECT_EQ(TexTmpAlloc(64, 32, 1, 0), 0u);
    EXPECT_EQ(nos[0], TEX_TMP_NO0);
    EXPECT_EQ(TexTmpLock(nos[3]), 0);
    EXPECT_EQ(TexTBufBaseAddress(nos[3]), 372u * 2048);
    // A second argument of 1 takes pages from the high end: page 511 is the last of GS memory, 372
    // the first of the area.
    EXPECT_EQ(TexTmpLock2(nos[4], 1), 0);
    EXPECT_EQ(TexTBufBaseAddress(nos[4]), 511u * 2048);
    TexTmpUnlock(nos[3]);
    EXPECT_EQ(TexTBufBaseAddress(nos[3]), 0u);
    TexTmpFree(nos[4]);
    // One run left means that the pages of both textures were joined to the free space again.
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(TexAddress(nos[4]), nullptr);
    // A freed number is handed out again.
    EXPECT_EQ(TexTmpAlloc(64, 32, 1, 0), nos[4]);
    // Numbers outside the sixteen are refused by the direct setters.
    TexTmpSetFreeFlag(0x2000000);
    TexTmpSetFunc(5, nullptr);
    EXPECT_EQ(TexTmpIsFirstFrame(TEX_TMP_NO0 + 16), 0);
}

struct Calls {
    std::vector<u_int> nos;
};
// The data pointer must be a Calls that outlives the texture's callbacks; the order of nos is the
// order of the calls.
void Record(u_int no, void* data) { static_cast<Calls*>(data)->nos.push_back(no); }

TEST_F(Tmp, FramesLockKeepAndFreeByMode) {
    Calls calls;
    u_int keep = TexTmpAlloc(64, 64, TEX_TMP_MODE_KEEP, 0);
    u_int frame = TexTmpAlloc(128, 32, TEX_TMP_MODE_FRAME, 0);
    TexTmpSetFunc(keep, Record);
    TexTmpSetData(keep, &calls);
    TexTmpSetFunc(frame, Record);
    TexTmpSetData(frame, &calls);
    EXPECT_TRUE(TexTmpIsFirstFrame(keep));
    // One frame is TexExec, which locks and calls back, then the updater's post-step, then
    // UpdaterReset. Both textures take two pages from the top: 512 - 2 = 510, then 508.
    TexExec();
    EXPECT_EQ(calls.nos, (std::vector<u_int>{keep, frame}));
    EXPECT_EQ(TexTBufBaseAddress(keep), 510u * 2048) << "kept ones lock from the high end";
    EXPECT_EQ(TexTBufBaseAddress(frame), 508u * 2048);
    EXPECT_EQ(TBP0(RTexReserve(keep)), 510 * 32) << "reserved for the pass at its pages";
    EXPECT_TRUE(TexTmpIsFirstFrame(keep));
    UpdaterExec(4, 5);
    EXPECT_FALSE(TexTmpIsFirstFrame(keep));
    EXPECT_EQ(TexTBufBaseAddress(frame), 0u) << "per-frame pages released";
    EXPECT_EQ(TexTBufBaseAddress(keep), 510u * 2048);
    EXPECT_EQ(TexAddress(TexGraphNo(0)), nullptr) << "frame-buffer textures live one frame";
    UpdaterReset();

    // The flag only asks for the release: the texture goes through one more frame and disappears
    // in its post-step. The per-frame texture remains, hence a count of 1.
    TexTmpSetFreeFlag(keep);
    TexExec();
    UpdaterExec(4, 5);
    UpdaterReset();
    EXPECT_EQ(TexAddress(keep), nullptr) << "freed by the post-step";
    EXPECT_EQ(TexTBufBaseAddress(keep), 0u) << "its pages released first";
    EXPECT_EQ(TexTmpCount(), 1);
}

TEST_F(Tmp, AFailedLockHandsNothingToTheCallback) {
    Calls calls;
    // 640 x 448 at 32 bits is 140 pages, the whole area from 372 to 511, so no later lock can
    // succeed.
    u_int big = TexTmpAlloc(640, 448, 1, 0);
    ASSERT_EQ(TexTmpLock(big), 0);
    u_int frame = TexTmpAlloc(64, 32, TEX_TMP_MODE_FRAME, 0);
    TexTmpSetFunc(frame, Record);
    TexTmpSetData(frame, &calls);
    TexTmpExecPre();
    EXPECT_TRUE(calls.nos.empty());
    EXPECT_EQ(RTexReserve(frame) & 0x3fff, static_cast<u_long>(RTEX_TBA0 / 64))
        << "not reserved at address 0: the ring places it as usual";
    TexTmpExecPost();
}

TEST_F(Tmp, AKeptTextureLockedLateHasItsFirstFrameThen) {
    // The page area is full for one frame: the kept texture's first lock
    // fails, and its first frame is the next one, when the lock succeeds.
    u_int big = TexTmpAlloc(640, 448, 1, 0);
    ASSERT_EQ(TexTmpLock(big), 0);
    u_int keep = TexTmpAlloc(64, 64, TEX_TMP_MODE_KEEP, 0);
    TexTmpExecPre();
    EXPECT_EQ(TexTBufBaseAddress(keep), 0u);
    TexTmpExecPost();
    EXPECT_TRUE(TexTmpIsFirstFrame(keep)) << "never locked: no frame of it is over";
    // Freeing the large texture gives its pages back, so the pre-step below can lock the kept one.
    TexTmpFree(big);
    TexTmpExecPre();
    EXPECT_NE(TexTBufBaseAddress(keep), 0u);
    EXPECT_TRUE(TexTmpIsFirstFrame(keep));
    TexTmpExecPost();
    EXPECT_FALSE(TexTmpIsFirstFrame(keep));
}

TEST_F(Tmp, FrameBufferTexturesDescribeTheDisplayBuffers) {
    TexGraphAdd();
    const u_int draw = TexGraphNo(TEX_GRAPH_DRAW), z = TexGraphNo(TEX_GRAPH_Z);
    EXPECT_EQ(draw, 0x1000100u);
    u_long zt = TexRegTEX0(z);
    EXPECT_EQ(static_cast<u_int>(TBP0(zt)), zuGraphicZBufferAddress() / 64);
    EXPECT_EQ(static_cast<int>((zt >> 20) & 0x3f), zuGraphicBufferZpsm());
    EXPECT_EQ(static_cast<u_int>(TBP0(TexRegTEX0(draw))), zuGraphicDrawPageAddress() / 64);
    // FRAME counts in pages of 2,048 words and TEX0 in blocks of 64, so one address is divided
    // differently in the two checks.
    EXPECT_EQ(TexRegFRAME(draw) & 0x1ff, zuGraphicDrawPageAddress() / 2048);
    // The ring answers with the buffer's own address instead of giving it a place to upload to.
    EXPECT_EQ(TBP0(RTexReserve(z)), static_cast<int>(zuGraphicZBufferAddress() / 64));
    TexTBufPrintInfo();
    TexGraphDel();
    EXPECT_EQ(TexAddress(z), nullptr);
    EXPECT_EQ(TexTBufCacheCount(), 0);
}

}  // namespace
