// The global movie the story screens play their backgrounds with: a movie
// followed by the next one, repeating, ended, replaced, missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_task.h"
#include "src/movie/movie_mpeg.h"
#include "tests/src/game/story/story_fixture.h"
#include "platform/ipu/libmpeg.h"
#include "src/nr/nr_allocator.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/pss_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

class GlobalMovie : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StoryBoot(false); }
    static void TearDownTestSuite() { StoryShutdown(); }
};

// Calls of MoviePlay until it reports the end (at most `max`).
int PlaysUntilEnd(int max) {
    int n = 0;
    while (n < max && !MoviePlay()) n++;
    return n;
}

TEST_F(GlobalMovie, PlaysItsNextMovieThenEndsOrRepeats) {
    // The chapter titles' file: entry 44784 holds 60 pictures, 8333 holds 30.
    gDataLoad(FK_DAR, 0, 317);
    while (gDataIsLoading()) StoryFrames(1);
    const int blocks = zuMemBlockCount();

    EXPECT_EQ(MoviePlay(), 1) << "no movie";
    testing::internal::CaptureStdout();
    MovieCreateByDarID(44784);
    MovieSetNextMovieByDarID(8333);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the picture size is debug output, kept silent";
    // 60 pictures, the switch (which shows the next movie's first picture),
    // its 29 others; then the end, on every later call too.
    EXPECT_EQ(PlaysUntilEnd(1000), 60 + 1 + 29);
    EXPECT_EQ(MovieGetDarID(), 8333u);
    EXPECT_EQ(MoviePlay(), 1);

    // A new movie replaces the old one and forgets its next movie and repeat.
    MovieSetRepeat(1);
    MovieCreateByDarID(8333);
    EXPECT_EQ(PlaysUntilEnd(1000), 30);
    MovieCreateByDarID(8333);
    MovieSetRepeat(1);
    EXPECT_EQ(PlaysUntilEnd(1000), 1000) << "a repeating movie never ends";

    // An entry that is not there plays as ended.
    MovieCreateByDarID(12345);
    EXPECT_EQ(MoviePlay(), 1);
    MovieRelease();
    EXPECT_EQ(MovieGetDarID(), 0u);
    EXPECT_EQ(zuMemBlockCount(), blocks);
    gDataFree(317);
    StoryFrames(2);
}

int DrawWholeScreen(void*) {
    MovieDraw(0, 0, 640, 448, 1.0f);
    return 0;
}

// Sprites of the last displayed frame: untextured black ones and textured ones.
std::pair<int, int> FrameSprites() {
    int black = 0, textured = 0;
    for (size_t i = 0; i < GsRecordLast().prims.size(); i++) {
        const GsPrim& p = GsRecordLast().prims[i];
        if ((p.prim & 7) != 6) continue;
        if (p.prim & 0x10) textured++;
        else if (p.v[1].r == 0 && p.v[1].g == 0 && p.v[1].b == 0) black++;
    }
    return {black, textured};
}

TEST_F(GlobalMovie, DrawsItsDecodedPictureAsATexturedSprite) {
    gDataLoad(FK_DAR, 0, 317);
    while (gDataIsLoading()) StoryFrames(1);
    const int temps = TexTmpCount();
    MovieCreateByDarID(44784);
    StoryFrames(2);
    const std::pair<int, int> without = FrameSprites();
    gTaskAdd(TID_2D, TLV_2D_3, DrawWholeScreen, nullptr);
    StoryFrames(2);
    EXPECT_EQ(FrameSprites(), without) << "nothing is drawn before the first picture";
    MoviePlay();
    StoryFrames(2);
    const std::pair<int, int> with = FrameSprites();
    EXPECT_EQ(with.first, without.first);
    EXPECT_EQ(with.second, without.second + 1);
    EXPECT_EQ(TexTmpCount(), temps) << "the picture's texture lives only while it is drawn";
    gTaskDel(TID_2D, TLV_2D_3, DrawWholeScreen, nullptr);
    MovieRelease();
    gDataFree(317);
    StoryFrames(2);
}

// Archive entries of their own, registered for one test.
class MovieObject : public GlobalMovie {
protected:
    void TearDown() override {
        MovieRelease();
        DarFixtureRelease(archive);
        archive = nullptr;
    }
    void Add(std::vector<CdDarEntry> entries) { archive = DarFixtureAdd(entries); }
    static mk::Bytes Stream(int w, int h, int pictures) {
        mk::MovieDesc desc;
        desc.w = w;
        desc.h = h;
        desc.pictures = pictures;
        return mk::MovieEncode(desc);
    }
    void* archive = nullptr;
};

