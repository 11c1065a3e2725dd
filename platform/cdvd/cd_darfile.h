// DAR archives on the host side: the builder behind tools/mkdar, the demo
// disc and the test fixtures (in the tools library, tools/lib).
//
// An archive, little-endian:
//   0   32-byte header: id, revision, size, no, n_data, offset (of the entry
//       table from the header), two padding words
//   32  n_data 16-byte rows: entry number, kind, offset of the entry's data
//       from the row itself, size of the data in bytes
//   ... entry data in row order, each starting on a 16-byte boundary (texture
//       images are sent to the GS in place and need it)
// The header's size is the archive's length, padded to 16 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t CD_DAR_ID = 0x00524144u;   // "DAR\0"
constexpr uint32_t CD_DAR_REVISION = 1;
constexpr uint32_t CD_DAR_HEADER_SIZE = 32;
constexpr uint32_t CD_DAR_ROW_SIZE = 16;
constexpr uint32_t CD_DAR_ALIGN = 16;
constexpr uint32_t CD_DAR_KINDS = 8;

struct CdDarEntry {
    uint32_t no = 0;
    uint32_t kind = 0;                 // 0 to 7
    std::vector<unsigned char> bytes;
};

// Builds an archive; false (and a reason) for a kind above 7, an entry
// number used twice, or an archive beyond 4 GiB.
bool CdDarBuild(const std::vector<CdDarEntry>& entries, uint32_t archive_no, std::vector<unsigned char>& out,
                std::string& error);

// Byte offset of entry i's table row in a built archive, for tools and tests
// that inspect or damage one.
inline uint32_t CdDarRowOffset(uint32_t i) { return CD_DAR_HEADER_SIZE + CD_DAR_ROW_SIZE * i; }
