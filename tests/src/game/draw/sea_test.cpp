// The map scene's sea movie texture: the movie picture locked directly or
// stretched into a power-of-two texture around a character's drawing, the
// movie looping with the scene update, and its owner deleting it.
#include <vector>

#include "src/game/g_map_scene.h"
#include "src/movie/movie_mpeg.h"
#include "src/nr/nr_allocator.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tools/lib/pss_builder.h"

namespace {

constexpr int MOVIE_ID = 900;
// Holds the bytes that the wrapped address look-up points into. Assigning it again may move them,
// so it must stay unchanged while a movie made from it is alive.
std::vector<u8> movie_file;
std::vector<unsigned> freed;

std::vector<u8> Movie(int w, int h, int pictures) {
    mk::MovieDesc desc;
    desc.w = w;
    desc.h = h;
    desc.pictures = pictures;
    return mk::MovieEncode(desc);
}

}  // namespace

extern "C" {
void* __real__Z11DataAddressi(int id);
int __real__Z8DataSizei(int id);
// The linker's wrap option sends calls of DataAddress here and keeps the original under the
// __real_ name. The names are already mangled, which is why the block has C linkage. Ids other
// than MOVIE_ID go on to the original.
void* __wrap__Z11DataAddressi(int id) { return id == MOVIE_ID ? movie_file.data() : __real__Z11DataAddressi(id); }
int __wrap__Z8DataSizei(int id) {
    return id == MOVIE_ID ? static_cast<int>(movie_file.size()) : __real__Z8DataSizei(id);
}
// Records the id and frees nothing, so a test can pass an id that was never loaded.
int __wrap__Z9gDataFreej(unsigned id) {
    freed.push_back(id);
    return 0;
}
}

namespace {

class Sea : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        freed.clear();
        temps = TexTmpCount();
    }
    void TearDown() override {
        // The fixture itself is the owner passed to create, so this removes what a test left
        // behind. It must also cope with a movie that is already gone, as after the last test.
        gMapSceneDeleteMovie(this);
        EXPECT_EQ(gMapSceneGetMovieObject(), nullptr);
        EXPECT_EQ(TexTmpCount(), temps);
        DrawTest::TearDown();
    }
    MovieMpeg* Create(int w, int h, int pictures) {
        // The file has to be in place before the create call, which finds it through the wrapped
        // look-ups.
        movie_file = Movie(w, h, pictures);
        gMapSceneCreateMovie(MOVIE_ID, this);
        return gMapSceneGetMovieObject();
    }
    int temps = 0;
};

// 256 and 128 are both powers of two, so the GS can address the picture as it is and the
// stretching pass is skipped.
TEST_F(Sea, PowerOfTwoPictureIsLockedDirectly) {
    MovieMpeg* m = Create(256, 128, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetWidth(), 256);
    EXPECT_EQ(m->GetHeight(), 128);
    GsRecordClear();
    pre_func_draw_sea(nullptr);
    EXPECT_TRUE(PrimsNow().empty()) << "nothing drawn";
    EXPECT_EQ(TexTmpCount(), temps + 1) << "only the picture's own texture";
    post_func_draw_sea(nullptr);
    // A second create reuses the object.
    gMapSceneCreateMovie(MOVIE_ID, this);
    EXPECT_EQ(gMapSceneGetMovieObject(), m);
}

TEST_F(Sea, OtherSizesAreStretchedIntoATemporaryTexture) {
    ASSERT_NE(Create(320, 240, 2), nullptr);
    GsRecordClear();
    pre_func_draw_sea(nullptr);
    const std::vector<GsPrim> prims = PrimsNow();
    ASSERT_EQ(prims.size(), 1u);
    const GsPrim& p = prims[0];
    // Each side grows to the next power of two, 320 to 512 and 240 to 256, and a pixel is 16
    // units.
    EXPECT_EQ(p.v[1].x - p.v[0].x, 512 * 16);
    EXPECT_EQ(p.v[1].y - p.v[0].y, 256 * 16);
    // Bits 14 to 23 of CLAMP hold the largest u, inclusive: 320 - 1.
    EXPECT_EQ(Reg(p, GS_CLAMP_1) >> 14 & 0x3FF, 319u) << "the whole picture is the source";
    EXPECT_EQ(gRcGetDepth(), 0) << "the target is restored";
    EXPECT_EQ(TexTmpCount(), temps + 1) << "the picture's own texture goes once the copy is queued";
    post_func_draw_sea(nullptr);
    EXPECT_EQ(TexTmpCount(), temps) << "the stretched copy is freed after the drawing";
}

TEST_F(Sea, SceneUpdateLoopsTheMovieAndItsOwnerDeletesIt) {
    MovieMpeg* m = Create(64, 64, 2);
    ASSERT_NE(m, nullptr);
    MapSceneObject* scene = NR::ZuMallocNew<MapSceneObject>(1);
    std::vector<int> shown;
    for (int i = 0; i < 4; i++) {
        scene->CallbackSceneUpdated();
        shown.push_back(m->GetPictureNumber());
    }
    // Two pictures over four updates: the third update has to show picture 1 again, without a
    // blank or repeated picture in between.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 2})) << "the first picture follows the last at once";

    // Released by a scene that does not own it: the movie stays; the scene's
    // forced movie data goes.
    scene->m_idForceLoadingSeaMovie = 77;
    scene->CallbackSceneReleased();
    EXPECT_EQ(gMapSceneGetMovieObject(), m);
    EXPECT_EQ(freed, (std::vector<unsigned>{77}));
    EXPECT_EQ(scene->m_idForceLoadingSeaMovie, 0);
    // Deleting checks the owner passed in, so a scene that did not create the movie cannot remove
    // it.
    gMapSceneDeleteMovie(scene);
    EXPECT_EQ(gMapSceneGetMovieObject(), m);

    // Created by the scene: its release deletes it.
    gMapSceneCreateMovie(MOVIE_ID, scene);
    // The scene was built in engine heap memory, so its destructor is run by hand and the block
    // then goes back through zuFree. The destructor is what deletes the movie.
    scene->~MapSceneObject();
    zuFree(scene);
    EXPECT_EQ(gMapSceneGetMovieObject(), nullptr);
}

}  // namespace
