// The packed data file's table, as the start-up check reads it from the disc
// directory.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/cdvd/cd_packfile.h"

namespace {

std::string table_path, data_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = FuzzScratchDir();
    table_path = dir + "/" + CD_PACK_TABLE_NAME;
    data_path = dir + "/" + CD_PACK_DATA_NAME;
    FuzzWriteFile(data_path, nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Written with the system calls alone: a stream would allocate and clear
    // its buffer for every input.
    const int fd = open(table_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    if (close(fd) != 0 || !written) return 0;
    // The packed data file gets the length the table claims when that is
    // small, so the table's later checks are reached too; otherwise none.
    FuzzBytes in(data, size);
    in.u32();
    in.u32();
    const uint32_t sectors = in.u32();
    if (truncate(data_path.c_str(), sectors <= 64 ? static_cast<off_t>(sectors) * 2048 : 0) != 0) return 0;
    std::string error;
    if (CdPackLoadTable(FuzzScratchDir(), error)) {
        for (int id = 0; id < 16; id++) (void)CdPackNumber(id);
        (void)CdPackTable().size();
    }
    CdPackClearTable();
    return 0;
}
