// Remote sound-library initialisation.
#pragma once

int sceSdRemoteInit();
int EeSdRemoteInitCount();
