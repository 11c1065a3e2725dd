/*
 * Computes CRC-32 through zlib, and MD5 as text or as a number, over a whole buffer in one call.
 */
#include "src/nr/nr_digest.h"

#include <zlib.h>

#include <cstring>

#include "src/digest/md5.h"

NRu32 NRDigestCRC32(const void* p_buf, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // An empty buffer gives 0 and its pointer is not read.
    if (size > 0) crc = crc32_z(crc, static_cast<const Bytef*>(p_buf), size);
    return static_cast<NRu32>(crc);
}

char* NRDigestMD5Hex(const void* p_buf, size_t size, char* p_str) {
    MD5_CTX ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, p_buf, size);
    return MD5_End(&ctx, p_str);
}

NRu128 NRDigestMD5(const void* p_buf, size_t size) {
    MD5_CTX ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, p_buf, size);
    u8 digest[16];
    MD5_Final(digest, &ctx);
    u8 bytes[16];
    // digest[0] lands in bytes[15], the most significant byte of a little-endian number.
    for (int k = 0; k < 16; k++) bytes[k] = digest[15 - k];
    NRu128 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
