// The frame draw.
#pragma once

void gDrawInit();
void gDrawAll();
void gDrawQuit();
