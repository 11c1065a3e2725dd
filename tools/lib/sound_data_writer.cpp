// The sound driver's data file written for the tools and tests: the default
// banks and streams the demo disc carries (platform/sound/sd_data.h).
#include "platform/sound/sd_data.h"
#include "tools/lib/tool_file.h"

namespace {

// The same for each default bank, so bank b starts at sector 3 * b.
constexpr uint32_t kBankSectors = 3;

// Shifting puts the lowest byte first whatever the host's byte order.
void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Effect range of bank `b` in the default data (see the header).
SdDataBank default_bank(uint32_t b) {
    uint32_t lo, hi;
    if (b == 0) {
        lo = 1, hi = 600;
    } else if (b <= 25) {
        // Ranges join without gaps: bank 1 has 10000 to 10009, bank 25 ends at 10249 and bank 26
        // starts at 10250.
        lo = 10000 + 10 * (b - 1), hi = lo + 9;
    } else if (b <= 37) {
        lo = 10250 + 20 * (b - 26), hi = lo + 19;
    } else if (b == 38) {
        // Banks 38 and 39 run against the numeric order: 38 has the upper ten calls, 39 the lower
        // ten.
        lo = 2010, hi = 2019;
    } else if (b == 39) {
        lo = 2000, hi = 2009;
    } else if (b <= 87) {
        lo = 2020 + 10 * (b - 40), hi = lo + 9;
    } else if (b <= 95) {
        lo = 2500 + 42 * (b - 88), hi = lo + 41;
    } else if (b == 96) {
        lo = 5005, hi = 5007;
    } else if (b == 97) {
        lo = 5000, hi = 5004;
    } else if (b <= 123) {
        lo = 5008 + 11 * (b - 98), hi = lo + 10;
    } else {
        lo = 5294, hi = 5319;
    }
    // The upper bound goes first, then the lower.
    return SdDataBank{hi, lo, kBankSectors * b, kBankSectors};
}

}  // namespace

// A 16-byte header (magic, two counts, sector total) comes first, then 16 bytes a bank and 8 a
// stream; the bank count tells where the streams begin.
std::vector<unsigned char> SdDataBytes(const SdData& data) {
    std::vector<unsigned char> out(SD_DATA_MAGIC, SD_DATA_MAGIC + 4);
    put32(out, static_cast<uint32_t>(data.banks.size()));
    put32(out, static_cast<uint32_t>(data.streams.size()));
    put32(out, data.data_sectors);
    for (const SdDataBank& b : data.banks) {
        put32(out, b.max_call);
        put32(out, b.min_call);
        put32(out, b.sector);
        put32(out, b.sectors);
    }
    for (const SdDataStream& s : data.streams) {
        put16(out, s.number);
        put16(out, s.flags);
        put32(out, s.length_ms);
    }
    return out;
}

SdData SdDataDefault() {
    SdData data;
    for (uint32_t b = 0; b < SD_DATA_DEFAULT_BANKS; b++) data.banks.push_back(default_bank(b));
    // Equals the end of the last bank, since the banks lie back to back from sector 0.
    data.data_sectors = kBankSectors * SD_DATA_DEFAULT_BANKS;
    for (uint32_t n = 0; n < 3000; n++) {
        // Streams 0 to 299 loop and carry length 0. The rest cycle through 2000 to 5500 ms: stream
        // 300 (300 % 8 = 4) gets 4000.
        if (n < 300) data.streams.push_back(SdDataStream{static_cast<uint16_t>(n), SD_STREAM_LOOPS, 0});
        else data.streams.push_back(SdDataStream{static_cast<uint16_t>(n), 0, 2000 + (n % 8) * 500});
    }
    return data;
}

bool SdDataWriteDefault(const std::string& dir, std::string& error) {
    std::vector<unsigned char> bytes = SdDataBytes(SdDataDefault());
    return ToolWriteFile(dir + "/" + SD_DATA_NAME, bytes, error);
}
