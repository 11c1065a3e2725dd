// The IOP sound driver as remote-call server 0.
//
// The EE's sound client speaks to it with two no-wait calls: function 0 sends
// the path of the driver's data file (64 bytes) and function 1 a command block
// (a 64-byte header whose first word counts the commands, then 64 bytes per
// command, of which the first four words count). Both are answered with the
// driver's 64-byte state: word 0 is 2 after a path whose data file the driver
// could load (0 when it could not), 3 after a command block; then the labels of
// the nine memory blocks (three 10-bit labels a word: a bank number, or 1023
// empty), one status byte per stream channel (0 stopped, 1 preparing,
// 2 waiting in standby, 3 playing, 4 paused, 5 error), the IOP address of the
// voice-transfer area, the open state of each of the five transfer blocks (the
// character id once opened, -1 when closed), how full its command queue is and
// the IOP address of the movie sound buffer.
//
// The driver executes a block's commands when the block arrives and keeps
// time on the virtual clock: a bank load takes a millisecond per sector of the
// bank and shows its block empty until it is done, a stream prepares for two
// vertical blanks and plays for the length its data file gives (looping
// streams never end). The data file is read from the disc in the drive
// (docs/sound.md). No sound is produced.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ee/ee_sif_dma.h"

constexpr unsigned int SD_DRIVER_SERVER = 0;
constexpr int SD_DRV_BLOCKS = 9;
constexpr int SD_DRV_CHANNELS = 3;
constexpr int SD_DRV_TRANS_BLOCKS = 5;
constexpr int SD_DRV_MAX_COMMANDS = 64;
constexpr uint32_t SD_DRV_TRANS_BLOCK_SIZE = 30720;
constexpr uint32_t SD_DRV_TRANS_AREA = IOP_MODULE_AREA;
constexpr uint32_t SD_DRV_MOVIE_BUF = 0x0E8000;
constexpr uint32_t SD_DRV_MOVIE_BUF_SIZE = 0x18000;
constexpr int SD_DRV_LABEL_EMPTY = 1023;
static_assert(SD_DRV_TRANS_AREA + SD_DRV_TRANS_BLOCKS * SD_DRV_TRANS_BLOCK_SIZE <= SD_DRV_MOVIE_BUF);
static_assert(SD_DRV_MOVIE_BUF + SD_DRV_MOVIE_BUF_SIZE <= IOP_HEAP_BEGIN);

enum : int {
    SD_DRV_STR_STOP = 0,
    SD_DRV_STR_PREPARE = 1,
    SD_DRV_STR_STANDBY = 2,
    SD_DRV_STR_PLAY = 3,
    SD_DRV_STR_PAUSE = 4,
    SD_DRV_STR_ERROR = 5,
};

// Registers server 0 with the remote-call layer when it is not registered; a
// driver that was not running starts fresh (all blocks empty, no data file).
void SdDrvInstall();
// Stops the driver: state, data file, log and test controls are forgotten.
void SdDrvReset();

// ---- What the driver was told (tests) ----------------------------------------
struct SdDrvCommand {
    int block;          // the command block it came in (1 for the first block taken)
    uint32_t word[4];   // command, audio, block and extra words
    bool done;          // false when the driver could not act on it
};
// The latest commands taken (at most 4,096), oldest first.
const std::vector<SdDrvCommand>& SdDrvLog();
void SdDrvClearLog();
int SdDrvPathCalls();
int SdDrvBlocksTaken();
// Whether the data file was loaded, and why not.
bool SdDrvDataLoaded();
const std::string& SdDrvDataError();

// ---- The driver's state --------------------------------------------------------
int SdDrvBlockLabel(int blk);
int SdDrvStreamStatus(int ch);        // what the driver would report, overrides included
int SdDrvStreamNumber(int ch);
int SdDrvStreamVolume(int ch, int side);   // 0 left, 1 right
int32_t SdDrvTransState(int tb);

// ---- Test controls ---------------------------------------------------------------
// While held, calls stay out and their replies wait (the remote-call hold).
void SdDrvHoldReplies(bool hold);
// Reports `status` for channel `ch` instead of its own state; -1 clears.
void SdDrvForceStreamStatus(int ch, int status);
// Reports `state` for transfer block `tb`; `on` false clears.
void SdDrvForceTransState(int tb, int32_t state, bool on);
// Reports `use` as the queue use; -1 clears.
void SdDrvForceQueueUse(int use);
