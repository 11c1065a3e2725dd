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
