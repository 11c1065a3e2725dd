// The packed data file on the host: "filedata.bin" holds the packed files
// back to back, each starting on a 2048-byte sector, and "filedata.tbl"
// beside it holds their sector records, which the console program carried
// compiled in. The packer writes both; the host entry point loads and checks
// the table before the system starts, and the engine's file table takes its
// records from here.
//
// filedata.tbl, little-endian:
//   0  char[4]  "ZFT1"
//   4  u32      number of records (at most CD_PACK_MAX_FILES)
//   8  u32      sectors of the packed data file
//   12 u32      0
//   16 u64[n]   records in data-id order: bits 0-15 file number, 16-39 first
//               sector, 40-63 size in sectors
// Data id i has file number i + 1 + i / 7 (1, 2, ... skipping multiples of 8);
// record i starts where record i - 1 ends, the first at sector 0.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr const char* CD_PACK_DATA_NAME = "filedata.bin";
constexpr const char* CD_PACK_TABLE_NAME = "filedata.tbl";
constexpr char CD_PACK_MAGIC[4] = {'Z', 'F', 'T', '1'};
constexpr int CD_PACK_MAX_FILES = 2343;
constexpr uint32_t CD_PACK_MAX_SECTORS = 0xFFFFFF;   // 24-bit sector and size fields

struct CdPackTableHeader {
    char magic[4];
    uint32_t count;
    uint32_t sectors;
    uint32_t reserved;
};
static_assert(sizeof(CdPackTableHeader) == 16);

struct CdPackEntry {
    std::string name;                  // for listings only
    std::vector<unsigned char> bytes;
};

// File number of a data id.
uint32_t CdPackNumber(int data_id);
// Record word of (number, sector, size).
uint64_t CdPackRecord(uint32_t number, uint32_t sector, uint32_t size);

// Writes filedata.bin and filedata.tbl into `dir` (which must exist). The
// writers are the tools library's (tools/lib), for the data tools and tests.
bool CdPackWrite(const std::string& dir, const std::vector<CdPackEntry>& files, std::string& error);
// Reads filedata.tbl of `dir` and checks it against the rules above and the
// length of filedata.bin; on success the records become the loaded table.
bool CdPackLoadTable(const std::string& dir, std::string& error);
// The loaded records (empty when none was loaded).
const std::vector<uint64_t>& CdPackTable();
void CdPackClearTable();

// The test disc, the base the test programs boot: the sixteen files the
// engine names itself (data ids 0 to 15) with small generated contents,
// packed into `dir` (created when missing). The demo disc (mk::WriteDemoDisc,
// tools/lib/demo_disc.h) is this disc with the demo's own files added.
// The archives (data ids 9 to 15) are DAR archives of three plain entries
// numbered 100 * id + 0, 1 and 2; data files 11 to 14 and 22 also carry what
// the boot sequence and the title read (docs/boot.md). `extra` adds files at
// data ids above 15; the ids between stay empty.
bool CdPackWriteTestDisc(const std::string& dir, std::string& error,
                         const std::vector<std::pair<int, CdPackEntry>>& extra = {});