TEST_F(MovieObject, SizesCountWholeMacroblocks) {
    struct Case {
        int w, h, mbs, work, frame;
    };
    const Case cases[] = {
        {640, 448, 1120, 1300480, 1146880},
        {100, 100, 49, 9 * 112 * 112 / 2 + 10240, 4 * 112 * 112},   // 7 x 7 blocks, not 39
        {320, 240, 300, 9 * 320 * 240 / 2 + 10240, 4 * 320 * 240},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MovieMpeg::MacroblockCount(c.w, c.h), c.mbs) << c.w;
        EXPECT_EQ(MovieMpeg::WorkSize(c.w, c.h), c.work) << c.w;
        EXPECT_EQ(MovieMpeg::FrameSize(c.w, c.h), c.frame) << c.w;
    }
    // A 100 x 100 stream decodes whole blocks into its frame (the sanitizer
    // checks the frame's end) and uploads 7 x 7 of them.
    Add({{700, 0, Stream(100, 100, 3)}});
    const int blocks = zuMemBlockCount();
    MovieMpeg* m = NR::ZuMallocNew<MovieMpeg>();
    EXPECT_TRUE(m->ReadByDarID(700, false));
    EXPECT_EQ(m->GetWidth(), 100);
    int plays = 0;
    while (!m->Play()) plays++;
    EXPECT_EQ(plays, 3);
    EXPECT_EQ(m->GetPictureNumber(), 3);
    EXPECT_TRUE(m->Play()) << "ended for good";
    m->Reset();
    EXPECT_FALSE(m->Play());
    EXPECT_EQ(m->GetPictureNumber(), 1) << "a reset decodes the first picture again";
    m->Release();
    m->Release();   // a second release frees nothing twice
    m->~MovieMpeg();
    zuFree(m);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST_F(MovieObject, ShortHugeAndStreamedMoviesPlayAsEndedAndDrawNothing) {
    mk::Bytes huge = Stream(64, 32, 2);
    huge[4] = 0xFF;   // 4095 x 32: beyond the largest picture
    huge[5] = 0xF0;
    Add({{701, 0, {0, 0, 1, 0xB3, 4, 0, 32, 0x13}}, {702, 0, huge}, {703, 0, Stream(64, 32, 2)}});
    const int blocks = zuMemBlockCount();
    for (unsigned id : {701u, 702u, 12345u}) {
        MovieCreateByDarID(static_cast<int>(id));
        EXPECT_EQ(MoviePlay(), 1) << id;
        EXPECT_EQ(zuMemBlockCount(), blocks + 1) << "only the object: " << id;
        MovieRelease();
    }
    MovieMpeg* m = NR::ZuMallocNew<MovieMpeg>();
    EXPECT_TRUE(m->ReadByDarID(703, true));
    EXPECT_TRUE(m->IsStream());
    EXPECT_EQ(m->GetFileID(), 703u);
    EXPECT_TRUE(m->Play()) << "a streamed movie loads nothing and plays as ended";
    EXPECT_EQ(m->LockTexture(), 0u);
    m->~MovieMpeg();
    zuFree(m);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

// A picture whose size is not the header's ends the movie (its frame,
// texture and upload are the header's size), and a picture as tall as a
// movie may be (64 blocks a column) uploads within the scratchpad.
TEST_F(MovieObject, PicturesKeepTheHeadersSizeAndTallOnesUploadWithinTheScratchpad) {
    mk::Bytes reshaped = Stream(64, 32, 3);
    reshaped.resize(reshaped.size() - 4);   // no sequence end: the stream goes on
    const mk::Bytes other = Stream(32, 64, 3);   // as many blocks, in another shape
    reshaped.insert(reshaped.end(), other.begin(), other.end());
    Add({{720, 0, reshaped}, {721, 0, Stream(16, 1024, 1)}});
    MovieMpeg* m = NR::ZuMallocNew<MovieMpeg>();
    ASSERT_TRUE(m->ReadByDarID(720, false));
    int plays = 0;
    while (!m->Play()) plays++;
    EXPECT_GE(plays, 1);
    EXPECT_LE(plays, 3) << "the first picture of the other size ends the movie";
    EXPECT_NE(m->LockTexture(), 0u);
    m->UnlockTexture();
    ASSERT_TRUE(m->ReadByDarID(721, false));
    EXPECT_FALSE(m->Play());
    EXPECT_NE(m->LockTexture(), 0u);
    m->UnlockTexture();
    m->~MovieMpeg();
    zuFree(m);
}

TEST_F(MovieObject, NextMovieShowsItsFirstPictureAtTheSwitch) {
    Add({{710, 0, Stream(64, 32, 4)}, {711, 0, Stream(32, 32, 5)}});
    MovieCreateByDarID(710);
    MovieSetNextMovieByDarID(711);
    MovieSetRepeat(1);
    EXPECT_EQ(PlaysUntilEnd(4), 4);
    EXPECT_EQ(MoviePlay(), 0) << "the switch";
    EXPECT_EQ(MovieGetDarID(), 711u);
    // The repeat flag stays: the chain repeats its last movie.
    EXPECT_EQ(PlaysUntilEnd(100), 100);
    MovieSetRepeat(0);
    EXPECT_EQ(PlaysUntilEnd(10) < 10, true);
    EXPECT_EQ(MoviePlay(), 1);
    EXPECT_EQ(MoviePlay(), 1) << "over on every later call";
}

// The decoder on its own: every picture, in display order (its number is in
// its first block row), its blocks within 3 of their source colours.
TEST(MovieDecoder, BlocksMatchTheirSourceColoursInDisplayOrder) {
    struct Case {
        int w, h, pictures;
        bool mpeg1;
    };
    const Case cases[] = {{640, 448, 14, false}, {100, 100, 5, false}, {320, 240, 6, true}};
    sceMpegInit();
    for (const Case& c : cases) {
        mk::MovieDesc desc;
        desc.w = c.w;
        desc.h = c.h;
        desc.pictures = c.pictures;
        desc.mpeg1 = c.mpeg1;
        const mk::Bytes bs = mk::MovieEncode(desc);
        ASSERT_FALSE(bs.empty());
        sceMpeg mp;
        ASSERT_EQ(sceMpegCreate(&mp, nullptr, 0), 0);
        std::vector<u_long128> rgb(static_cast<size_t>(MovieMpeg::FrameSize(c.w, c.h)) / 16);
        const int bw = (c.w + 15) / 16, bh = (c.h + 15) / 16;
        for (int round = 0; round < 2; round++) {
            sceMpegAddBs(&mp, reinterpret_cast<const u_long128*>(bs.data()), static_cast<int>(bs.size()));
            int n = 0, worst = 0;
            while (!sceMpegIsEnd(&mp)) {
                ASSERT_EQ(sceMpegGetPicture(&mp, rgb.data(), bw * bh), 0) << c.w;
                EXPECT_EQ(mp.width, c.w);
                EXPECT_EQ(mp.frameCount, n);
                const u8* px = reinterpret_cast<const u8*>(rgb.data());
                int number = 0;
                for (int bx = 0; bx < bw; bx++) {
                    for (int by = 0; by < bh; by++) {
                        const u8* b = px + (bx * bh + by) * 1024;   // column-major blocks
                        const u8* mid = b + (8 * 16 + 8) * 4;
                        if (by == 0 && bx < 16 && mid[0] > 128) number |= 1 << bx;
                        if (c.mpeg1 || bx * 16 + 16 > c.w || by * 16 + 16 > c.h) continue;
                        const u32 want = mk::MovieBlockColour(bx, by, n);
                        for (int y = 2; y < 14; y++) {
                            for (int x = 2; x < 14; x++) {
                                const u8* p = b + (y * 16 + x) * 4;
                                worst = std::max({worst, std::abs(p[0] - int(want >> 16 & 255)),
                                                  std::abs(p[1] - int(want >> 8 & 255)), std::abs(p[2] - int(want & 255))});
                                EXPECT_EQ(p[3], 0x80);
                            }
                        }
                    }
                }
                EXPECT_EQ(number, n & ((1 << std::min(bw, 16)) - 1)) << "display order, " << c.w;
                n++;
            }
            EXPECT_EQ(n, c.pictures) << c.w;
            EXPECT_LE(worst, 3) << c.w;
            EXPECT_EQ(sceMpegGetPicture(&mp, rgb.data(), bw * bh), -1) << "nothing after the end";
            sceMpegReset(&mp);
        }
        // A picture larger than the room given is refused.
        sceMpegAddBs(&mp, reinterpret_cast<const u_long128*>(bs.data()), static_cast<int>(bs.size()));
        EXPECT_EQ(sceMpegGetPicture(&mp, rgb.data(), bw * bh - 1), -1);
        sceMpegDelete(&mp);
    }
    EXPECT_EQ(IpuLiveDecoders(), 0);
}

}  // namespace
