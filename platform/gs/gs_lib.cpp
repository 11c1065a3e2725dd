#include "platform/gs/gs_lib.h"

#include <initializer_list>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"

namespace {

struct GsState {
    uint64_t priv[GS_PRIV_MAX];
    uint32_t display_switches;
    void (*observer)(uint32_t);
    sceGsGParam gparam{1, SCE_GS_NTSC, SCE_GS_FIELD, 0x1b};
    uint32_t env_puts;
    sceGsDrawEnv1 last_env;
    int clear_pending;
};

GsState gs;

uint64_t frame_reg(uint64_t fbp, uint64_t fbw, uint64_t psm) { return fbp | (fbw << 16) | (psm << 24); }

}  // namespace

void GsPrivWrite(int reg, uint64_t value) {
    if (reg < 0 || reg >= GS_PRIV_MAX) return;
    gs.priv[reg] = value;
    GsRecordPrivWrite(reg, value);
    if (reg == GS_DISPFB1) {
        // A display switch ends the frame's record.
        GsRecordEndFrame();
        gs.display_switches++;
        if (gs.observer) gs.observer(gs.display_switches);
    }
}

uint64_t GsPrivRead(int reg) {
    if (reg < 0 || reg >= GS_PRIV_MAX) return 0;
    // CSR's FIELD bit shows the field being displayed.
    if (reg == GS_CSR) return (gs.priv[reg] & ~(uint64_t{1} << 13)) | (static_cast<uint64_t>(EeOddField()) << 13);
    return gs.priv[reg];
}
uint32_t GsDisplaySwitchCount() { return gs.display_switches; }
void GsSetDisplayObserver(void (*observer)(uint32_t)) { gs.observer = observer; }

int sceGsResetGraph(short, short inter, short omode, short ffmode) {
    gs.gparam.sceGsInterMode = inter;
    gs.gparam.sceGsOutMode = omode;
    gs.gparam.sceGsFFMode = ffmode;
    EeClockSetPal(omode == SCE_GS_PAL);
    return 0;
}

sceGsGParam* sceGsGetGParam() { return &gs.gparam; }

int sceGsSetDefDBuff(sceGsDBuff* db, short psm, short w, short h, short ztest, short zpsm, short clear) {
    uint64_t fbw = static_cast<uint64_t>((w + 63) / 64);
    uint64_t pages = static_cast<uint64_t>(((w + 63) / 64) * ((h + 31) / 32));
    db->draw0 = sceGsDrawEnv1{frame_reg(0, fbw, static_cast<uint64_t>(psm)), 0, 0, 0, 0};
    db->draw1 = sceGsDrawEnv1{frame_reg(pages, fbw, static_cast<uint64_t>(psm)), 0, 0, 0, 0};
    uint64_t zbp = pages * 2;
    uint64_t zbuf = zbp | (static_cast<uint64_t>(zpsm & 0xf) << 24);
    uint64_t scissor = (static_cast<uint64_t>(w - 1) << 16) | (static_cast<uint64_t>(h - 1) << 48);
    uint64_t test = ztest ? (1ull << 16) | (static_cast<uint64_t>(ztest) << 17) : 0;
    for (sceGsDrawEnv1* e : {&db->draw0, &db->draw1}) {
        e->zbuf1 = zbuf;
        e->scissor1 = scissor;
        e->xyoffset1 = (static_cast<uint64_t>(2048 - w / 2) << 4) | (static_cast<uint64_t>(2048 - h / 2) << 36);
        e->test1 = test;
    }
    db->clear = clear;
    gs.clear_pending = clear;
    return 0;
}

int sceGsPutDrawEnv(sceGsDrawEnv1* env) {
    gs.env_puts++;
    gs.last_env = *env;
    return 8;
}

int sceGsSyncPath(int, unsigned short) { return 0; }
void sceGsResetPath() {
    VifReset(1);
    GifReset();
}
uint32_t GsDrawEnvPutCount() { return gs.env_puts; }
const sceGsDrawEnv1* GsLastDrawEnv() { return &gs.last_env; }
