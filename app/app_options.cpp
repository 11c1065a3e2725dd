/*
 * Turns the command line into an AppOptions and works out the clock reading a run starts with.
 * AppParseOptions walks the arguments once, taking values through two small lambdas that move the
 * index on, and then checks the combinations of options that exclude or need each other. A date
 * given with --clock goes through parse_clock at that point, so a malformed one fails the parse.
 * AppStartClock runs on the finished options and chooses between that date, a fixed one and the
 * host's time.
 */
#include "app/app_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// "YYYY-MM-DDTHH:MM:SS" (or a space for the T) within the console clock's
// years, as a clock reading; false for anything else.
bool parse_clock(const std::string& text, sceCdCLOCK& out) {
    // A 'd' stands for one digit, and the other characters must match as they are, apart from the
    // T. The size test comes first, so text and form can be walked with the same index.
    static const char form[] = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != sizeof form - 1) return false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        const bool ok = form[i] == 'd' ? c >= '0' && c <= '9' : form[i] == 'T' ? c == 'T' || c == ' ' : c == form[i];
        if (!ok) return false;
    }
    // The form check has already proved that these places hold digits only, so atoi cannot meet a
    // sign, a space or an overflow.
    auto num = [&](size_t at, size_t n) { return std::atoi(text.substr(at, n).c_str()); };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month's range has to be settled here, before it is used as an index into days on the
    // next step.
    if (y < 2000 || y > 2099 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return false;
    // Dividing by 4 is enough for leap years because 2000 is one and 2100 is out of range. So
    // 2024-02-29 passes (28 + 1) and 2023-02-29 does not.
    if (d > days[mo - 1] + (mo == 2 && y % 4 == 0 ? 1 : 0)) return false;
    // The fields run seconds, minutes, hours, then day, month and a two-digit year, so 2024 goes
    // in as 24. This is the only write to out: a rejected text leaves it as it was.
    out = {0, EeCdToBcd(s), EeCdToBcd(mi), EeCdToBcd(h), 0, EeCdToBcd(d), EeCdToBcd(mo), EeCdToBcd(y % 100)};
    return true;
}

}  // namespace

// The order of the tests is the precedence: an explicit date wins even with a pad script or a
// recording, and the host's time is used only when none of the three is given.
sceCdCLOCK AppStartClock(const AppOptions& options, std::time_t host_now) {
    if (options.clock_given) return options.clock;
    if (!options.pad_script.empty() || !options.record_pad.empty()) return EE_CD_CLOCK_DEFAULT;
    struct tm tm = {};
    localtime_r(&host_now, &tm);
    // The console counts years 2000 to 2099.
    const int year = tm.tm_year + 1900 < 2000 ? 2000 : tm.tm_year + 1900 > 2099 ? 2099 : tm.tm_year + 1900;
    // A leap second reads as the second before it.
    return {0,
            EeCdToBcd(tm.tm_sec > 59 ? 59 : tm.tm_sec),
            EeCdToBcd(tm.tm_min),
            EeCdToBcd(tm.tm_hour),
            0,
            EeCdToBcd(tm.tm_mday),
            EeCdToBcd(tm.tm_mon + 1),
            EeCdToBcd(year % 100)};
}

// The text is a single string literal joined from its pieces, so the pointer stays valid for the
// whole run and must not be freed.
const char* AppUsage() {
    return "usage: game --disc DIR [--host DIR] [--card0 DIR] [--card1 DIR] [--pad FILE] [--frames N] [--pal]\n"
           "            [--language N] [--gs-threads N] [--no-drawing] [--clock DATE]\n"
           "            [--dump-frames DIR [--dump-every N]] [--text-log FILE] [--state-log FILE]\n"
           "            [--window [--record-pad FILE]]\n"
           "            [-- console arguments...]\n"
           "  --disc DIR    directory holding the disc's files (filedata.bin and filedata.tbl); required\n"
           "  --host DIR    directory that stands in for the development host\n"
           "  --card0 DIR   memory card in slot 0 (likewise --card1)\n"
           "  --pad FILE    controller input script (docs/pad-script.md)\n"
           "  --frames N    stop after N displayed frames\n"
           "  --pal         a PAL console: the display starts in PAL (640 x 512 frames, 50 Hz)\n"
           "  --language N  the console's language: 0 Japanese, 1 English (default), 2 French,\n"
           "                3 Spanish, 4 German, 5 Italian, 6 Dutch, 7 Portuguese\n"
           "  --gs-threads N  host threads that draw the GS's pixels, 1 to 64 (default: one per\n"
           "                core); the pixels are the same with any number\n"
           "  --no-drawing  the GS draws no pixels (transfers still land in its memory): faster\n"
           "                runs that look at no frame; not with --dump-frames or --window\n"
           "  --clock DATE  the console's clock starts at DATE (YYYY-MM-DDTHH:MM:SS, 2000 to 2099);\n"
           "                default: the host's local time, or 2001-01-01T12:00:00 with --pad\n"
           "                or --record-pad\n"
           "  --dump-frames DIR  write every displayed frame to DIR as frameNNNNNN.png\n"
           "  --dump-every N     with --dump-frames: only every Nth displayed frame\n"
           "  --text-log FILE  write every line the print functions lay out: frame, x, y, text\n"
           "  --state-log FILE  write the chapter, the game mode and the party's members with\n"
           "                their figures each time they change\n"
           "  --window      show the display in a window; keyboard or controller is pad 0\n"
           "  --record-pad FILE  with --window: write what was played as a pad script\n"
           "  --help        print this text\n";
}

