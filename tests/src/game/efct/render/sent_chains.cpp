/*
 * Wraps TaskAddDmaSend so that each non-null packet for channel 1 is decoded and appended to
 * sentChains, in queue order, before the call goes on unchanged to the real function.
 */
#include <cstring>

#include "src/sys/s_task.h"
#include "tests/src/game/efct/render/render_fixture.h"
#include "tests/support/wrap_real.h"

std::vector<SentChain> sentChains;

TEST_WRAP_REAL(TaskAddDmaSend);

extern "C" {
void __real__Z14TaskAddDmaSendiiPvi(int chno, int tte, void* packet, int buf_flag);
void __wrap__Z14TaskAddDmaSendiiPvi(int chno, int tte, void* packet, int buf_flag) {
    if (chno == 1 && packet) {
        SentChain s;
        s.chain = PktDecodeChain(packet);
        s.at = packet;
        std::memcpy(s.head, packet, sizeof s.head);
        sentChains.push_back(s);
    }
    __real__Z14TaskAddDmaSendiiPvi(chno, tte, packet, buf_flag);
}
}
