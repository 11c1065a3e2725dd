#include "src/nr/nr_digest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NRDigest, AbcGivesTheKnownValues) {
    char hex[34];
    std::memset(hex, '#', sizeof hex);
    EXPECT_EQ(NRDigestMD5Hex("abc", 3, hex), hex);
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex[33], '#');   // 33 bytes written, no more

    // The 128-bit value holds the digest reversed in memory ...
    NRu128 v = NRDigestMD5("abc", 3);
    const unsigned char want[16] = {0x72, 0x7f, 0xe1, 0x28, 0x7d, 0x3f, 0x96, 0xd6,
                                    0xb0, 0x4f, 0xd2, 0x3c, 0x98, 0x50, 0x01, 0x90};
    EXPECT_EQ(std::memcmp(&v, want, 16), 0);
    // ... so that, read as one number, it is the hex text's value.
    EXPECT_EQ(static_cast<u64>(v >> 64), 0x900150983cd24fb0ull);
    EXPECT_EQ(static_cast<u64>(v), 0xd6963f7d28e17f72ull);

    EXPECT_EQ(NRDigestCRC32("abc", 3), 0x352441C2u);
}

TEST(NRDigest, EmptyInput) {
    char hex[33];
    EXPECT_STREQ(NRDigestMD5Hex(nullptr, 0, hex), "d41d8cd98f00b204e9800998ecf8427e");
    NRu128 v = NRDigestMD5(nullptr, 0);
    EXPECT_EQ(static_cast<u64>(v >> 64), 0xd41d8cd98f00b204ull);
    EXPECT_EQ(NRDigestCRC32(nullptr, 0), 0u);
    EXPECT_EQ(NRDigestCRC32("", 0), 0u);
}

TEST(NRDigest, Crc32StandardCheckValue) {
    EXPECT_EQ(NRDigestCRC32("123456789", 9), 0xCBF43926u);
}

}  // namespace
