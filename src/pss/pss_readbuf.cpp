// The stream movie player's file read ring.
#include "src/pss/pss_readbuf.h"

void readBufCreate(ReadBuf* rb) {
    rb->put = rb->count = 0;
    rb->size = PSS_READ_BUF;
}

void readBufDelete(ReadBuf*) {}

int readBufBeginPut(ReadBuf* rb, u8** ptr) {
    // The free total may run past the ring's end, so it isn't necessarily one contiguous stretch.
    const int free = rb->size - rb->count;
    if (free > 0) *ptr = rb->data + rb->put;
    return free;
}

int readBufEndPut(ReadBuf* rb, int n) {
    const int free = rb->size - rb->count;
    if (n > free) n = free;
    rb->put = (rb->put + n) % rb->size;
    rb->count += n;
    return n;
}

int readBufBeginGet(ReadBuf* rb, u8** ptr) {
    // The read position isn't stored: it is put less count, with size added to stay non-negative
    // after a wrap. With put 0x10000 and count 0x20000 it is 0x40000.
    if (rb->count > 0) *ptr = rb->data + (rb->put - rb->count + rb->size) % rb->size;
    return rb->count;
}

int readBufEndGet(ReadBuf* rb, int n) {
    if (n > rb->count) n = rb->count;
    rb->count -= n;
    return n;
}

int readBufGetPutSize(ReadBuf* rb, int max) { return max < rb->size - rb->put ? max : rb->size - rb->put; }
