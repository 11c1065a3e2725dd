// Card file formats: the 32-byte header in front of every save file, and the
// earlier product's card data file (that header and its 57,920-byte save
// image). Plain data: holders release them without destroying anything.
#pragma once
#include <type_traits>

#include "zu/zu_types.h"

// Stored format. The game-state block keeps the live header in front of the
// block; the card layer fills in and checks the rest.
struct GMcHeadaerType_ {
    u_int version;
    u_int region;
    u_short no;
    u_short is_2nd;     // 1: saved after the game was cleared
    u_int crc32;
    u_char md5sum[16];
};
static_assert(sizeof(GMcHeadaerType_) == 32);
static_assert(offsetof(GMcHeadaerType_, is_2nd) == 10);
static_assert(offsetof(GMcHeadaerType_, md5sum) == 16);

struct GMcFileType_ {
    u_char header[32];
    u_char data[57920];
};
static_assert(sizeof(GMcFileType_) == 57952);
static_assert(std::is_trivially_destructible_v<GMcFileType_>);

// Save numbers of the earlier product's layer, and the number its suspend
// save used.
enum {
    G_MC_FILE_NUM = 80,
    G_MC_FILENO_MIN = 0,
    G_MC_FILENO_MAX = 79,
    G_MC_INTERRUPT_FILENO = 99,
};
// The files of one save directory, in file-set order.
enum {
    G_MC_FILE_IN_DIR_SAVE_DATA = 0,
    G_MC_FILE_IN_DIR_ICON_DATA = 1,
    G_MC_FILE_IN_DIR_ICON_SYS = 2,
};
constexpr int G_MC_ICON_DATA_SIZE = 37764;
constexpr int G_MC_ICON_SYS_SIZE = 964;
