// Texture files: one texture entry of an archive, registered by the texture
// callback and read through the register builders the draw code uses.
#include "fuzz/fuzz_support.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_tex.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    zuInitHeap();
    TexInit();
    DarInit();
    DarAddKindFunc(2, TexAdd, TexDel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The entry number is taken from the header as the texture layer keys by it.
    FuzzBytes in(data, size);
    const uint32_t no = in.u32();
    if (FuzzDarWrap(data, size, no ? no : 1, 2)) {
        if (TexHeader* hp = TexAddress(no)) {
            (void)TexW(hp);
            (void)TexH(hp);
            (void)TexTBW(hp);
            (void)TexTPSM(hp);
            (void)TexTW(hp);
            (void)TexTH(hp);
            (void)TexCPSM(hp);
            (void)TexRegSCISSOR(no);
            (void)TexRegTRXREG(no);
            (void)TexRegXYOFFSET(no, 0, 0);
            (void)TexRegCLAMP(no, 1, 1);
            (void)TexRegTEX0(no);
            (void)TexRegFRAME(no);
            (void)TexRegZBUF(no);
        }
    }
    FuzzDarRelease();
    return 0;
}
