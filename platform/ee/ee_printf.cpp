#include "platform/ee/ee_printf.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

constexpr size_t kKeep = 64;
constexpr size_t kLineMax = 1024;   // a line's text, its NUL included

// The latest lines, trimmed to kKeep in batches: dropping the oldest line on
// every print moved all the others each time.
std::vector<std::string> printed;
// Lines cleared or trimmed away, kept for their storage: later lines are
// printed into them.
std::vector<std::string> spare;

// The log's whole storage, taken at its first use: every line the log can
// hold, each as long as a line can be. A print then allocates nothing, so a
// program that prints steadily (a fuzz target's refusals, input after
// input, each costing a heap-wide leak check if it ended with more
// allocations than frees) never allocates for it.
void set_up() {
    if (printed.capacity() != 0) return;
    printed.reserve(2 * kKeep);
    spare.reserve(2 * kKeep);
    spare.resize(2 * kKeep);
    for (std::string& line : spare) line.reserve(kLineMax);
}

void trim() {
    if (printed.size() <= kKeep) return;
    const auto cut = printed.end() - static_cast<long>(kKeep);
    for (auto it = printed.begin(); it != cut; ++it) spare.push_back(std::move(*it));
    printed.erase(printed.begin(), cut);
}

}  // namespace

int scePrintf(const char* fmt, ...) {
    if (!fmt) return 0;
    char text[kLineMax];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0) return n;
    std::fputs(text, stderr);
    set_up();
    if (printed.size() >= 2 * kKeep) trim();
    printed.push_back(std::move(spare.back()));
    spare.pop_back();
    printed.back().assign(text);
    return n;
}

const std::vector<std::string>& EePrintfLog() {
    trim();
    return printed;
}

void EePrintfClear() {
    set_up();
    for (std::string& line : printed) spare.push_back(std::move(line));
    printed.clear();
}
