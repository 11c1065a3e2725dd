// GS drawing-register values built from their named fields
// (docs/gs-registers.md in the hardware notes). The system's packets and the
// tests that read them back both use these, so a value is written and checked
// by what it means rather than as hex. Every builder is constexpr and only
// places fields: it checks no combination.
#pragma once

#include <bit>
#include <cstdint>

// TEST: the alpha test's comparison (pixel alpha against AREF) and what a
// failing pixel still writes; the depth test's comparison.
enum GsAtst : uint32_t {
    GS_ATST_NEVER, GS_ATST_ALWAYS, GS_ATST_LESS, GS_ATST_LEQUAL,
    GS_ATST_EQUAL, GS_ATST_GEQUAL, GS_ATST_GREATER, GS_ATST_NOTEQUAL,
};
enum GsAfail : uint32_t { GS_AFAIL_KEEP, GS_AFAIL_FB_ONLY, GS_AFAIL_ZB_ONLY, GS_AFAIL_RGB_ONLY };
enum GsZtst : uint32_t { GS_ZTST_NEVER, GS_ZTST_ALWAYS, GS_ZTST_GEQUAL, GS_ZTST_GREATER };

// Every TEST field: ATE, ATST, AREF, AFAIL, DATE, DATM, ZTE, ZTST.
constexpr uint64_t GsTestFields(bool ate, GsAtst atst, uint32_t aref, GsAfail afail, bool date, bool datm,
                                bool zte, GsZtst ztst) {
    return uint64_t{ate} | uint64_t{atst & 7} << 1 | uint64_t{aref & 0xff} << 4 | uint64_t{afail & 3} << 12 |
           uint64_t{date} << 14 | uint64_t{datm} << 15 | uint64_t{zte} << 16 | uint64_t{ztst & 3} << 17;
}
// The parts of TEST, to be or-ed together: the alpha test on, the destination
// alpha test on (pixels whose frame alpha bit is `datm` pass), the depth test
// on.
constexpr uint64_t GsTestAlpha(GsAtst atst, uint32_t aref = 0, GsAfail afail = GS_AFAIL_KEEP) {
    return GsTestFields(true, atst, aref, afail, false, false, false, GS_ZTST_NEVER);
}
constexpr uint64_t GsTestDestAlpha(bool datm) {
    return GsTestFields(false, GS_ATST_NEVER, 0, GS_AFAIL_KEEP, true, datm, false, GS_ZTST_NEVER);
}
constexpr uint64_t GsTestDepth(GsZtst ztst) {
    return GsTestFields(false, GS_ATST_NEVER, 0, GS_AFAIL_KEEP, false, false, true, ztst);
}

// Both tests on and passing every pixel: what a full-screen pass draws with.
constexpr uint64_t GS_TEST_PASS_ALL = GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_ALWAYS);

// ALPHA: the blend ((A − B) × C >> 7) + D, A, B and D chosen among the
// source colour, the frame's colour and zero, C among the source alpha, the
// frame's alpha and FIX.
enum GsBlendColour : uint32_t { GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_ZERO };
enum GsBlendAlpha : uint32_t { GS_BLEND_AS, GS_BLEND_AD, GS_BLEND_FIX };
constexpr uint64_t GsAlphaValue(GsBlendColour a, GsBlendColour b, GsBlendAlpha c, GsBlendColour d,
                                uint32_t fix = 0) {
    return uint64_t{a & 3} | uint64_t{b & 3} << 2 | uint64_t{c & 3} << 4 | uint64_t{d & 3} << 6 |
           uint64_t{fix & 0xff} << 32;
}
// The usual blend: source over frame by the source alpha (0x80 = 1.0).
constexpr uint64_t GS_ALPHA_SOURCE_OVER = GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_AS, GS_BLEND_CD);

// RGBAQ with Q = 0 (0x80 = 1.0 in each channel as the texture function reads it).
constexpr uint64_t GsRgbaValue(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return uint64_t{r & 0xff} | uint64_t{g & 0xff} << 8 | uint64_t{b & 0xff} << 16 | uint64_t{a & 0xff} << 24;
}

// RGBAQ with its Q (the texture's divisor for STQ coordinates).
constexpr uint64_t GsRgbaqValue(uint32_t r, uint32_t g, uint32_t b, uint32_t a, float q) {
    return GsRgbaValue(r, g, b, a) | uint64_t{std::bit_cast<uint32_t>(q)} << 32;
}

