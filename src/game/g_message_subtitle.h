// Talk windows: the three subtitle windows of events, the battle and menus.
#pragma once

void gMessageSubtitleQuit(int window_no);
int gMessageSubtitleGetStatus(int window_no);
int gMessageSubtitleDraw(int window_no);
