// Card utilities shared by both card layers: card time stamps (order,
// validity, text), play-time text, full-width text, the icon description
// builder, and the earlier product's file set, its size and its names.
#pragma once
#include <array>
#include <bit>
#include <cstddef>

#include "platform/mc/libmc.h"
#include "src/game/g_timer.h"
#include "src/game/slg/mc/g_mc_file.h"
#include "zu/mc/zu_mc.h"

typedef GTimerData GTimerData_;

// Order and equality of card time stamps: year, month, day, hour, minute,
// second; the reserved byte is not compared.
bool operator<(const sceMcStDateTime& lhs, const sceMcStDateTime rhs);
bool operator==(const sceMcStDateTime& lhs, const sceMcStDateTime rhs);

// Not constexpr: a character without a full-width form stops the compile.
void GMcNoFullWidthForm();

// An ASCII text as Shift-JIS full-width characters (two bytes each) with a
// terminator: letters, digits, space, '[', ']', '/' and ':'. Used on
// constants only, so that each text is made while compiling.
template <size_t N>
constexpr std::array<char, 2 * (N - 1) + 1> GMcFullWidth(const char (&text)[N]) {
    std::array<char, 2 * (N - 1) + 1> out{};
    for (size_t i = 0; i + 1 < N; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned lead = 0x82, trail = 0;
        if (c >= '0' && c <= '9') trail = 0x4F + (c - '0');
        else if (c >= 'A' && c <= 'Z') trail = 0x60 + (c - 'A');
        else if (c >= 'a' && c <= 'z') trail = 0x81 + (c - 'a');
        else if (c == ' ') lead = 0x81, trail = 0x40;
        else if (c == '[') lead = 0x81, trail = 0x6B;
        else if (c == ']') lead = 0x81, trail = 0x6C;
        else if (c == '/') lead = 0x81, trail = 0x5E;
        else if (c == ':') lead = 0x81, trail = 0x46;
        else GMcNoFullWidthForm();
        out[2 * i] = static_cast<char>(lead);
        out[2 * i + 1] = static_cast<char>(trail);
    }
    return out;
}

// A float from its bit pattern: the icon records store 0.8, -0.4 and -0.1
// one unit below the nearest float in magnitude.
constexpr float GMcUtilFloatBits(unsigned u) { return std::bit_cast<float>(u); }

// The play time a save shows: `time`, or the longest one when the counter
// overflowed or passed it.
GTimerData_ GMcUtilShownPlaytime(GTimerData_ time, int overflow);

// Fills an icon description for save `no`, level `lv` and play time `time`
// with the given three light colours and icon file name; null for a null
// record. Both card layers' builders are this one.
sceMcIconSys* GMcUtilMakeIconSys(sceMcIconSys* p_buf, int no, int lv, GTimerData_ time,
                                 const float (&light_color)[3][4], const char* icon_name);

namespace GMc {

bool IsValidDateTime(const sceMcStDateTime& r_date);

namespace Util {

// The longest play time shown: 999:59:59.
constexpr GTimerData_ max_playtime = {3599999, 0.0f};

// Scratch of GetMcNeedSize: one earlier-product file set with its buffers.
struct NeedSizeType_ {
    zuMcFile zu_file;
    zuMcFileData zu_file_data[3];
    sceMcIconSys icon_sys;
    u_char icon_data[37764];
    GMcFileType_ mc_file;
};

sceMcIconSys* InitIconSys(sceMcIconSys* p_buf, int no, int lv, GTimerData_ time);
zuMcFile* InitZuFile(zuMcFile* p_file, zuMcFileData* p_file_data, sceMcIconSys* p_icon_sys, void* p_icon_data,
                     GMcFileType_* p_mc_file, int no);
int GetMcNeedSize();
int GetFileNoFromPath(const char* p_path);
char* GetPrefix();
char* GetPrefixVell();
// "HHH:MM:SS" with full-width colons; the caller clamps the time first.
char* GTimerToStr(char* p_str_buf, const GTimerData_& r_timer);
// Date in the console's notation, a full-width space, then the time; empty
// for an invalid time stamp.
char* DateTimeToStr(char* p_str_buf, const sceMcStDateTime& r_date);

}  // namespace Util
}  // namespace GMc
