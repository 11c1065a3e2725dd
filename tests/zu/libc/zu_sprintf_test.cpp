/*
 * Runs the engine's own sprintf and vsprintf over literal formats and compares the text with what
 * is expected. Nearly every check goes through one variadic helper, which also holds the returned
 * count against the length of the text. The expected strings fix the places where the engine parts
 * from the C library: extra conversions, single-precision floats, halves rounded up and large
 * values that saturate. A separate sweep compares it with the C library on values where the two
 * should agree.
 */
#include "zu/libc/zu_sprintf.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Formats through the engine's vsprintf; the format is not checked by the
// compiler here, so conversions outside the C library's set can be tested.
std::string fmt(const char* format, ...) {
    // The buffer is shared by all calls, but each call returns a std::string copy, so a table of
    // cases can hold many results at once.
    static char buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = zulibc::vsprintf(buf, format, ap);
    va_end(ap);
    // Holds only for output without an embedded zero byte, so a %c of 0 cannot be tested through
    // this helper.
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf))) << format;
    return buf;
}

// The h forms keep the low 16 bits: 70000 - 65536 = 4464, and 0x12345 becomes 2345. A minus flag
// beats a zero flag, a plus beats a space, and a negative * width means left-justified. Zero takes
// no # prefix, and with precision 0 it prints nothing at all.
TEST(ZuSprintf, IntegerFlagsAndWidths) {
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {fmt("%d|%i|%u", -42, 7, 4000000000u), "-42|7|4000000000"},
        {fmt("[%-5d][%5d][%05d][%-05d]", 42, 42, -42, 42), "[42   ][   42][-0042][42   ]"},
        {fmt("%+d %+d % d % d %+ d", 5, -5, 5, -5, 5), "+5 -5  5 -5 +5"},
        {fmt("%x %X %#x %#X %#x", 0xbeefu, 0xbeefu, 255u, 255u, 0u), "beef BEEF 0xff 0XFF 0"},
        {fmt("%o %#o %#o", 8u, 8u, 0u), "10 010 0"},
        {fmt("%b %8b %#b", 5u, 5u, 0u), "101      101 0"},
        {fmt("%*d|%-*d|%*d", 4, 1, 4, 2, -4, 3), "   1|2   |3   "},
        {fmt("%.3d|%6.3d|%.0d|%.0d", 7, -7, 0, 9), "007|  -007||9"},
        {fmt("%hd %hu %hx", 70000, 70000u, 0x12345u), "4464 4464 2345"},
        {fmt("%ld %lu %D %U %Z", -5000000000L, 5000000000UL, -1L, 18446744073709551615UL, 1UL),
         "-5000000000 5000000000 -1 18446744073709551615 1"},
        {fmt("%d", -2147483647 - 1), "-2147483648"},
        {fmt("%ld", static_cast<long>(-9223372036854775807L - 1)), "-9223372036854775808"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ZuSprintf, PointersCharsAndStrings) {
    // Pointers are padded with zeros to eight digits and take no 0x; a longer address is printed
    // in full, as the next line shows.
    EXPECT_EQ(fmt("%p", reinterpret_cast<void*>(0x1234)), "00001234");
    EXPECT_EQ(fmt("%p", reinterpret_cast<void*>(0x123456789aUL)), "123456789a");
    EXPECT_EQ(fmt("%c%c%3c%-3c|", 'a', 'b', 'c', 'd'), "ab  cd  |");
    EXPECT_EQ(fmt("%s|%8s|%-8s|%.3s", "abc", "abc", "abc", "abcdef"), "abc|     abc|abc     |abc");
    const char* null_text = nullptr;
    EXPECT_EQ(fmt("%s", null_text), "(null)");
    EXPECT_EQ(fmt("%8s", null_text), "  (null)");
    EXPECT_EQ(fmt("%.3s", null_text), "(nu");
    EXPECT_EQ(fmt("%-8.3s|", null_text), "(nu     |");
    // A precision bounds the read: the text need not be terminated.
    char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(fmt("%.3s", unterminated), "xyz");
}

TEST(ZuSprintf, PercentAndUnknownConversionsAreCopied) {
    EXPECT_EQ(fmt("100%%"), "100%");
    // An unknown conversion prints its letter alone; the percent sign and the width are dropped.
    EXPECT_EQ(fmt("%k%5q|"), "kq|");
    EXPECT_EQ(fmt("tail%"), "tail");
}

// The double argument is narrowed to float before its digits are made, so 2.675 prints as 2.67 and
// 1e300 as infinity. An exact half goes up, so 2.5 gives 3 where rounding to even would give 2.
// Values too large for the digits, such as 1e20, print eighteen nines.
TEST(ZuSprintf, FixedPointIsSinglePrecisionAndRoundsHalfUp) {
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {fmt("%f", 1.5), "1.500000"},
        {fmt("%.2f", 2.675), "2.67"},          // the float is 2.67499995...
        {fmt("%.2f", 0.125), "0.13"},          // a true half goes up
        {fmt("%.0f", 2.5), "3"},
        {fmt("%.0f", 0.6), "1"},
        {fmt("%.2f", 9.999), "10.00"},         // carry out of the first digit
        {fmt("%.2f", 0.006), "0.01"},
        {fmt("%.1f", 0.04), "0.0"},
        {fmt("%f", 1e20), "999999999999999999.000000"},
        {fmt("%f", 0.0), "0.000000"},
        {fmt("%.0f|%#.0f", 3.0, 3.0), "3|3."},
        {fmt("%8.3f|%-8.3f|%08.3f", -1.25, 1.25, -1.25), "  -1.250|1.250   |-001.250"},
        {fmt("%+.1f % .1f", 2.0, 2.0), "+2.0  2.0"},
        {fmt("%f", 0.1), "0.100000"},
        {fmt("%.10f", 1e-30), "0.0000000000"},
        {fmt("%f %f", 1.0 / 0.0, -1.0 / 0.0), "(Infinity) -(Infinity)"},
        {fmt("%.2f|%8f", 0.0 / 0.0, 0.0 / 0.0), "(NaN)|   (NaN)"},
        {fmt("%f", 1e300), "(Infinity)"},      // beyond the float range
        {fmt("%f", 1e-45), "0.000000"},        // denormals print as zero
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Rounding can carry into the exponent: 9.999 with two decimals becomes 1.00e+01, and the eighteen
// nines of 3.0e38 round to 1.000000e+18. The g forms stay fixed from exponent -4 up to below the
// precision, so 123456 is plain while 1234567, with exponent 6, is not. Precision 0 counts as 1
// there.
TEST(ZuSprintf, ExponentAndShortestForms) {
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {fmt("%e", 12345.678), "1.234568e+04"},
        {fmt("%E", 0.000123), "1.230000E-04"},
        {fmt("%.2e", 9.999), "1.00e+01"},
        {fmt("%e", 0.0), "0.000000e+00"},
        {fmt("%.0e|%#.0e", 5.0, 5.0), "5e+00|5.e+00"},
        {fmt("%12.3e|", -1.5), "  -1.500e+00|"},
        {fmt("%e", 1e-30), "1.000000e-30"},     // far below 2^-37
        // At or above 2^60 the digits saturate to eighteen nines.
        {fmt("%e|%.0f", 3.0e38, 1.2e18), "1.000000e+18|999999999999999999"},
        {fmt("%g", 100.0), "100"},
        {fmt("%g", 0.0001), "0.0001"},
        {fmt("%g", 0.00001), "1e-05"},
        {fmt("%g", 123456.0), "123456"},
        {fmt("%g", 1234567.0), "1.23457e+06"},
        {fmt("%g %G", 0.5, 2.5e-7), "0.5 2.5E-07"},
        {fmt("%g|%#g", 0.0, 0.0), "0|0.00000"},
        {fmt("%#g", 1.5), "1.50000"},
        {fmt("%.3g", 3.14159), "3.14"},
        {fmt("%.0g", 7.0), "7"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Where the single-precision value has few enough digits, the engine agrees
// with the C library given the same float.
TEST(ZuSprintf, AgreesWithTheCLibraryOnOrdinaryFloats) {
    // The largest value, 6.02e17, stays below 2^60, where the engine's digits would saturate and
    // the two would differ.
    const float values[] = {1.0f, 3.5f, 0.1f, 0.33333334f, 123.456f, 98765.4321f, 1e-5f, 6.02e17f, 1e-20f};
    const char* formats[] = {"%f", "%.3f", "%e", "%.4e", "%g", "%.9g", "%12.2f"};
    char want[256];
    for (float v : values) {
        for (const char* f : formats) {
            std::snprintf(want, sizeof want, f, static_cast<double>(v));
            EXPECT_EQ(fmt(f, static_cast<double>(v)), want) << f << " of " << v;
        }
    }
}

TEST(ZuSprintf, CountStoredByN) {
    // Starting from -1 exposes a store of the wrong width: two bytes written into the int would
    // leave its upper half set.
    short count_short = -1;
    int count_int = -1;
    long count_long = -1;
    // Each count is the number of characters written so far, 2, 4 and 6; the n conversions
    // themselves add none.
    EXPECT_EQ(fmt("ab%hncd%nef%ln", &count_short, &count_int, &count_long), "abcdef");
    EXPECT_EQ(count_short, 2);
    EXPECT_EQ(count_int, 4);
    EXPECT_EQ(count_long, 6);
    // Nothing is written through a null pointer.
    int* none = nullptr;
    EXPECT_EQ(fmt("x%n", none), "x");
}

TEST(ZuSprintf, SprintfWritesTheTerminatorAndReturnsTheCount) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(zulibc::sprintf(buf, "%s-%02d", "ab", 7), 5);
    EXPECT_STREQ(buf, "ab-07");
    // The five characters and the terminator fill buf[0] to buf[5], so the first byte after them
    // must still hold the fill.
    EXPECT_EQ(buf[6], '#');
    EXPECT_EQ(zulibc::sprintf(buf, "%s", ""), 0);
    EXPECT_STREQ(buf, "");
}

}  // namespace
