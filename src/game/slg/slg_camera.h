// The battle camera.
#pragma once

void SlgCamera_SetMessageCamera(int chara_id);
