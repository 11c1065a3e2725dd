#include "src/map3d/debug/io.h"

#include <cstring>

#include "src/sys/s_data.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int PAD = 64;
// A host that keeps reporting a size but delivers nothing is given up on.
constexpr int TRIES = 8;

struct IoWork {
    char name[IO_NAME_SIZE];   // the last file Load0 read, empty for none
    int size;
};

IoWork w;

void forget() { w = IoWork{}; }

void remember(const char* name, int size) {
    size_t len = std::strlen(name);
    if (len >= sizeof w.name) return;   // cannot be matched later: not kept
    std::memcpy(w.name, name, len + 1);
    w.size = size;
}

}  // namespace

void IoInit() { forget(); }
void IoQuit() { forget(); }

void* Load0(const char* name) {
    forget();
    if (!name) return nullptr;
    for (int i = 0; i < TRIES; i++) {
        int size = HdDataSize(name);
        if (size <= 0 || size > 0x7FFFFFFF - PAD) break;
        void* buf = zuCalloc(1, size + PAD);
        if (!buf) break;
        if (HdDataLoad(name, buf, size, 0)) {
            remember(name, size);
            return buf;
        }
        zuFree(buf);
    }
    zulibc::printf("Load0: cannot read %s\n", name);
    return nullptr;
}

int Load0Size(const char* name) {
    if (!name) return 0;
    if (w.name[0] && std::strcmp(name, w.name) == 0) return w.size;
    return HdDataSize(name);
}
