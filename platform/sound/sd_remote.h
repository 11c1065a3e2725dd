// Remote sound-library initialisation. On the host it also brings up the IOP
// sound driver (remote-call server 0, platform/sound/sd_driver), which the
// console loads among the IOP modules before the EE starts its sound client.
#pragma once

int sceSdRemoteInit();
int EeSdRemoteInitCount();

// The sound library's remote calls to the sound processor (libsdr), as far as
// the movie player uses them: set parameter (0x8010), set switch (0x8030),
// set core attribute (0x8070), voice transfer (0x80D0), block transfer
// (0x80E0: mode 0x13 starts the looping input of `size` bytes at an IOP
// address from a start address, mode 2 stops it and returns the current
// address), voice-transfer status (0x80F0), block-transfer status (0x8100:
// the current address) and set effect attribute (0x8130).
//
// The block-transfer input of each core reads its IOP buffer on the virtual
// clock at SD_BLOCK_RATE bytes a second (48,000 stereo 16-bit sample pairs)
// in a loop; no sound is produced.
constexpr int SD_BLOCK_RATE = 48000 * 4;
int sceSdRemote(int arg, int command, ...);
// Last value set by 0x8010 (parameter), 0x8030 (switch) or 0x8070 (core
// attribute) for an entry, -1 never set; block transfers started; whether a
// core's input runs. For tests.
int SdRemoteValue(int command, int entry);
int SdRemoteBlockStarts(int core);
bool SdRemoteBlockActive(int core);
void SdRemoteReset();
