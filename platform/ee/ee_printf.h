// The console's debug-console output (scePrintf). The host writes it to
// standard error, as the development console would show it, and keeps the
// latest lines for tests.
#pragma once
#include <string>
#include <vector>

int scePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The texts printed since the last clear (at most the latest 64).
const std::vector<std::string>& EePrintfLog();
void EePrintfClear();
