// The stream movie player's file read ring: the main loop reads the movie
// file into it in 64 KiB pieces and the demultiplexer takes whole packs out.
#pragma once
#include "zu/zu_types.h"

constexpr int PSS_READ_BUF = 0x50000;

struct ReadBuf {
    alignas(64) u8 data[PSS_READ_BUF];
    int put;     // next write position
    int count;   // bytes held
    int size;
};

void readBufCreate(ReadBuf* rb);
void readBufDelete(ReadBuf* rb);
// The free bytes; `ptr` is the write position when any are free.
int readBufBeginPut(ReadBuf* rb, u8** ptr);
// Accounts `n` written bytes (at most the free space); the amount taken.
int readBufEndPut(ReadBuf* rb, int n);
// The bytes held; `ptr` is the oldest of them when any are held.
int readBufBeginGet(ReadBuf* rb, u8** ptr);
// Removes `n` bytes (at most those held); the amount removed.
int readBufEndGet(ReadBuf* rb, int n);
// The contiguous room from the write position to the ring's end, up to `max`.
int readBufGetPutSize(ReadBuf* rb, int max);
