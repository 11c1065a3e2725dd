// MD5 message digest (RFC 1321) with the usual context interface.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

typedef struct md5_state_s {
    u32 count[2];      // bits hashed so far, low word first
    u32 state[4];      // A, B, C, D
    u8 buffer[64];     // input not yet processed
} MD5_CTX;

void MD5_Init(MD5_CTX* pms);
void MD5_Update(MD5_CTX* pms, const void* data, size_t nbytes);
// Pads, then writes the 16 digest bytes.
void MD5_Final(u8 digest[16], MD5_CTX* pms);
// MD5_Final, then the digest as 32 lowercase hex digits and a NUL (33 bytes).
char* MD5_End(MD5_CTX* pctx, char* hexdigest);
// 1 when both contexts hold the same count, state and buffer bytes.
int MD5_Equal(const MD5_CTX* pctx1, const MD5_CTX* pctx2);
