// Play timer.
#pragma once

int gGameTimerGetSecond();
