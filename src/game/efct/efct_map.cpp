#include "src/game/efct/efct_map.h"

#include "src/game/efct/efct_basic.h"

// Filled in with the effect runtime.
void EfctMapStart(int) {}
void EfctMapStop(int) {}
int EfctMapCheckHitInfo(EfctHeader*) { return 0; }
void EfctMapCloneWorkInit() {}
void EfctMapCloneWorkDestroy() {}

void EfctEventChildFlagSwitch(EfctHeader* header, u32 flag, int onoff) {
    struct Bits {
        u32 flag;
        int onoff;
    } bits = {flag, onoff};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) {
            const Bits* b = static_cast<const Bits*>(d);
            if (b->onoff)
                h->core.flg |= b->flag;
            else
                h->core.flg &= ~b->flag;
            return h;
        },
        &bits);
}
