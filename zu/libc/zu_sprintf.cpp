#include "zu/libc/zu_sprintf.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>

namespace zulibc {

namespace {

// Widths and precisions saturate here, so that no count can overflow.
constexpr int FIELD_MAX = INT_MAX / 4;
// Significant digits the float digit generator produces at most.
constexpr int DIGITS_MAX = 18;

// Output: writes at p (nothing when p is null) and counts.
struct Out {
    char* p;
    int n;

    void put(char c) {
        if (p) *p++ = c;
        n++;
    }
    void fill(char c, int k) {
        for (; k > 0; k--) put(c);
    }
    void write(const char* s, int len) {
        for (int i = 0; i < len; i++) put(s[i]);
    }
};

struct Conv {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int prec = -1;   // none
    char len = 0;    // 0, 'h', 'l' or 'L'
};

// Lays a field out: leading spaces, sign or prefix, zeros up to the width,
// zeros up to the precision, the body, trailing spaces.
template <class Body>
void layout(Out& o, const Conv& s, const char* prefix, int prefix_len, int zeros, int body_len, bool zero_pad,
            Body body) {
    int content = prefix_len + zeros + body_len;
    int pad = s.width > content ? s.width - content : 0;
    int lead = 0, zpad = 0, trail = 0;
    if (s.left) trail = pad;
    else if (s.zero && zero_pad) zpad = pad;
    else lead = pad;
    o.fill(' ', lead);
    o.write(prefix, prefix_len);
    o.fill('0', zpad);
    o.fill('0', zeros);
    body(o);
    o.fill(' ', trail);
}

void put_text(Out& o, const Conv& s, const char* prefix, int prefix_len, const char* text, int len) {
    layout(o, s, prefix, prefix_len, 0, len, false, [&](Out& out) { out.write(text, len); });
}

void put_integer(Out& o, const Conv& s, uint64_t mag, bool negative, bool is_signed, int base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[64];   // right to left
    int n = 0;
    // A zero precision prints no digits for 0, as the C library does.
    if (mag != 0 || s.prec != 0) {
        uint64_t v = mag;
        if (base == 10) {
            do {
                buf[n++] = digits[v % 10];
                v /= 10;
            } while (v);
        } else {
            int shift = base == 16 ? 4 : base == 8 ? 3 : 1;
            uint64_t mask = static_cast<uint64_t>(base - 1);
            do {
                buf[n++] = digits[v & mask];
                v >>= shift;
            } while (v);
        }
    }
    char prefix[2];
    int pl = 0;
    if (is_signed) {
        if (negative) prefix[pl++] = '-';
        else if (s.plus) prefix[pl++] = '+';
        else if (s.space) prefix[pl++] = ' ';
    }
    if (s.alt && mag != 0) {
        if (base == 16) {
            prefix[pl++] = '0';
            prefix[pl++] = upper ? 'X' : 'x';
        } else if (base == 8) {
            prefix[pl++] = '0';
        }
    }
    int zeros = s.prec > n ? s.prec - n : 0;
    layout(o, s, prefix, pl, zeros, n, true, [&](Out& out) {
        for (int i = n - 1; i >= 0; i--) out.put(buf[i]);
    });
}

// ---- Floating point ---------------------------------------------------------

// Decimal digits of a value: value = 0.d[0]d[1]... x 10^pos; digits past n
// are zeros.
struct Digits {
    char d[DIGITS_MAX + 2];
    int n;
    int pos;

