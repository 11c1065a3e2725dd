#include "platform/ee/ee_printf.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

constexpr size_t kKeep = 64;

// The latest lines, trimmed to kKeep in batches: dropping the oldest line on
// every print moved all the others each time.
std::vector<std::string> printed;
// The lines of the last clear, kept for their storage: a program that clears
// the log often (a test, a fuzz input's every step) prints into them again
// instead of allocating each line anew.
std::vector<std::string> spare;

void trim() {
    if (printed.size() > kKeep) printed.erase(printed.begin(), printed.end() - static_cast<long>(kKeep));
}

}  // namespace

int scePrintf(const char* fmt, ...) {
    if (!fmt) return 0;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0) return n;
    std::fputs(text, stderr);
    if (printed.size() >= 2 * kKeep) trim();
    if (spare.empty()) {
        printed.emplace_back(text);
    } else {
        printed.push_back(std::move(spare.back()));
        spare.pop_back();
        printed.back().assign(text);
    }
    return n;
}

const std::vector<std::string>& EePrintfLog() {
    trim();
    return printed;
}

void EePrintfClear() {
    for (std::string& line : printed) spare.push_back(std::move(line));
    printed.clear();
}
