// Byte writing shared by the data builders: every stored format is
// little-endian, as is the host, so values are copied as they lie in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mk {

using Bytes = std::vector<unsigned char>;

// The bytes of one value.
template <class T>
Bytes Raw(const T& v) {
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T));
    return b;
}

// Adds one value at the end.
template <class T>
void Append(Bytes& out, const T& v) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(&out[at], &v, sizeof(T));
}

inline void AppendRaw(Bytes& out, const void* p, size_t n) {
    const unsigned char* s = static_cast<const unsigned char*>(p);
    out.insert(out.end(), s, s + n);
}

inline void AppendU16(Bytes& out, uint32_t v) { Append(out, static_cast<uint16_t>(v)); }
inline void AppendU32(Bytes& out, uint32_t v) { Append(out, v); }
inline void AppendZeros(Bytes& out, size_t n) { out.insert(out.end(), n, 0); }

// Writes one value at `at`, growing the buffer (with zeros) when it ends
// before the value does.
template <class T>
void PutAt(Bytes& out, size_t at, const T& v) {
    if (out.size() < at + sizeof v) out.resize(at + sizeof v, 0);
    std::memcpy(out.data() + at, &v, sizeof v);
}

inline void SetU16(Bytes& out, size_t at, uint32_t v) { PutAt(out, at, static_cast<uint16_t>(v)); }
inline void SetU32(Bytes& out, size_t at, uint32_t v) { PutAt(out, at, v); }

// Zeros up to the next multiple of `to`.
inline void AlignTo(Bytes& out, size_t to) {
    while (out.size() % to) out.push_back(0);
}

}  // namespace mk