    char at(int i) const { return i >= 0 && i < n ? d[i] : '0'; }
    bool is_zero() const { return n >= 1 && d[0] == '0'; }
};

int bit_length(unsigned __int128 m) {
    uint64_t hi = static_cast<uint64_t>(m >> 64);
    uint64_t lo = static_cast<uint64_t>(m);
    if (hi) return 128 - __builtin_clzll(hi);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

// The digit generator, from the bits of a finite, non-negative float.
void generate(float v, Digits& g) {
    constexpr uint64_t ONE = 1ull << 60;
    constexpr uint64_t MASK = ONE - 1;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int ef = static_cast<int>((bits >> 23) & 0xFF);
    uint32_t mant = (bits & 0x7FFFFF) | 0x800000;
    g.n = 0;
    if (ef == 0) {
        g.d[g.n++] = '0';
        g.pos = 0;
        return;
    }
    int e = ef - 127;
    if (e >= 60) {
        for (int i = 0; i < DIGITS_MAX; i++) g.d[g.n++] = '9';
        g.pos = DIGITS_MAX;
        return;
    }
    uint64_t frac;   // binary fraction of 60 bits
    if (e >= 0) {
        uint64_t ip = e >= 23 ? static_cast<uint64_t>(mant) << (e - 23) : mant >> (23 - e);
        frac = e >= 23 ? 0 : static_cast<uint64_t>(mant & ((1u << (23 - e)) - 1)) << (37 + e);
        char tmp[20];
        int k = 0;
        do {
            tmp[k++] = static_cast<char>('0' + ip % 10);
            ip /= 10;
        } while (ip);
        g.pos = k;
        while (k > 0 && g.n < DIGITS_MAX) g.d[g.n++] = tmp[--k];
    } else {
        // Below 1: scale by 10 until the integer part is nonzero.
        int k = 23 - e;   // value = mant / 2^k
        g.pos = 1;
        if (k > 60) {
            // Too small for a 60-bit fraction: scale in 128 bits first, keeping
            // at least 64 significant bits, until the fraction fits.
            unsigned __int128 m = mant;
            for (;;) {
                m *= 10;
                g.pos--;
                if (k < 80 && (m >> k) != 0) break;
                int over = bit_length(m) - 64;
                if (over > 0) {
                    int sh = over < k - 60 ? over : k - 60;
                    m >>= sh;
                    k -= sh;
                }
                if (k == 60) break;
            }
            if (k == 60) {
                frac = static_cast<uint64_t>(m);
                while ((frac >> 60) == 0) {
                    frac *= 10;
                    g.pos--;
                }
            } else {
                frac = static_cast<uint64_t>(m >> (k - 60));
            }
        } else {
            frac = static_cast<uint64_t>(mant) << (60 - k);
            do {
                frac *= 10;
                g.pos--;
            } while ((frac >> 60) == 0);
        }
        g.d[g.n++] = static_cast<char>('0' + (frac >> 60));
        frac &= MASK;
    }
    while (frac && g.n < DIGITS_MAX) {
        frac *= 10;
        g.d[g.n++] = static_cast<char>('0' + (frac >> 60));
        frac &= MASK;
    }
}

// Keeps `keep` digits, rounding half up on the next one.
void round_to(Digits& g, int keep) {
    if (keep >= g.n) return;
    bool up = keep >= 0 && g.d[keep] >= '5';
    g.n = keep < 0 ? 0 : keep;
    if (!up) return;
    int i = g.n - 1;
    while (i >= 0 && g.d[i] == '9') g.d[i--] = '0';
    if (i >= 0) {
        g.d[i]++;
        return;
    }
    // Carry out of the first digit: 1 followed by zeros, one place up.
    g.d[0] = '1';
    for (int k = 1; k <= g.n; k++) g.d[k] = '0';
    g.n += 1;
    g.pos += 1;
}

int f_length(const Digits& g, int prec, bool alt) {
    return (g.pos > 0 ? g.pos : 1) + ((prec > 0 || alt) ? 1 : 0) + prec;
}

void emit_f(Out& o, const Digits& g, int prec, bool alt) {
    if (g.pos > 0) {
        for (int i = 0; i < g.pos; i++) o.put(g.at(i));
    } else {
        o.put('0');
    }
    if (prec > 0 || alt) o.put('.');
    for (int j = 0; j < prec; j++) o.put(g.at(g.pos + j));
}

int e_exponent(const Digits& g) { return g.is_zero() ? 0 : g.pos - 1; }

int e_length(const Digits& g, int prec, bool alt) {
    int x = e_exponent(g);
    int ax = x < 0 ? -x : x;
    int xdigits = ax >= 100 ? 3 : 2;
    return 1 + ((prec > 0 || alt) ? 1 : 0) + prec + 2 + xdigits;
}

void emit_e(Out& o, const Digits& g, int prec, bool alt, bool upper) {
    o.put(g.at(0));
    if (prec > 0 || alt) o.put('.');
    for (int j = 1; j <= prec; j++) o.put(g.at(j));
    o.put(upper ? 'E' : 'e');
    int x = e_exponent(g);
    o.put(x < 0 ? '-' : '+');
    int ax = x < 0 ? -x : x;
    if (ax >= 100) o.put(static_cast<char>('0' + ax / 100));
    o.put(static_cast<char>('0' + ax / 10 % 10));
    o.put(static_cast<char>('0' + ax % 10));
}

void put_float(Out& o, const Conv& s, char conv, double arg) {
    // Formatted in single precision; doubles beyond the float range are
    // infinities rather than an undefined conversion.
    float v;
    if (arg != arg) v = static_cast<float>(arg);
    else if (arg > FLT_MAX) v = __builtin_inff();
    else if (arg < -FLT_MAX) v = -__builtin_inff();
    else v = static_cast<float>(arg);

    char prefix[1];
    int pl = 0;
    if (v < 0) {
        prefix[pl++] = '-';
        v = -v;
    } else if (s.plus) {
        prefix[pl++] = '+';
    } else if (s.space) {
        prefix[pl++] = ' ';
    }
    if (v != v) {
        put_text(o, s, prefix, pl, "(NaN)", 5);
        return;
    }
    if (v > FLT_MAX) {
        put_text(o, s, prefix, pl, "(Infinity)", 10);
        return;
    }

    bool upper = conv == 'E' || conv == 'G';
    Digits g;
    generate(v, g);
    int prec = s.prec < 0 ? 6 : s.prec;

    if (conv == 'f') {
        round_to(g, g.pos > FIELD_MAX - prec ? FIELD_MAX : g.pos + prec);
        layout(o, s, prefix, pl, 0, f_length(g, prec, s.alt), true, [&](Out& out) { emit_f(out, g, prec, s.alt); });
        return;
    }
    if (conv == 'e' || conv == 'E') {
        round_to(g, prec + 1);
        layout(o, s, prefix, pl, 0, e_length(g, prec, s.alt), true,
               [&](Out& out) { emit_e(out, g, prec, s.alt, upper); });
        return;
    }

    // g, G: fixed-point when the exponent is from -4 up to the precision,
    // else the exponent form; trailing zeros go unless '#'.
    int p = s.prec < 0 ? 6 : s.prec == 0 ? 1 : s.prec;
    round_to(g, p);
    int x = e_exponent(g);
    int sig = p;
    if (!s.alt) {
        sig = 1;
        int shown = g.n < p ? g.n : p;
        for (int i = 0; i < shown; i++)
            if (g.d[i] != '0') sig = i + 1;
    }
    if (p > x && x >= -4) {
        int fprec = s.alt ? p - 1 - x : (g.is_zero() ? 0 : (sig - g.pos > 0 ? sig - g.pos : 0));
        layout(o, s, prefix, pl, 0, f_length(g, fprec, s.alt), true,
               [&](Out& out) { emit_f(out, g, fprec, s.alt); });
    } else {
        int eprec = s.alt ? p - 1 : sig - 1;
        layout(o, s, prefix, pl, 0, e_length(g, eprec, s.alt), true,
               [&](Out& out) { emit_e(out, g, eprec, s.alt, upper); });
    }
}

int read_number(const char*& f, int first) {
    int v = first;
    while (*f >= '0' && *f <= '9') {
        int digit = *f++ - '0';
        v = v > (FIELD_MAX - digit) / 10 ? FIELD_MAX : v * 10 + digit;
    }
    return v;
}

int clamp_field(int v) { return v > FIELD_MAX ? FIELD_MAX : v; }

}  // namespace

int vsprintf(char* str, const char* format, va_list ap) {
    Out o{str, 0};
    const char* f = format ? format : "";
    va_list args;
    va_copy(args, ap);
    while (*f) {
        if (*f != '%') {
            o.put(*f++);
            continue;
        }
        f++;
        Conv s;
        bool done = false;
        while (!done) {
            char c = *f;
            if (!c) break;   // a '%' at the end prints nothing
            f++;
            switch (c) {
                case '-': s.left = true; break;
                case '+': s.plus = true; break;
                case ' ': s.space = true; break;
                case '#': s.alt = true; break;
                case '0':
                    if (s.prec <= 0) s.zero = true;
                    break;
                case '*': {
                    int w = va_arg(args, int);
                    if (w < 0) {
                        s.left = true;
                        s.width = w == INT_MIN ? FIELD_MAX : clamp_field(-w);
                    } else {
                        s.width = clamp_field(w);
                    }
                    break;
                }
                case '.':
                    if (*f == '*') {
                        f++;
                        int p = va_arg(args, int);
                        s.prec = p < 0 ? -1 : clamp_field(p);
                    } else {
                        s.prec = read_number(f, 0);
                    }
                    break;
                case 'h': s.len = 'h'; break;
                case 'l': s.len = 'l'; break;
                case 'L': s.len = 'L'; break;
                case 'd':
                case 'i':
                case 'D':
                case 'I': {
                    int64_t v;
                    if (c == 'D' || c == 'I' || s.len == 'l' || s.len == 'L') v = va_arg(args, long);
                    else if (s.len == 'h') v = static_cast<short>(va_arg(args, int));
                    else v = va_arg(args, int);
                    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                    put_integer(o, s, mag, v < 0, true, 10, false);
                    done = true;
                    break;
                }
                case 'u':
                case 'U':
                case 'Z':
                case 'x':
                case 'X':
                case 'o':
                case 'b': {
                    uint64_t v;
                    if (c == 'U' || c == 'Z' || s.len == 'l' || s.len == 'L') v = va_arg(args, unsigned long);
                    else if (s.len == 'h') v = static_cast<unsigned short>(va_arg(args, unsigned int));
                    else v = va_arg(args, unsigned int);
                    int base = (c == 'x' || c == 'X') ? 16 : c == 'o' ? 8 : c == 'b' ? 2 : 10;
                    put_integer(o, s, v, false, false, base, c == 'X');
                    done = true;
                    break;
                }
                case 'p': {
                    uint64_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
                    if (s.prec < 0) s.prec = 8;
                    put_integer(o, s, v, false, false, 16, false);
                    done = true;
                    break;
                }
                case 'c': {
                    char ch = static_cast<char>(va_arg(args, int));
                    put_text(o, s, nullptr, 0, &ch, 1);
                    done = true;
                    break;
                }
                case 's': {
                    const char* text = va_arg(args, const char*);
                    if (!text) text = "(null)";
                    size_t len = s.prec >= 0 ? strnlen(text, static_cast<size_t>(s.prec)) : std::strlen(text);
                    put_text(o, s, nullptr, 0, text, static_cast<int>(len > static_cast<size_t>(FIELD_MAX) ? FIELD_MAX : len));
                    done = true;
                    break;
                }
                case 'f':
                case 'e':
                case 'E':
                case 'g':
                case 'G': {
                    double v = s.len == 'L' ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
                    put_float(o, s, c, v);
                    done = true;
                    break;
                }
                case 'n': {
                    // Nothing is stored through a null pointer.
                    if (s.len == 'h') {
                        if (short* p = va_arg(args, short*)) *p = static_cast<short>(o.n);
                    } else if (s.len == 'l' || s.len == 'L') {
                        if (long* p = va_arg(args, long*)) *p = o.n;
                    } else {
                        if (int* p = va_arg(args, int*)) *p = o.n;
                    }
                    done = true;
                    break;
                }
                default:
                    if (c >= '1' && c <= '9') {
                        s.width = read_number(f, c - '0');
                        break;
                    }
                    // Anything else, '%' included, is copied as it is.
                    o.put(c);
                    done = true;
                    break;
            }
        }
    }
    va_end(args);
    if (o.p) *o.p = '\0';
    return o.n;
}

int sprintf(char* buffer, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vsprintf(buffer, format, ap);
    va_end(ap);
    return n;
}

}  // namespace zulibc