// Every channel 1.0: texels drawn as they are under MODULATE.
constexpr uint64_t GS_RGBA_NEUTRAL = GsRgbaValue(0x80, 0x80, 0x80, 0x80);

// FRAME: base in 8 KiB pages, width in 64-pixel units, storage format, and
// the mask of bits kept (1 = not written).
constexpr uint64_t GsFrameValue(uint32_t fbp, uint32_t fbw, uint32_t psm, uint32_t fbmsk) {
    return uint64_t{fbp & 0x1ff} | uint64_t{fbw & 0x3f} << 16 | uint64_t{psm} << 24 | uint64_t{fbmsk} << 32;
}
// ZBUF: base in 8 KiB pages, the Z format (its low four bits, or the whole
// code as the system often writes it), and Z not written.
constexpr uint64_t GsZbufValue(uint32_t zbp, uint32_t psm, bool zmsk) {
    return uint64_t{zbp & 0x1ff} | uint64_t{psm} << 24 | uint64_t{zmsk} << 32;
}

// RGBAQ from a packed colour (R bits 0-7 … A bits 24-31) and its Q.
constexpr uint64_t GsRgbaqPacked(uint32_t rgba, float q) {
    return uint64_t{rgba} | uint64_t{std::bit_cast<uint32_t>(q)} << 32;
}

// PRIM: the primitive type (GS_PRIM_* of gs_regs.h) and its switches
// (Gouraud shading, texture, fog, alpha blending, antialiasing, UV rather
// than STQ coordinates, context 2).
constexpr uint64_t GsPrimValue(uint32_t type, bool iip, bool tme, bool fge, bool abe, bool aa1 = false,
                               bool fst = false, bool ctxt = false) {
    return uint64_t{type & 7} | uint64_t{iip} << 3 | uint64_t{tme} << 4 | uint64_t{fge} << 5 | uint64_t{abe} << 6 |
           uint64_t{aa1} << 7 | uint64_t{fst} << 8 | uint64_t{ctxt} << 9;
}

// CLAMP: the wrap modes of S and T and the texel region of the region modes.
enum GsWrap : uint32_t { GS_WRAP_REPEAT, GS_WRAP_CLAMP, GS_WRAP_REGION_CLAMP, GS_WRAP_REGION_REPEAT };
constexpr uint64_t GsClampValue(uint32_t wms, uint32_t wmt, uint32_t minu, uint32_t maxu, uint32_t minv,
                                uint32_t maxv) {
    return uint64_t{wms & 3} | uint64_t{wmt & 3} << 2 | uint64_t{minu & 0x3ff} << 4 | uint64_t{maxu & 0x3ff} << 14 |
           uint64_t{minv & 0x3ff} << 24 | uint64_t{maxv & 0x3ff} << 34;
}

// TEX1: level-of-detail method (1 = fixed K), top mip level, magnifying and
// minifying filters (0 nearest, 1 linear), mip base addresses given, L and K.
constexpr uint64_t GsTex1Value(bool lcm, uint32_t mxl, uint32_t mmag, uint32_t mmin, bool mtba = false,
                               uint32_t l = 0, uint32_t k = 0) {
    return uint64_t{lcm} | uint64_t{mxl & 7} << 2 | uint64_t{mmag & 1} << 5 | uint64_t{mmin & 7} << 6 |
           uint64_t{mtba} << 9 | uint64_t{l & 3} << 19 | uint64_t{k & 0xfff} << 32;
}

// XYZ2/XYZ3: X and Y in 12.4 fixed point, each kept to its 16 bits, and Z.
constexpr uint64_t GsXyzValue(int32_t x, int32_t y, uint32_t z) {
    return uint64_t{static_cast<uint32_t>(x) & 0xffff} | uint64_t{static_cast<uint32_t>(y) & 0xffff} << 16 |
           uint64_t{z} << 32;
}

// ST: the two float texture coordinates (already multiplied by Q).
constexpr uint64_t GsStValue(float s, float t) {
    return uint64_t{std::bit_cast<uint32_t>(s)} | uint64_t{std::bit_cast<uint32_t>(t)} << 32;
}
