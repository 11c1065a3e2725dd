// The sound driver's data file "\SD.BIN" in the host's own format. It stands
// in for the console driver's data: the effect banks the driver can load into
// its memory blocks and the streams it can play, with the length of each, so
// that stream states run their course in virtual time. The host has no audio
// output, so banks carry no samples: each bank record gives the bank's place
// and length in sectors of the (virtual) bank data, which the driver checks
// and takes its load time from.
//
// SD.BIN, little-endian:
//   0   char[4]  "ZSD1"
//   4   u32      number of banks (1 to SD_DATA_MAX_BANKS), bank n is record n
//   8   u32      number of streams (at most SD_DATA_MAX_STREAMS)
//   12  u32      sectors of bank data
//   16  16 bytes per bank: u32 highest effect number, u32 lowest effect number,
//                u32 first sector, u32 sectors (at least 1, inside the bank data)
//   ..  8 bytes per stream, by ascending number: u16 stream number,
//                u16 flags (bit 0: loops, never ends), u32 length in milliseconds
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* SD_DATA_NAME = "SD.BIN";
constexpr char SD_DATA_MAGIC[4] = {'Z', 'S', 'D', '1'};
constexpr int SD_DATA_MAX_BANKS = 1019;      // labels 1019 and above are states, not banks
constexpr int SD_DATA_MAX_STREAMS = 65536;   // stream numbers are 16 bits
constexpr int SD_DATA_DEFAULT_BANKS = 125;
constexpr uint16_t SD_STREAM_LOOPS = 1;

struct SdDataHeader {
    char magic[4];
    uint32_t banks;
    uint32_t streams;
    uint32_t data_sectors;
};
static_assert(sizeof(SdDataHeader) == 16);

struct SdDataBank {
    uint32_t max_call;
    uint32_t min_call;
    uint32_t sector;
    uint32_t sectors;
};
static_assert(sizeof(SdDataBank) == 16);

struct SdDataStream {
    uint16_t number;
    uint16_t flags;
    uint32_t length_ms;
};
static_assert(sizeof(SdDataStream) == 8);

struct SdData {
    uint32_t data_sectors = 0;
    std::vector<SdDataBank> banks;
    std::vector<SdDataStream> streams;
};

// Checks and reads a data file image; false with a reason when it breaks a
// rule above.
bool SdDataParse(const unsigned char* bytes, size_t size, SdData& out, std::string& error);
// The writers below are the tools library's (tools/lib), for the data tools
// and the tests; the runtime only parses.
std::vector<unsigned char> SdDataBytes(const SdData& data);

// The data the host's discs carry: 125 banks of 3 sectors each (bank n at
// sector 3n): bank 0 the resident effects 1 to 600, banks 1 to 37 the event
// effects 10000 to 10489, banks 38 to 95 the enemy effects 2000 to 2835
// (voices from 2500 on), banks 96 to 124 the attack effects 5000 to 5319; and
// streams 0 to 2999, of which 0 to 299 loop and the rest last 2 to 5.5 seconds.
SdData SdDataDefault();
// Writes the default data file into `dir` as SD.BIN.
bool SdDataWriteDefault(const std::string& dir, std::string& error);
