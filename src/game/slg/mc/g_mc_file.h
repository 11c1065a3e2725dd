// The earlier product's card data file: a 32-byte header and the 57,920-byte
// save image. Plain data: holders release it without destroying anything.
#pragma once
#include <type_traits>

#include "zu/zu_types.h"

struct GMcFileType_ {
    u_char header[32];
    u_char data[57920];
};
static_assert(sizeof(GMcFileType_) == 57952);
static_assert(std::is_trivially_destructible_v<GMcFileType_>);
