// Command-line helpers shared by the data tools.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

// A whole unsigned 32-bit number in decimal, hex (0x) or octal; no sign, no
// trailing characters.
inline bool ToolParseU32(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}
