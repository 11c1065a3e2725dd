// CLUT buffer and page buffer: residency, eviction, locks and merging.
#include "tests/src/sys/tex/tex_fixture_local.h"

namespace {

class Cache : public TexTest {
protected:
    // Makes a texture resident through a GIF packet built in a scratch buffer
    // (never sent: only the bookkeeping matters here).
    u_long Load(u_int no, int* made_t = nullptr, int* made_c = nullptr) {
        sceGifPacket pk;
        sceGifPkInit(&pk, scratch_);
        const TexHeader* hp = TexAddress(no);
        u_long t = TexTBufMakeLoadPacketGif(&pk, hp, made_t);
        // The image half and the CLUT half of TEX0 lie in different bits, so an OR joins them.
        // made_t and made_c come back 1 when an upload was written and 0 when nothing had to be
        // sent or the load was refused.
        return t | TexCBufMakeLoadPacketGif(&pk, hp, made_c);
    }
    static u_long128* scratch_;
};
// Allocated once and shared by the tests of this class; each Load starts again at its beginning,
// so uploads don't pile up.
u_long128* Cache::scratch_ = static_cast<u_long128*>(EeMemalign(64, 0x10000));

TEST_F(Cache, EvictsLeastRecentlyUsedUnlockedRunsOnly) {
    // Raw takes the image and CLUT sizes in quadwords, then the pages; 512 quadwords fill one 8 KB
    // page. Three runs of 40 start at pages 372, 412 and 452 and leave 492 to 511 free, so 50
    // pages fit only once a neighbour of that tail is evicted.
    for (u_int no = 1; no <= 3; no++) Raw(no, 40 * 512, 0, 40);
    Raw(4, 50 * 512, 0, 50);
    for (u_int no = 1; no <= 3; no++) Load(no);
    EXPECT_EQ(TBP0(TexTBufRegTEX0(1)), 372 * 32);
    EXPECT_EQ(TBP0(TexTBufRegTEX0(3)), 452 * 32);
    EXPECT_EQ(TexTBufLock0(2), 0);
    TexTBufRegTEX0(1);   // 1 is now the most recently used; 2 is locked; 3 goes
    int made = 0;
    u_long t4 = Load(4, &made);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(TBP0(t4), 452 * 32) << "3's pages merged with the free tail";
    EXPECT_EQ(TexTBufBaseAddress(3), 0u);
    EXPECT_NE(TexTBufBaseAddress(1), 0u);
    EXPECT_NE(TexTBufBaseAddress(2), 0u);

    // Nothing unlocked fits a 140-page texture next to the locked run.
    Raw(5, 140 * 512, 0, 140);
    // Run 2 holds pages 412 to 451, so at most 40 pages below it and 60 above it could ever be
    // joined.
    EXPECT_EQ(Load(5, &made), TEX_DEFAULT_TEX0);
    EXPECT_EQ(made, 0);
    EXPECT_NE(TexTBufBaseAddress(2), 0u) << "locked runs are never evicted";

    TexTBufReset();
    EXPECT_EQ(TexTBufCacheCount(), 1) << "only the locked run stays";
    std::vector<TexTBufRun> r = Runs();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].no, 2u);
    EXPECT_EQ(r[0].n_pages + r[2].n_pages, 100);
}

TEST_F(Cache, FreedRunsMergeWithBothNeighbours) {
    for (u_int no = 1; no <= 3; no++) Raw(no, 20 * 512, 0, 20);
    for (u_int no = 1; no <= 3; no++) Load(no);
    TexTBufRemove(1);
    // Run 3 joins the free tail at once, which leaves free, 2, free. Removing 2 must then join
    // both sides into the full 140 pages.
    TexTBufRemove(3);
    ASSERT_EQ(Runs().size(), 3u);
    TexTBufRemove(2);
    std::vector<TexTBufRun> r = Runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].page, 372);
    EXPECT_EQ(r[0].n_pages, 140);
    EXPECT_EQ(r[0].no, 0u);
}

TEST_F(Cache, TexturesWithoutImageOrClutOrPagesTakeNothing) {
    Raw(1, 0, 0, 4);           // no image
    Raw(2, 512, 0, 0);         // image but no pages
    Raw(3, 3 * 512, 0, 2);     // more data than its pages hold
    Raw(4, 512, 0, 1);         // no CLUT
    int made_t = -1, made_c = -1;
    for (u_int no : {1u, 2u, 3u}) {
        SCOPED_TRACE(no);
        EXPECT_EQ(Load(no, &made_t, &made_c), TEX_DEFAULT_TEX0);
        EXPECT_EQ(made_t, 0);
    }
    u_long t = Load(4, &made_t, &made_c);
    EXPECT_EQ(made_c, 0);
    EXPECT_EQ(t >> 37, 0u) << "CLUT bits 0";
    // The second run is the free remainder of the page area.
    EXPECT_EQ(Runs().size(), 2u) << "only texture 4's run was cut";
    EXPECT_EQ(TexTBufLock(2, 0), 1) << "a zero-page render target is refused";
}

