/*
 * Turns script text into a sorted list of controller events. PadScriptLoadFile() reads the bytes
 * and passes them to PadScriptParse(), which cuts comments, splits each line into words and has
 * parse_line() check them and fill one event. The blank of each event is carried to the next line,
 * both as the base for relative times and as the lower limit. Parsing stops at the first bad line,
 * and its message grows on the way out: the reason, then the line number, then the path.
 */
#include "platform/pad/pad_script.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

struct ButtonName {
    const char* name;
    uint16_t bit;
};

// Names must be in lower case here, because parse_button() lowers the script's word before
// comparing.
const ButtonName button_names[] = {
    {"l2", PAD_L2},         {"r2", PAD_R2},         {"l1", PAD_L1},       {"r1", PAD_R1},
    {"triangle", PAD_TRIANGLE}, {"circle", PAD_CIRCLE}, {"cross", PAD_CROSS}, {"square", PAD_SQUARE},
    {"select", PAD_SELECT}, {"l3", PAD_L3},         {"r3", PAD_R3},       {"start", PAD_START},
    {"up", PAD_UP},         {"right", PAD_RIGHT},   {"down", PAD_DOWN},   {"left", PAD_LEFT},
};

// Order of the pressure bytes in a read.
const uint16_t pressure_order[12] = {PAD_RIGHT, PAD_LEFT,  PAD_UP,     PAD_DOWN, PAD_TRIANGLE, PAD_CIRCLE,
                                     PAD_CROSS, PAD_SQUARE, PAD_L1,    PAD_R1,   PAD_L2,       PAD_R2};

std::string lower(const std::string& s) {
    std::string out = s;
    // tolower() is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool parse_number(const std::string& s, unsigned long max, unsigned long& out) {
    // strtoul() would accept leading spaces and a sign, turning "-1" into a huge number, so the
    // first character has to be a digit.
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(s.c_str(), &end, 10);
    // Refuses a number too big for the type, trailing characters as in "12x", and values above
    // `max`; `out` is left untouched.
    if (errno || *end || v > max) return false;
    out = v;
    return true;
}

bool parse_button(const std::string& s, uint16_t& bit) {
    std::string l = lower(s);
    for (const ButtonName& b : button_names)
        if (l == b.name) {
            bit = b.bit;
            return true;
        }
    return false;
}

bool parse_byte(const std::string& s, uint8_t& out) {
    unsigned long v;
    if (!parse_number(s, 255, v)) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// One line into `ev`; false with `why` set when the line is malformed.
bool parse_line(const std::vector<std::string>& t, uint32_t previous, PadScriptEvent& ev, std::string& why) {
    if (t.size() < 3) {
        why = "expected VBLANK PORT COMMAND";
        return false;
    }
    unsigned long v;
    if (t[0][0] == '+') {
        // The limit is the room left below 2^32, so the sum cannot wrap. After blank 100 the
        // largest offset is 4294967195, and "+30" gives 130.
        if (!parse_number(t[0].substr(1), 0xFFFFFFFFul - previous, v)) {
            why = "bad vertical-blank offset '" + t[0] + "'";
            return false;
        }
        v += previous;
    } else if (!parse_number(t[0], 0xFFFFFFFFul, v)) {
        why = "bad vertical blank '" + t[0] + "'";
        return false;
    }
    // Only an absolute time can fail here. An equal one passes, so several events may share a
    // blank.
    if (v < previous) {
        why = "vertical blank " + t[0] + " is before the previous line's " + std::to_string(previous);
        return false;
    }
    // Zeroes the fields that the command does not set.
    ev = PadScriptEvent{};
    ev.vblank = static_cast<uint32_t>(v);
    // Compared as text, so "00" or "+1" is refused and the digit subtraction below yields just 0
    // or 1.
    if (t[1] != "0" && t[1] != "1") {
        why = "port must be 0 or 1, not '" + t[1] + "'";
        return false;
    }
    ev.port = static_cast<uint8_t>(t[1][0] - '0');
    const std::string cmd = lower(t[2]);
    const size_t n_args = t.size() - 3;
    // Must be checked before t[3] or t[4] is used, since only three words are certain so far; it
    // also sets `why`.
    auto args = [&](size_t want) {
        if (n_args == want) return true;
        why = "'" + cmd + "' takes " + std::to_string(want) + " argument" + (want == 1 ? "" : "s");
        return false;
    };
    if (cmd == "plug") {
        if (!args(1)) return false;
        ev.op = PAD_OP_PLUG;
        std::string k = lower(t[3]);
        if (k == "digital") ev.kind = PAD_KIND_DIGITAL;
        else if (k == "analog") ev.kind = PAD_KIND_ANALOG;
        else if (k == "pressure") ev.kind = PAD_KIND_PRESSURE;
        else {
            why = "unknown controller kind '" + t[3] + "'";
            return false;
        }
    } else if (cmd == "unplug") {
        if (!args(0)) return false;
        ev.op = PAD_OP_UNPLUG;
    } else if (cmd == "hold" || cmd == "release") {
        ev.op = cmd == "hold" ? PAD_OP_HOLD : PAD_OP_RELEASE;
        if (n_args == 0) {
            why = "'" + cmd + "' needs at least one button";
            return false;
        }
        for (size_t i = 3; i < t.size(); i++) {
            uint16_t bit;
            // "all" works for release alone; after hold it is looked up as a button and refused.
            // The full mask clears all sixteen buttons at once.
            if (ev.op == PAD_OP_RELEASE && lower(t[i]) == "all") bit = 0xFFFF;
            else if (!parse_button(t[i], bit)) {
                why = "unknown button '" + t[i] + "'";
                return false;
            }
            // The buttons of one line merge into one event: cross and circle give 0x0040 | 0x0020
            // = 0x0060.
            ev.buttons = static_cast<uint16_t>(ev.buttons | bit);
        }
    } else if (cmd == "lstick" || cmd == "rstick") {
        if (!args(2)) return false;
        ev.op = cmd == "lstick" ? PAD_OP_LSTICK : PAD_OP_RSTICK;
        if (!parse_byte(t[3], ev.x) || !parse_byte(t[4], ev.y)) {
            why = "stick positions are bytes 0 ... 255";
            return false;
        }
    } else if (cmd == "pressure") {
        if (!args(2)) return false;
        ev.op = PAD_OP_PRESSURE;
        // Two checks in one: the word must name a button, and that button must have a pressure
        // byte. Select passes the first and fails the second.
        if (!parse_button(t[3], ev.buttons) || PadPressureIndex(ev.buttons) < 0) {
            why = "'" + t[3] + "' is not a pressure-sensitive button";
            return false;
        }
        if (!parse_byte(t[4], ev.x)) {
            why = "pressure is a byte 0 ... 255";
            return false;
        }
    } else {
        why = "unknown command '" + t[2] + "'";
        return false;
    }
    return true;
}

}  // namespace

