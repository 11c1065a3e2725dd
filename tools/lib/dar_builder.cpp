/*
 * Packs entries into one archive: a header, a row for each entry, then the aligned data blocks. A
 * first pass checks the entries and adds up the size. The output is sized and filled only after
 * that, so a rejected list leaves it untouched.
 */
#include "platform/cdvd/cd_darfile.h"

#include <algorithm>
#include <cstddef>
#include <set>

namespace {

// Low byte first; the buffer must already hold these four bytes.
void put32(std::vector<unsigned char>& b, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + static_cast<uint64_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Rounds up; a multiple stays as it is.
uint64_t align(uint64_t v) { return (v + CD_DAR_ALIGN - 1) / CD_DAR_ALIGN * CD_DAR_ALIGN; }

}  // namespace

bool CdDarBuild(const std::vector<CdDarEntry>& entries, uint32_t archive_no, std::vector<unsigned char>& out,
                std::string& error) {
    std::set<uint32_t> numbers;
    uint64_t table_end = CD_DAR_HEADER_SIZE + uint64_t{CD_DAR_ROW_SIZE} * entries.size();
    uint64_t size = align(table_end);
    for (const CdDarEntry& e : entries) {
        if (e.kind >= CD_DAR_KINDS) {
            error = "entry " + std::to_string(e.no) + " has kind " + std::to_string(e.kind) + " (0 to 7)";
            return false;
        }
        if (!numbers.insert(e.no).second) {
            error = "entry number " + std::to_string(e.no) + " is used twice";
            return false;
        }
        // Must advance just as `data` does below, or the copies would overrun the buffer.
        size = align(size + e.bytes.size());
    }
    // The header and rows store sizes and offsets in 32 bits.
    if (size > 0xFFFFFFF0u) {
        error = "the archive would exceed 4 GiB";
        return false;
    }
    out.assign(static_cast<size_t>(size), 0);
    put32(out, 0, CD_DAR_ID);
    put32(out, 4, CD_DAR_REVISION);
    put32(out, 8, static_cast<uint32_t>(size));
    put32(out, 12, archive_no);
    put32(out, 16, static_cast<uint32_t>(entries.size()));
    put32(out, 20, CD_DAR_HEADER_SIZE);
    uint64_t data = align(table_end);
    for (size_t i = 0; i < entries.size(); i++) {
        const CdDarEntry& e = entries[i];
        uint64_t row = CdDarRowOffset(static_cast<uint32_t>(i));
        put32(out, row, e.no);
        put32(out, row + 4, e.kind);
        // Counted from the row itself, not the archive's start.
        put32(out, row + 8, static_cast<uint32_t>(data - row));
        put32(out, row + 12, static_cast<uint32_t>(e.bytes.size()));
        std::copy(e.bytes.begin(), e.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(data));
        // An empty entry adds nothing, so the next one gets the same position.
        data = align(data + e.bytes.size());
    }
    return true;
}
