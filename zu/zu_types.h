// Basic integer types of the engine, with the console's names and widths.
#pragma once
#include <sys/types.h>  // u_char, u_short, u_int, u_long (64-bit on this host, as on the console)
#include <cstdint>
#include <cstddef>

typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef unsigned __int128 u_long128;

#include "platform/ee/ee_addr.h"
