// Game flags: the story's numbered bit flags and byte counters, kept in the
// game-state block so that they are saved with it.
#pragma once
#include "zu/zu_types.h"

constexpr u_int GFLAG_BIT_LOW_END = 2048;    // ids 0..2047: bits
constexpr u_int GFLAG_BYTE_END = 4096;       // ids 2048..4095: bytes
constexpr u_int GFLAG_MAX = 36000;           // ids 4096..35999: bits again

constexpr u_int GFLAG_CHAPTER = 2048;        // the chapter number
constexpr u_int GFLAG_GAME_CLEARED = 85;     // the game has been cleared once
constexpr u_int GFLAG_LEVEL_OF_HERO = 39;    // the save list shows the hero's level

// Stored format: written to the card inside the game-state block.
struct GFlagData {
    u_char fb[256];     // flags 0..2047, flag n is bit n % 8 of byte n / 8
    u_char fc[2048];    // flags 2048..4095, one byte each
    u_char fe[3988];    // flags 4096..35999
};
static_assert(sizeof(GFlagData) == 6292);
static_assert(offsetof(GFlagData, fc) == 256);
static_assert(offsetof(GFlagData, fe) == 2304);

void gFlagInit();
void gFlagQuit();
// Ids of 36000 and above are neither written nor read (they read as 0).
void gFlagSetValue(u_int flag_id, u_char value);
u_char gFlagGetValue(u_int flag_id);
// Adds `value`, clamps the sum to 0..255 and stores it back.
void gFlagIncValue(u_int flag_id, int value);
// The copy of the flags taken when a battle begins, for a retry.
void gFlagSaveStartData();
void gFlagReturnStartData();
