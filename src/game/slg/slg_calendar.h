// The calendar plate of the card menus' save slots: the day type's icon and
// animated band, a slash, the month and the day of the month, in a small
// (draw_size 0) and a large size.
#pragma once

struct sceVif1Packet;

void SlgCalendar_Draw(int x, int y, int month, int date, int day_type, int draw_size);
void SlgCalendar_DrawIcon(sceVif1Packet* pk, int x, int y, int day_type, int draw_size);
void SlgCalendar_DrawSlash(sceVif1Packet* pk, int x, int y, int draw_size);
void SlgCalendar_DrawAttribute(sceVif1Packet* pk, int x, int y, int day_type, int draw_size);
// `format` is one of this module's constant formats.
void SlgCalendar_DrawSmallNumber(sceVif1Packet* pk, int x, int y, const char* format, int number, int align_right);
void SlgCalendar_DrawLargeNumber(sceVif1Packet* pk, int x, int y, const char* format, int number);
// One frame of the band animation.
void SlgCalendar_Update();
