// Draw hooks of the map scene and the sea movie texture.
#include "src/game/g_map_scene.h"

// The sea movie texture is not played yet: nothing to start, advance or stop.
void MapSceneObject::CallbackSceneCreated() {}
void MapSceneObject::CallbackSceneUpdated() {}
void MapSceneObject::CallbackSceneReleased() {}
