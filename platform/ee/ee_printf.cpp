#include "platform/ee/ee_printf.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

constexpr size_t kKeep = 64;

// The latest lines, trimmed to kKeep in batches: dropping the oldest line on
// every print moved all the others each time.
std::vector<std::string> printed;
// Lines cleared or trimmed away, kept for their storage: later lines are
// printed into them, so a program that prints steadily (a fuzz target's
// refusals, input after input) stops allocating once the log has been full.
std::vector<std::string> spare;

void trim() {
    if (printed.size() <= kKeep) return;
    const auto cut = printed.end() - static_cast<long>(kKeep);
    for (auto it = printed.begin(); it != cut; ++it) spare.push_back(std::move(*it));
    printed.erase(printed.begin(), cut);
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
