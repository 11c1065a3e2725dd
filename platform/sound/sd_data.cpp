/*
 * Reads a sound data image into banks and streams, checking the header, then the exact length,
 * then each record. Results gather in a local object, so a failed parse leaves out untouched and
 * sets only the reason.
 */
#include "platform/sound/sd_data.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Built from single bytes, so neither alignment nor the host's byte order matters.
uint32_t get32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool SdDataParse(const unsigned char* bytes, size_t size, SdData& out, std::string& error) {
    if (!bytes || size < sizeof(SdDataHeader) || std::memcmp(bytes, SD_DATA_MAGIC, 4) != 0) {
        error = "no sound data header";
        return false;
    }
    uint32_t banks = get32(bytes + 4), streams = get32(bytes + 8);
    SdData data;
    data.data_sectors = get32(bytes + 12);
    if (banks < 1 || banks > static_cast<uint32_t>(SD_DATA_MAX_BANKS)) {
        error = std::to_string(banks) + " banks";
        return false;
    }
    if (streams > static_cast<uint32_t>(SD_DATA_MAX_STREAMS)) {
        error = std::to_string(streams) + " streams";
        return false;
    }
    // Once the length matches exactly, the record loops below can read without bounds checks of
    // their own.
    if (size != sizeof(SdDataHeader) + 16 * size_t{banks} + 8 * size_t{streams}) {
        error = "its length does not fit its bank and stream counts";
        return false;
    }
    const unsigned char* p = bytes + sizeof(SdDataHeader);
    for (uint32_t i = 0; i < banks; i++, p += 16) {
        SdDataBank b{get32(p), get32(p + 4), get32(p + 8), get32(p + 12)};
        // The start is tested before the subtraction so that it cannot wrap. With 375 data
        // sectors, 3 sectors from 372 pass and 3 from 374 do not.
        if (b.min_call > b.max_call || b.sectors == 0 || b.sector > data.data_sectors ||
            b.sectors > data.data_sectors - b.sector) {
            error = "bank " + std::to_string(i) + " is malformed";
            return false;
        }
        data.banks.push_back(b);
    }
    for (uint32_t i = 0; i < streams; i++, p += 8) {
        SdDataStream s{get16(p), get16(p + 2), get32(p + 4)};
        // Duplicates fail too; the driver's binary search relies on this order.
        if (i > 0 && s.number <= data.streams.back().number) {
            error = "stream " + std::to_string(s.number) + " is out of order";
            return false;
        }
        data.streams.push_back(s);
    }
    out = std::move(data);
    return true;
}
