#include "src/game/g_proj_cloud.h"

void gProjCloudMakeTexture() {}
void gProjCloudFreeTexTmp() {}
