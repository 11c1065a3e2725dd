#include "src/sys/s_mpg_control.h"

#include <cstring>

#include "platform/pkt/libpkt.h"
#include "platform/vif/vu_program.h"

namespace {

struct Work {
    int mpg0code;
    int mpg1code;
};

// Nothing is resident at power-on; 0 is a real program (the model's), so
// "none" is -1. A soft reset keeps the micro memory, and with it the record.
Work d = {-1, -1};

int load(int* resident, int id) {
    if (*resident == id) return 0;
    *resident = id;
    return 1;
}

}  // namespace

int GetCurrentMpg0Code() { return d.mpg0code; }
void SetCurrentMpg0Code(int id) { d.mpg0code = id; }
int GetCurrentMpg1Code() { return d.mpg1code; }
void SetCurrentMpg1Code(int id) { d.mpg1code = id; }
int LoadMpg0Code(int id) { return load(&d.mpg0code, id); }
int LoadMpg1Code(int id) { return load(&d.mpg1code, id); }

void MpgLoadChainBuild(u_long128* chain, const VuProgram* prog) {
    const int qwc = MpgLoadChainQwc(static_cast<int>(prog->instrs));
    std::memset(static_cast<void*>(chain), 0, static_cast<size_t>(qwc) * 16);
    const u_long tag = static_cast<u_long>(qwc - 1) | u_long{6} << 28;   // RET
    chain[0] = static_cast<u_long128>(static_cast<u_long>(VifCodeMpg(prog->instrs, 0)) << 32) << 64 | tag;
    VuProgramImage(1, prog, &chain[1]);
}

void MpgCallAndRun(sceVif1Packet* pk, int id, const u_long128* chain, const void* block, u_int qwc) {
    sceVif1PkCall(pk, chain, 0);
    sceVif1PkAddCode(pk, VIF_CODE_NOP);
    sceVif1PkAddCode(pk, VIF_CODE_NOP);
    SetCurrentMpg1Code(id);
    sceVif1PkRef(pk, block, qwc, 0);
    sceVif1PkAddCode(pk, 0x01000101u);                        // STCYCL 1,1
    sceVif1PkAddCode(pk, 0x6C000000u | (qwc & 0xFF) << 16);   // UNPACK V4-32 to 0
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_CODE_NOP);
    sceVif1PkAddCode(pk, 0x14000000u);                        // MSCAL 0
}
