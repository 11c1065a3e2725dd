// The sound processor's remote calls the movie player makes (sd_remote.h).
#include <cstdarg>
#include <map>

#include "platform/ee/ee_kernel.h"
#include "platform/sound/sd_remote.h"

namespace {

struct BlockInput {
    bool active;
    int iop;        // IOP address of the buffer
    int size;
    int start;      // offset the input started from
    int64_t since;  // virtual time it started
    int starts;
};

struct SdRemoteWork {
    BlockInput block[2];
    std::map<std::pair<int, int>, int> values;
};
SdRemoteWork w;

// The input's current IOP address.
int block_address(const BlockInput& b) {
    if (!b.active || b.size <= 0) return b.iop + b.start;
    const int64_t bytes = (EeClockNow() - b.since) * SD_BLOCK_RATE / 1000000000;
    return b.iop + static_cast<int>((b.start + bytes) % b.size);
}

}  // namespace

int sceSdRemote(int, int command, ...) {
    va_list ap;
    va_start(ap, command);
    int result = 0;
    switch (command) {
    case 0x8010:
    case 0x8030:
    case 0x8070: {
        const int entry = va_arg(ap, int);
        const int value = va_arg(ap, int);
        w.values[{command, entry}] = value;
        break;
    }
    case 0x80E0: {
        const int core = va_arg(ap, int) & 1;
        const int mode = va_arg(ap, int);
        BlockInput& b = w.block[core];
        if ((mode & 0xF) == 2) {   // stop: the address it had reached
            result = block_address(b);
            b.active = false;
            b.start = result - b.iop;
            break;
        }
        b.iop = va_arg(ap, int);
        b.size = va_arg(ap, int);
        const int from = va_arg(ap, int);
        b.start = from >= b.iop && from < b.iop + b.size ? from - b.iop : 0;
        b.since = EeClockNow();
        b.active = true;
        b.starts++;
        break;
    }
    case 0x80F0:
        result = 1;   // voice transfers finish at once
        break;
    case 0x8100:
        result = block_address(w.block[va_arg(ap, int) & 1]);
        break;
    default:   // voice transfer, effect attributes: nothing to keep
        break;
    }
    va_end(ap);
    return result;
}

int SdRemoteValue(int command, int entry) {
    const auto it = w.values.find({command, entry});
    return it == w.values.end() ? -1 : it->second;
}
int SdRemoteBlockStarts(int core) { return w.block[core & 1].starts; }
bool SdRemoteBlockActive(int core) { return w.block[core & 1].active; }
void SdRemoteReset() { w = SdRemoteWork{}; }
