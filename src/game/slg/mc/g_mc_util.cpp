/*
 * Builds the records that put a save on the memory card and turns save numbers, play times and
 * dates into text. For a save, InitZuFile reads play time and level out of the save image, has the
 * icon record filled in with them, and groups image, icon and icon record under one name. That
 * name is the prefix plus a two-digit number, which GetFileNoFromPath takes apart again, so both
 * directions depend on the same format. Apart from the shared prefix, the functions work on
 * buffers the caller owns.
 */
#include "src/game/slg/mc/g_mc_util.h"

#include <cstring>

#include "platform/scf/libscf.h"
#include "zu/libc/zu_sprintf.h"

namespace {

// Writes the full-width digit `no` (two bytes); false for a null buffer or a
// value that is not one digit.
bool SetSJISNumber(char* p_buf, int no) {
    if (!p_buf || no < 0 || no > 9) return false;
    p_buf[0] = static_cast<char>(0x82);
    // Shift-JIS puts the full-width digits in a row from 0x82 0x4F, so 7 becomes 0x82 0x56.
    p_buf[1] = static_cast<char>(0x4F + no);
    return true;
}

// Fields are compared from year down to second, and the first difference decides: the last day of
// one year sorts before the first day of the next.
int DateTimeCmp(const sceMcStDateTime& l, const sceMcStDateTime& r) {
    const int a[6] = {l.Year, l.Month, l.Day, l.Hour, l.Min, l.Sec};
    const int b[6] = {r.Year, r.Month, r.Day, r.Hour, r.Min, r.Sec};
    for (int i = 0; i < 6; i++)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

constexpr auto ICON_TITLE_ = GMcFullWidth("Varnhold Legends[00]LVL00/000:00");
// 32 characters of two bytes and a terminator. The fixed digit offsets in GMcUtilMakeIconSys rely
// on this layout: the save number is at characters 17 and 18, so at bytes 34 and 36.
static_assert(sizeof(ICON_TITLE_) == 65);

// Given as bits because 0.8f is 0x3F4CCCCD, one step higher; a decimal literal would change the
// stored bytes.
constexpr float EARLIER_LIGHT_COLOR_[3][4] = {{0.5f, GMcUtilFloatBits(0x3F4CCCCC), GMcUtilFloatBits(0x3F4CCCCC), 0}, {}, {}};

char s_prefix_[] = "BASLUS-68203vl";

}  // namespace

bool operator<(const sceMcStDateTime& lhs, const sceMcStDateTime rhs) { return DateTimeCmp(lhs, rhs) < 0; }
bool operator==(const sceMcStDateTime& lhs, const sceMcStDateTime rhs) { return DateTimeCmp(lhs, rhs) == 0; }

// Limits only the time that is displayed; the save image keeps its own value.
GTimerData_ GMcUtilShownPlaytime(GTimerData_ time, int overflow) {
    if (overflow || time.sec > GMc::Util::max_playtime.sec) return GMc::Util::max_playtime;
    return time;
}

sceMcIconSys* GMcUtilMakeIconSys(sceMcIconSys* p, int no, int lv, GTimerData_ time,
                                 const float (&light_color)[3][4], const char* icon_name) {
    if (!p) return nullptr;
    std::memcpy(p->Head, "PS2D", 4);
    p->Reserv1 = 0;
    // The title's second line starts at byte 32, after 16 full-width characters, which is the
    // opening bracket.
    p->OffsLF = 32;
    p->Reserv2 = 0;
    p->TransRate = 128;
    static const int bg[4][4] = {{0, 128, 160, 32}, {0, 32, 160, 64}, {0, 0, 128, 96}, {128, 128, 128, 96}};
    std::memcpy(p->BgColor, bg, sizeof(bg));
    const float dir[3][4] = {
        {0.5f, 0.5f, 0.5f, 0}, {0, GMcUtilFloatBits(0xBECCCCCC), GMcUtilFloatBits(0xBDCCCCCC), 0}, {-0.5f, -0.5f, 0.5f, 0}};
    std::memcpy(p->LightDir, dir, sizeof(dir));
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 0};
    std::memcpy(p->Ambient, ambient, sizeof(ambient));
    std::memcpy(p->LightColor, light_color, sizeof(p->LightColor));
    // The template goes in first and the digits are written over it; the other order would wipe
    // them.
    std::memcpy(p->TitleName, ICON_TITLE_.data(), ICON_TITLE_.size());
    char* t = p->TitleName;
    // Only the last two digits fit: 7 shows as 07 and 123 as 23. SetSJISNumber refuses a negative
    // digit, and the template's zero then remains.
    SetSJISNumber(t + 34, (no / 10) % 10);
    SetSJISNumber(t + 36, no % 10);
    SetSJISNumber(t + 46, (lv / 10) % 10);
    SetSJISNumber(t + 48, lv % 10);
    // Three digits of hours, then two of minutes. 45296 seconds give 0, 1, 2 and 3, 4, shown as
    // 012:34.
    SetSJISNumber(t + 52, static_cast<int>(time.sec / 360000 % 10));
    SetSJISNumber(t + 54, static_cast<int>(time.sec / 36000 % 10));
    SetSJISNumber(t + 56, static_cast<int>(time.sec / 3600 % 10));
    SetSJISNumber(t + 60, static_cast<int>(time.sec / 60 % 60 / 10));
    SetSJISNumber(t + 62, static_cast<int>(time.sec / 60 % 60 % 10));
    zuMcSetIconFileName(p, ZU_MC_VIEWICON, icon_name);
    zuMcSetIconFileName(p, ZU_MC_COPYICON, icon_name);
    zuMcSetIconFileName(p, ZU_MC_DELETEICON, icon_name);
    std::memset(p->Reserve3, 0, sizeof(p->Reserve3));
    return p;
}

