// Remote sound-library initialisation. On the host it also brings up the IOP
// sound driver (remote-call server 0, platform/sound/sd_driver), which the
// console loads among the IOP modules before the EE starts its sound client.
#pragma once

int sceSdRemoteInit();
int EeSdRemoteInitCount();
