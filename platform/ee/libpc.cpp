#include "platform/ee/libpc.h"

#include <cstdint>
#include <ctime>

namespace {

constexpr int64_t kCpuHz = 294912000;

struct PcWork {
    int control;
    uint32_t base0, base1;  // counter values at the start
    int64_t start_ns;       // host thread time at the start
    bool running;
};
PcWork s_Pc;

int64_t ThreadNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool CountsCycles(int control) {
    return (control & SCE_PC_CTE) && ((control >> 5) & 0x1F) == 1 && (control & SCE_PC_U0);
}

}  // namespace

void scePcStart(int control, int counter0, int counter1) {
    s_Pc.control = control;
    s_Pc.base0 = static_cast<uint32_t>(counter0);
    s_Pc.base1 = static_cast<uint32_t>(counter1);
    s_Pc.start_ns = ThreadNs();
    s_Pc.running = true;
}

void scePcStop() {
    s_Pc.base0 = static_cast<uint32_t>(scePcGetCounter0());
    s_Pc.running = false;
}

int scePcGetCounter0() {
    if (!s_Pc.running || !CountsCycles(s_Pc.control)) return static_cast<int>(s_Pc.base0);
    int64_t cycles = (ThreadNs() - s_Pc.start_ns) * kCpuHz / 1000000000;
    return static_cast<int>(s_Pc.base0 + static_cast<uint32_t>(cycles));
}

int scePcGetCounter1() { return static_cast<int>(s_Pc.base1); }
