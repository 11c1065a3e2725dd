// Eyes, head and equipment of scene characters. Only the game update's calls
// are here so far.
#pragma once

void gEyeAnimeInit();
void gEyeAnimeQuit();
void gEyeAnimeExec();
