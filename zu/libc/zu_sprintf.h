// The engine's formatted printing. It follows the C library's printf rules
// for flags, width and precision, with these differences: floating-point
// values are formatted in single precision by the engine's own digit
// generator (at most 18 significant digits, halves rounded up, values at or
// above 2^60 shown as eighteen nines); %b prints binary; %p prints at least
// eight hex digits; D, I (signed) and U, Z (unsigned) are 64-bit conversions;
// a null string prints "(null)"; NaN and infinity print "(NaN)" and
// "(Infinity)"; an unknown conversion character is copied as it is.
//
// There is no size limit: the caller's buffer must hold the result. The
// format must never be text from data (messages, card or file names), as %n
// writes through an argument: print such text with "%s".
#pragma once
#include <cstdarg>

namespace zulibc {

// Writes the text and a closing NUL; returns the characters written, NUL not
// counted. A null `str` only counts.
int sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vsprintf(char* str, const char* format, va_list ap) __attribute__((format(printf, 2, 0)));

}  // namespace zulibc
