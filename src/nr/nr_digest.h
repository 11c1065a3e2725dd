// Check values over a byte buffer, as the save files store them.
#pragma once
#include <cstddef>

#include "src/nr/nr_types.h"

// CRC-32 of ISO 3309 / ITU-T V.42 (zlib's crc32 started from its initial value).
NRu32 NRDigestCRC32(const void* p_buf, size_t size);
// MD5 as 32 lowercase hex digits and a NUL (33 bytes) into p_str; returns p_str.
char* NRDigestMD5Hex(const void* p_buf, size_t size, char* p_str);
// MD5 with its bytes reversed: byte k in memory is digest byte 15 - k, so the
// value read as one number equals the hex text read as a number. A save that
// stores the value as it lies in memory holds the digest in reverse order.
NRu128 NRDigestMD5(const void* p_buf, size_t size);
