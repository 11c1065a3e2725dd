// Draw hooks of the map scene and the sea movie texture.
#include "src/game/g_map_scene.h"
#include "src/game/g_tex_scroll.h"

void pre_func_draw_scroll(SubCharacter* scp) { gTexScrollPreDrawFunction(scp); }
void post_func_draw_scroll(SubCharacter* scp) { gTexScrollPostDrawFunction(scp); }

// The sea movie texture is not played yet: nothing to start, advance or stop.
void MapSceneObject::CallbackSceneCreated() {}
void MapSceneObject::CallbackSceneUpdated() {}
void MapSceneObject::CallbackSceneReleased() {}