// Stops at the first error. The options read before it stay set, so after false only the error
// text is meaningful.
bool AppParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error) {
    // Needed because dump_every already starts at 1: without the flag, an explicit --dump-every 1
    // would look the same as the default.
    bool dump_every_given = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // Reads the next argument as a decimal number no smaller than least and steps i past it.
        // The target is written only on success.
        auto count = [&](long& out, long least) {
            std::string text;
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            text = argv[++i];
            char* end = nullptr;
            // strtol reports an out-of-range number through errno but does not clear it on
            // success, so an old value would make a good number fail.
            errno = 0;
            long n = std::strtol(text.c_str(), &end, 10);
            // These tests catch, in order, a number too large for a long, text with no digits,
            // trailing characters as in "12x", and a number below least.
            if (errno || end == text.c_str() || *end || n < least) {
                error = std::string(arg) + " needs a whole number" + (least > 0 ? " from 1" : "") + ", not '" + text +
                        "'";
                return false;
            }
            out = n;
            return true;
        };
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (std::strcmp(arg, "--") == 0) {
            // Everything after the bare "--" is passed on in order, even words that look like
            // options. The checks after the loop still run.
            for (int j = i + 1; j < argc; j++) options.console_args.emplace_back(argv[j]);
            break;
        } else if (std::strcmp(arg, "--help") == 0) {
            // Parsing goes on after --help, so a bad option later on the line still gives an
            // error.
            options.help = true;
        } else if (std::strcmp(arg, "--pal") == 0) {
            options.pal = true;
        } else if (std::strcmp(arg, "--language") == 0) {
            if (!count(options.language, 0)) return false;
            // count only knows a lower limit, so the upper one is tested here, after the number
            // has been stored.
            if (options.language > 7) {
                error = "--language takes 0 to 7";
                return false;
            }
        } else if (std::strcmp(arg, "--gs-threads") == 0) {
            if (!count(options.gs_threads, 1)) return false;
            if (options.gs_threads > 64) {
                error = "--gs-threads takes 1 to 64";
                return false;
            }
        } else if (std::strcmp(arg, "--no-drawing") == 0) {
            options.no_drawing = true;
        } else if (std::strcmp(arg, "--clock") == 0) {
            std::string text;
            if (!value(text)) return false;
            if (!parse_clock(text, options.clock)) {
                error = "--clock takes a date YYYY-MM-DDTHH:MM:SS from 2000 to 2099, not '" + text + "'";
                return false;
            }
            options.clock_given = true;
        } else if (std::strcmp(arg, "--disc") == 0) {
            if (!value(options.disc_dir)) return false;
        } else if (std::strcmp(arg, "--host") == 0) {
            if (!value(options.host_dir)) return false;
        } else if (std::strcmp(arg, "--card0") == 0) {
            if (!value(options.card_dir[0])) return false;
        } else if (std::strcmp(arg, "--card1") == 0) {
            if (!value(options.card_dir[1])) return false;
        } else if (std::strcmp(arg, "--pad") == 0) {
            if (!value(options.pad_script)) return false;
        } else if (std::strcmp(arg, "--frames") == 0) {
            // Zero is the least accepted, so the default of -1, no limit, can only be had by
            // leaving the option out.
            if (!count(options.frames, 0)) return false;
        } else if (std::strcmp(arg, "--dump-frames") == 0) {
            if (!value(options.dump_dir)) return false;
        } else if (std::strcmp(arg, "--text-log") == 0) {
            if (!value(options.text_log)) return false;
        } else if (std::strcmp(arg, "--state-log") == 0) {
            if (!value(options.state_log)) return false;
        } else if (std::strcmp(arg, "--dump-every") == 0) {
            if (!count(options.dump_every, 1)) return false;
            dump_every_given = true;
        } else if (std::strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (std::strcmp(arg, "--record-pad") == 0) {
            if (!value(options.record_pad)) return false;
        } else {
            error = std::string("unknown option '") + arg + "'";
            return false;
        }
    }
    // The combinations are checked after the loop so that the order of options does not matter:
    // --dump-every may come before --dump-frames.
    if (dump_every_given && options.dump_dir.empty()) {
        error = "--dump-every needs --dump-frames";
        return false;
    }
    if (options.no_drawing && (!options.dump_dir.empty() || options.window)) {
        error = "--no-drawing shows nothing: it cannot be used with --dump-frames or --window";
        return false;
    }
    if (!options.record_pad.empty() && !options.window) {
        error = "--record-pad needs --window";
        return false;
    }
    if (!options.record_pad.empty() && !options.pad_script.empty()) {
        error = "--record-pad records live play and cannot be used with --pad";
        return false;
    }
    return true;
}