// Checks ranges only; neither the year nor the length of the month is looked at. A date of all
// zeros fails on its month.
bool GMc::IsValidDateTime(const sceMcStDateTime& d) {
    return d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= 31 && d.Hour <= 24 && d.Min <= 60 && d.Sec <= 60;
}

sceMcIconSys* GMc::Util::InitIconSys(sceMcIconSys* p_buf, int no, int lv, GTimerData_ time) {
    // The icon name must match that of the second file in InitZuFile, as the record refers to the
    // icon by name.
    return GMcUtilMakeIconSys(p_buf, no, lv, time, EARLIER_LIGHT_COLOR_, "vell.ico");
}

zuMcFile* GMc::Util::InitZuFile(zuMcFile* p_file, zuMcFileData* p_file_data, sceMcIconSys* p_icon_sys,
                                void* p_icon_data, GMcFileType_* p_mc_file, int no) {
    // All five buffers are required, and nothing is written if one is absent.
    if (!p_file || !p_file_data || !p_icon_sys || !p_icon_data || !p_mc_file) return nullptr;
    // The system record opens the save image behind the header: play time at
    // 0, level at 60, overflow flag at 62.
    const u_char* sys = p_mc_file->data;
    GTimerData_ time;
    short lv, overflow;
    std::memcpy(&time, sys, sizeof(time));
    std::memcpy(&lv, sys + 60, 2);
    std::memcpy(&overflow, sys + 62, 2);
    InitIconSys(p_icon_sys, no, lv, GMcUtilShownPlaytime(time, overflow));
    char name[32];
    zulibc::sprintf(name, "%s%02d", GetPrefix(), no);
    // The order of the three entries is that of the G_MC_FILE_IN_DIR values.
    zuMcSetFileData(&p_file_data[0], name, p_mc_file, sizeof(GMcFileType_));
    zuMcSetFileData(&p_file_data[1], "vell.ico", p_icon_data, 37764);
    zuMcSetFileData(&p_file_data[2], "icon.sys", p_icon_sys, sizeof(sceMcIconSys));
    zuMcSetFile(p_file, name, p_file_data, 3);
    return p_file;
}

int GMc::Util::GetMcNeedSize() {
    // The block count depends on the names and sizes only, so the records
    // point at nothing that is read.
    zuMcFile file{};
    zuMcFileData data[3]{};
    char name[32];
    // Any two-digit number gives a name of the same length, so 0 stands for all of them.
    zulibc::sprintf(name, "%s%02d", GetPrefix(), 0);
    zuMcSetFileData(&data[0], name, nullptr, sizeof(GMcFileType_));
    zuMcSetFileData(&data[1], "vell.ico", nullptr, sizeof(NeedSizeType_::icon_data));
    zuMcSetFileData(&data[2], "icon.sys", nullptr, sizeof(sceMcIconSys));
    zuMcSetFile(&file, name, data, 3);
    return zuMcFileSizeWithType(&file, 2);
}

int GMc::Util::GetFileNoFromPath(const char* p_path) {
    const char* prefix = GetPrefix();
    size_t n = std::strlen(prefix);
    if (!p_path || std::strncmp(p_path, prefix, n) != 0) return -1;
    // A name that ends inside the two number characters has no number.
    if (p_path[n] == '\0' || p_path[n + 1] == '\0') return -1;
    // 528 is 48 * 10 + 48, the two character codes of '0' taken off at once: "07" gives 480 + 55 -
    // 528 = 7.
    return p_path[n] * 10 + p_path[n + 1] - 528;
}

char* GMc::Util::GetPrefix() { return s_prefix_; }
char* GMc::Util::GetPrefixVell() { return s_prefix_; }

// Hours have at least three digits and are not capped here. Up to 999 hours the buffer needs 12
// bytes, as each separator takes two.
char* GMc::Util::GTimerToStr(char* p_str_buf, const GTimerData_& r_timer) {
    zulibc::sprintf(p_str_buf, "%03d\x81\x46%02d\x81\x46%02d", static_cast<int>(r_timer.sec / 3600),
                    static_cast<int>(r_timer.sec / 60 % 60), static_cast<int>(r_timer.sec % 60));
    return p_str_buf;
}

char* GMc::Util::DateTimeToStr(char* p_str_buf, const sceMcStDateTime& d) {
    // Leaves an empty string when the date is refused below.
    p_str_buf[0] = '\0';
    if (!IsValidDateTime(d)) return p_str_buf;
    int n;
    switch (sceScfGetDateNotation()) {
    case 1: n = zulibc::sprintf(p_str_buf, "%02d/%02d/%4d\x81\x40", d.Month, d.Day, d.Year); break;
    case 2: n = zulibc::sprintf(p_str_buf, "%02d/%02d/%4d\x81\x40", d.Day, d.Month, d.Year); break;
    default: n = zulibc::sprintf(p_str_buf, "%4d/%02d/%02d\x81\x40", d.Year, d.Month, d.Day); break;
    }
    // n is the length of the date part, so the time is appended to it. With a four-digit year the
    // whole text takes 23 bytes.
    zulibc::sprintf(p_str_buf + n, "%02d\x81\x46%02d\x81\x46%02d", d.Hour, d.Min, d.Sec);
    return p_str_buf;
}
