// SIF start-up calls: remote-call layer, IOP reboot, IOP heap and module
// loading. The host has no IOP to boot; the calls succeed at once and keep a
// record of what was asked, so tests can check the start-up sequence.
#pragma once

int sceSifInitRpc(unsigned int mode);
int sceSifRebootIop(const char* image);
int sceSifSyncIop();
int sceSifInitIopHeap();
int sceSifLoadFileReset();
int sceFsReset();
int sceSifLoadModule(const char* path, int arg_len, const char* args);

// Names of the modules loaded since program load, in order (tests).
int EeSifModuleCount();
const char* EeSifModuleName(int i);
int EeSifRebootCount();
