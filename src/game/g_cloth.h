// Cloth simulation of scene characters. The frame draw's call only, until the cloth is built.
#pragma once

void gClothDebug();
