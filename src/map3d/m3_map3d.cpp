#include "src/map3d/m3_map3d.h"

#include "src/map3d/anime.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/map3d/skelton.h"
#include "src/sys/s_main.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

void InitMap3D() {
    // Reseeded on every start so that runs after a soft reset repeat.
    InitRand(1);
    zuInitAnime3d();
    InitSubMan();
    InitViewMan();
    InitSkeltons();
    ClusterAnimeInit();
    zuSetProjection(1024.0f);
    zuSetNearClip(16.0f);
    zuSetFarClip(20000.0f);
    zuSetZBuffMinMax(1, static_cast<int>(zuGraphicBufferZmax()));
}

void QuitMap3D() { QuitSubMan(); }
