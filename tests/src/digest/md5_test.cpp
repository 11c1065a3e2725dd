/*
 * Checks MD5 hashing through its init, update and end calls. A helper hashes a string in one
 * update; its result is held against known digests and then serves as the reference for the same
 * bytes fed in uneven pieces. The last test compares contexts that are still running.
 */
#include "src/digest/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string md5_hex(const std::string& text) {
    MD5_CTX ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, text.data(), text.size());
    // Room for 32 hex digits and the terminator; MD5_End hands back the buffer it was given.
    char hex[33];
    EXPECT_EQ(MD5_End(&ctx, hex), hex);
    return hex;
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(md5_hex(c.text), c.digest) << '"' << c.text << '"';
}

// Feeding the bytes in pieces that straddle the 64-byte blocks (and the
// 56-byte padding boundary) gives the digest of the whole.
TEST(Md5, PiecewiseUpdatesMatchOneUpdate) {
    std::string text;
    for (int i = 0; i < 300; i++) text += static_cast<char>('a' + i % 26);
    // A tail of 55 bytes plus the 0x80 byte and the 8-byte length fills 64 exactly; 56 needs a
    // further block, and 119 is 64 + 55.
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 300u}) {
        std::string whole = md5_hex(text.substr(0, len));
        MD5_CTX ctx;
        MD5_Init(&ctx);
        // Steps run 1, 4, 7, 10, 13, 16, 19, 5 and are never 0, so the loop ends; min trims the
        // last piece.
        for (size_t at = 0, step = 1; at < len; at += step, step = step % 17 + 3)
            MD5_Update(&ctx, text.data() + at, std::min(step, len - at));
        char hex[33];
        EXPECT_EQ(std::string(MD5_End(&ctx, hex)), whole) << len;
    }
}

TEST(Md5, EqualComparesCountStateAndBuffer) {
    MD5_CTX a;
    MD5_Init(&a);
    MD5_Update(&a, "abc", 3);
    MD5_CTX b;
    std::memcpy(&b, &a, sizeof a);
    EXPECT_EQ(MD5_Equal(&a, &b), 1);
    MD5_Update(&b, "d", 1);
    EXPECT_EQ(MD5_Equal(&a, &b), 0);

    // Two contexts fed the same bytes separately are equal too.
    MD5_CTX c;
    MD5_Init(&c);
    // Equality must depend on the bytes fed, not on how they were split.
    MD5_Update(&c, "ab", 2);
    MD5_Update(&c, "c", 1);
    EXPECT_EQ(MD5_Equal(&a, &c), 1);
}

}  // namespace
