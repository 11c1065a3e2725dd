// The packed data file's table, as the start-up check reads it from the disc
// directory.
#include <unistd.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/cdvd/cd_packfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = FuzzScratchDir();
    FuzzWriteFile(dir + "/" + CD_PACK_TABLE_NAME, data, size);
    // The packed data file gets the length the table claims when that is
    // small, so the table's later checks are reached too.
    const std::string data_path = dir + "/" + CD_PACK_DATA_NAME;
    FuzzWriteFile(data_path, nullptr, 0);
    FuzzBytes in(data, size);
    in.u32();
    in.u32();
    const uint32_t sectors = in.u32();
    if (sectors <= 64 && truncate(data_path.c_str(), static_cast<off_t>(sectors) * 2048) != 0) return 0;
    std::string error;
    if (CdPackLoadTable(dir, error)) {
        for (int id = 0; id < 16; id++) (void)CdPackNumber(id);
        (void)CdPackTable().size();
    }
    CdPackClearTable();
    return 0;
}
