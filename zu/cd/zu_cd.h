// Disc server and disc requests: drive set-up, access settings and the job queue.
#pragma once
#include "zu/zu_types.h"

int zuSceCdInitMmode(int mode, int media);
void zuCdInit2(int mode, int device);
void zuCdSetAccessDevice(int device);
void zuCdSetAccessMode(int mode);
int zuCdCheckBusy();
