// The global movie the story screens play their backgrounds with: a movie
// followed by the next one, repeating, ended, replaced, missing.
#include <gtest/gtest.h>

#include <utility>

#include "platform/gs/gs_regs.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_task.h"
#include "src/movie/movie_mpeg.h"
#include "tests/src/game/story/story_fixture.h"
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

TEST_F(GlobalMovie, DrawsItsPlaceBlackWhileNoPictureIsDecoded) {
    // Nothing decodes pictures yet: the movie's place is one untextured black
    // sprite, never a texture whose pixels nobody wrote.
    gDataLoad(FK_DAR, 0, 317);
    while (gDataIsLoading()) StoryFrames(1);
    MovieCreateByDarID(44784);
    StoryFrames(2);
    const std::pair<int, int> without = FrameSprites();
    gTaskAdd(TID_2D, TLV_2D_3, DrawWholeScreen, nullptr);
    StoryFrames(2);
    const std::pair<int, int> with = FrameSprites();
    EXPECT_EQ(with.first, without.first + 1);
    EXPECT_EQ(with.second, without.second);
    gTaskDel(TID_2D, TLV_2D_3, DrawWholeScreen, nullptr);
    MovieRelease();
    gDataFree(317);
    StoryFrames(2);
}

}  // namespace
