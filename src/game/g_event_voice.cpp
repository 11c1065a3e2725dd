#include "src/game/g_event_voice.h"

void gEventSetVoiceData(int) {}
int gEventSubtitleInit(int, int) { return 0; }
int gEventSubtitleDraw() { return 0; }