// Matches exactly one button bit; a mask of several buttons gives -1.
int PadPressureIndex(uint16_t button) {
    for (int i = 0; i < 12; i++)
        if (pressure_order[i] == button) return i;
    return -1;
}

uint16_t PadPressureButton(int index) { return index >= 0 && index < 12 ? pressure_order[index] : 0; }

bool PadScriptParse(const std::string& text, PadScript& script, std::string& error) {
    script.events.clear();
    // Editors may begin a UTF-8 file with a byte-order mark: it is no part
    // of the first line.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string line;
    uint32_t previous = 0;
    // Blank and comment lines are counted too, so the number in an error matches what an editor
    // shows.
    for (int number = 1; std::getline(in, line); number++) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> t;
        // Splits at any white space, which also drops the carriage return of a Windows line
        // ending.
        for (std::string w; words >> w;) t.push_back(w);
        if (t.empty()) continue;
        PadScriptEvent ev;
        std::string why;
        if (!parse_line(t, previous, ev, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            // Events from the good lines before the error are discarded, so a caller never gets
            // half a script.
            script.events.clear();
            return false;
        }
        // Starts at 0, so "+5" on the first event line means blank 5.
        previous = ev.vblank;
        script.events.push_back(ev);
    }
    return true;
}

// If reading fails `script` keeps its old events, whereas a parse error leaves it empty.
bool PadScriptLoadFile(const std::string& path, PadScript& script, std::string& error) {
    // Any readable stream will do (a file, a pipe, "<(...)", /dev/null); a
    // directory is refused, and a stream is read to its end or to the limit.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "pad script '" + path + "' cannot be read: " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "pad script '" + path + "' cannot be read: it is a directory";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "pad script '" + path + "' cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= PAD_SCRIPT_MAX_BYTES) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose(), which may overwrite errno.
    const int err = errno;
    std::fclose(f);
    if (failed) {
        error = "pad script '" + path + "' cannot be read: " + std::strerror(err);
        return false;
    }
    // Reading stops once the limit is passed, so `text` exceeds it by at most one buffer. A script
    // of exactly 67108864 bytes is still accepted.
    if (text.size() > PAD_SCRIPT_MAX_BYTES) {
        error = "pad script '" + path + "' cannot be read: longer than " + std::to_string(PAD_SCRIPT_MAX_BYTES) +
                " bytes";
        return false;
    }
    if (!PadScriptParse(text, script, error)) {
        error = "pad script '" + path + "' " + error;
        return false;
    }
    return true;
}
