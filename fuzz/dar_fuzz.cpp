// DAR archives as the data layer registers them, with the kind callbacks the
// system installs at start-up; every entry the archive names is looked up.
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
    void* dar = FuzzCopyIn(data, size);
    if (DarAddSize(dar, static_cast<u_int>(size)) == 0) {
        // Every number the table rows name, read back through the registry.
        FuzzBytes in(data, size);
        for (int i = 0; i < 5; i++) in.u32();
        const uint32_t n_data = in.u32();
        const uint32_t table = in.u32();
        for (uint32_t i = 0; i < n_data && i < 64; i++) {
            const uint64_t at = uint64_t{table} + 16u * i;
            if (at + 16 > size) break;
            FuzzBytes row(data + at, 16);
            const uint32_t no = row.u32();
            if (void* p = DarDataAddress(no)) {
                (void)DarDataSize(no);
                (void)DarDataSizeAt(p);
                (void)DarDataDepth(no);
            }
            if (TexHeader* hp = TexAddress(no)) {
                (void)TexW(hp);
                (void)TexH(hp);
                (void)TexRegTEX0(no);
            }
        }
        DarDel(dar);
    }
    FuzzFree(dar);
    return 0;
}
