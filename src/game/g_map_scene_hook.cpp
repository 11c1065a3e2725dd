// Draw hooks of the map scene and the sea movie texture: a model can carry a
// pair of hooks that animate a texture scroll on it and/or put the current
// picture of the scene's one movie on it as a texture (a moving sea).
#include <new>

#include "src/game/g_map_scene.h"
#include "src/game/g_rcpk.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dataload.h"
#include "src/movie/movie_mpeg.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/sys/zu_memory.h"

namespace {

u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
constexpr int SPR_SIZE = 0x4000;

// The temporary texture the sea pre-draw made for the character being
// drawn; 0 when the movie picture is used directly.
u_int corrected = 0;

}  // namespace

void pre_func_draw_scroll(SubCharacter* scp) { gTexScrollPreDrawFunction(scp); }
void post_func_draw_scroll(SubCharacter* scp) { gTexScrollPostDrawFunction(scp); }

void pre_func_draw_sea(SubCharacter*) {
    MovieMpeg* m = gMapSceneGetMovieObject();
    if (!m) return;
    const int w = m->GetWidth(), h = m->GetHeight();
    const int w2 = align_value(w), h2 = align_value(h);
    if (w2 == w && h2 == h) {
        m->LockTexture();
        return;
    }
    // Textures need power-of-two sides: stretch the picture into one.
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    const u_int movie_tex = m->LockTextureSpr(&pk);
    const u_int tex = TexTmpAlloc(w2, h2, 1, 0);
    if (!tex || TexTmpLock(tex) != 0) {
        // The post-draw unlocks the picture; the texture must not outlive this.
        if (tex) TexTmpFree(tex);
        SprPkExec();
        return;
    }
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, tex, 0);
    const rcRect src = {0, 0, static_cast<short>(w), static_cast<short>(h)};
    const rcRect dst = {0, 0, static_cast<short>(w2), static_cast<short>(h2)};
    gRcPkTexDrawRect(&pk, &dst, movie_tex, &src, 1.0f, 0);
    gRcPkPop(&pk);
    SprPkExec();
    m->UnlockTexture();
    corrected = tex;
}

void post_func_draw_sea(SubCharacter*) {
    if (corrected) {
        TexTmpUnlock(corrected);
        TexTmpFree(corrected);
        corrected = 0;
    } else if (MovieMpeg* m = gMapSceneGetMovieObject()) {
        m->UnlockTexture();
    }
}

void pre_func_draw_scroll_and_sea(SubCharacter* scp) {
    gTexScrollPreDrawFunction(scp);
    pre_func_draw_sea(scp);
}

void post_func_draw_scroll_and_sea(SubCharacter* scp) {
    gTexScrollPostDrawFunction(scp);
    post_func_draw_sea(scp);
}

void gMapSceneCreateMovie(int movie_file_id, void* owner) {
    MapSceneWork* w = map_scene_work();
    if (!w->pSeaMpeg) {
        void* p = zuMalloc(sizeof(MovieMpeg));
        if (!p) return;
        w->pSeaMpeg = ::new (p) MovieMpeg();
    }
    w->pSeaMpeg->CreateByFileID(static_cast<unsigned>(movie_file_id), false);
    w->pMpegObjectOwner = owner;
}

MovieMpeg* gMapSceneGetMovieObject() { return gMapSceneGetWork()->pSeaMpeg; }

void gMapSceneDeleteMovie(void* owner) {
    MapSceneWork* w = map_scene_work();
    if (!w->pSeaMpeg || owner != w->pMpegObjectOwner) return;
    w->pSeaMpeg->~MovieMpeg();
    zuFree(w->pSeaMpeg);
    w->pSeaMpeg = nullptr;
}

void MapSceneObject::CallbackSceneCreated() {}

void MapSceneObject::CallbackSceneUpdated() {
    MovieMpeg* m = gMapSceneGetMovieObject();
    if (!m) return;
    // Loop without a gap: at the end, rewind and decode the first picture now.
    if (m->Play()) {
        m->Reset();
        m->Play();
    }
}

void MapSceneObject::CallbackSceneReleased() {
    gMapSceneDeleteMovie(this);
    if (m_idForceLoadingSeaMovie) {
        gDataFree(static_cast<u_int>(m_idForceLoadingSeaMovie));
        m_idForceLoadingSeaMovie = 0;
    }
}