TEST_F(Cache, UnlockAtZeroKeepsTheRunEvictable) {
    Raw(1, 512, 0, 1);
    Load(1);
    TexTBufUnlock(1);
    EXPECT_EQ(TexTBufCount(1), 0);
    // The reset drops unlocked runs only, so it shows that the extra unlock did not leave the
    // count off zero.
    TexTBufReset();
    EXPECT_EQ(TexTBufBaseAddress(1), 0u);
    Raw(2, 0, 4, 1);
    Load(2);
    TexCBufUnlock(2);
    EXPECT_EQ(TexCBufCount(2), 0);
}

TEST_F(Cache, StolenClutSlotIsUploadedAgain) {
    for (u_int no = 1; no <= TEX_CBUF_SLOTS + 1; no++) Raw(no, 0, 4, 1);
    int made = 0;
    // Slots are given from the tail: slot 79 first.
    EXPECT_EQ(CBP(Load(1, nullptr, &made)), TEX_CBUF_CBP0 + 4 * 79);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(TexCBufLock(1), 0);
    // Textures 2 to 80 take slots 78 down to 0, which puts 3 in slot 77 and leaves no slot free.
    for (u_int no = 2; no <= TEX_CBUF_SLOTS; no++) Load(no);
    Load(1, nullptr, &made);
    EXPECT_EQ(made, 0) << "still resident";
    EXPECT_EQ(TexCBufLock(2), 0);
    // Texture 1 can be evicted again, but its reload above made it recently used; 2 is older but
    // locked, so 3 is the oldest candidate.
    TexCBufUnlock(1);
    // Least recently used unlocked slot: 3's (slot 77).
    u_long t = Load(TEX_CBUF_SLOTS + 1, nullptr, &made);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CBP(t), TEX_CBUF_CBP0 + 4 * 77);
    EXPECT_EQ(TexCBufBaseAddress(3), 0u);
    Load(3, nullptr, &made);
    EXPECT_EQ(made, 1) << "3 lost its slot and is sent again";
    EXPECT_EQ(TexCBufBaseAddress(TEX_CBUF_SLOTS + 1), (TEX_CBUF_CBP0 + 4u * 77) * 64);
}

TEST_F(Cache, RenderTargetLocksFromEitherEnd) {
    Raw(1, 0, 0, 10);
    Raw(2, 0, 0, 20);
    // Locking gives a texture without an image its pages: 0 as the second argument takes them from
    // the low end, 1 from the high end. A further lock only raises the count.
    EXPECT_EQ(TexTBufLock(1, 0), 0);
    EXPECT_EQ(TexTBufLock(2, 1), 0);
    EXPECT_EQ(TexTBufBaseAddress(1), 372u * 2048);
    EXPECT_EQ(TexTBufBaseAddress(2), (512u - 20) * 2048);
    EXPECT_EQ(TexRegFRAME(1), 372ul | (1ul << 16));
    EXPECT_EQ(TexRegZBUF(2), 492ul);
    EXPECT_EQ(TexTBufLock(1, 0), 0);
    EXPECT_EQ(TexTBufCount(1), 2);
    EXPECT_EQ(TexTBufLock(99, 0), 1) << "not registered";
    TexLock(1);
    TexUnlock(1);
    EXPECT_EQ(TexTBufCount(1), 2);
}

TEST_F(Cache, ExtraEntriesDescribeForeignMemory) {
    Raw(0x1000100, 0, 0, 70);
    // The address is in words: 0x46000 / 2048 is page 140, well below the texture area at 372.
    TexTBufAddExtra(0x1000100, 0x46000);
    TexTBufAddExtra(0x1000100, 0x1000);   // already there
    EXPECT_EQ(TexTBufBaseAddress(0x1000100), 0x46000u);
    EXPECT_EQ(TBP0(TexTBufRegTEX0(0x1000100)), 0x46000 / 64);
    EXPECT_EQ(Runs().size(), 1u) << "the page area is untouched";
    TexTBufReset();
    EXPECT_EQ(TexTBufCacheCount(), 1) << "locked by its count";
    TexTBufDelExtra(0x1000100);
    EXPECT_EQ(TexTBufCacheCount(), 0);
    TexTBufAddExtra(0x1000101, 0);   // unregistered: nothing
    EXPECT_EQ(TexTBufCacheCount(), 0);
}

}  // namespace
