// The engine's own debug output. Every diagnostic of the engine goes through
// zulibc::printf, which prints nothing; the names stay apart from the C
// library's so that the host's own output keeps working.
#pragma once

namespace zulibc {
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* s);
int putchar(int c);
}  // namespace zulibc

// The font printer of the debug screen: this system shows no debug text.
int zuFontPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
