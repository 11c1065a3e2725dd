#include "src/game/efct/efct_inst_flow.h"

#include "src/game/efct/efct_basic.h"

namespace {

const EfctTag& operand(const EfctHeader* h, int n) { return h->core.currentTag[n]; }

}  // namespace

int EfctBasicInstEnd(EfctHeader* thisEfct) {
    EfctBasicStopInst(thisEfct);
    return EFCT_RET_CONT;
}

int EfctBasicInstLoop(EfctHeader* thisEfct) {
    thisEfct->core.currentTag = thisEfct->core.currentTagTable;
    return EFCT_RET_CONT;
}

int EfctBasicInstWaitTime(EfctHeader* thisEfct) {
    EfctHeaderCore& c = thisEfct->core;
    if (!(c.flg & EFCT_FLG_WAIT)) {
        c.flg |= EFCT_FLG_WAIT;
        c.waitTime = operand(thisEfct, 1).f;
        c.waitTimer = 0.0f;
        return EFCT_RET_CONT;
    }
    c.waitTimer += c.realTime;
    if (c.waitTimer < c.waitTime) return EFCT_RET_CONT;
    c.flg &= ~EFCT_FLG_WAIT;
    return EfctInstFinish(&thisEfct->core);
}

int EfctBasicInstSetFlag(EfctHeader* thisEfct) {
    const u32 mask = operand(thisEfct, 1).flg;
    if (operand(thisEfct, 2).i)
        thisEfct->core.flg |= mask;
    else
        thisEfct->core.flg &= ~mask;
    return EfctInstFinish(&thisEfct->core);
}
