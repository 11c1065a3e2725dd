// The packed data file's table, as the start-up check reads it from the disc
// directory.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/cdvd/cd_packfile.h"

namespace {

// Both files stay open for the whole run: each input rewrites the table in
// place and resizes the packed data file only when its length changes, two
// or three system calls instead of five.
int table_fd = -1, data_fd = -1;
off_t data_size = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = FuzzScratchDir();
    table_fd = open((dir + "/" + CD_PACK_TABLE_NAME).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    data_fd = open((dir + "/" + CD_PACK_DATA_NAME).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (table_fd < 0 || data_fd < 0) return 0;
    if (ftruncate(table_fd, static_cast<off_t>(size)) != 0) return 0;
    if (size && pwrite(table_fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    // The packed data file gets the length the table claims when that is
    // small, so the table's later checks are reached too; otherwise none.
    FuzzBytes in(data, size);
    in.u32();
    in.u32();
    const uint32_t sectors = in.u32();
    const off_t want = sectors <= 64 ? static_cast<off_t>(sectors) * 2048 : 0;
    if (want != data_size) {
        if (ftruncate(data_fd, want) != 0) return 0;
        data_size = want;
    }
    std::string error;
    if (CdPackLoadTable(FuzzScratchDir(), error)) {
        for (int id = 0; id < 16; id++) (void)CdPackNumber(id);
        (void)CdPackTable().size();
    }
    CdPackClearTable();
    return 0;
}
