// Map lights. The frame draw's call only, until the map lights are built.
#pragma once

void gMapLightApplyAllForChara();
