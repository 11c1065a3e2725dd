// Scene library set-up.
#pragma once

void InitMap3D();
