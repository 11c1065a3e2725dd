#include "app/app_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* AppUsage() {
    return "usage: game --disc DIR [--host DIR] [--card0 DIR] [--card1 DIR] [--pad FILE] [--frames N] [--pal]\n"
           "            [--language N] [--gs-threads N]\n"
           "            [--dump-frames DIR [--dump-every N]] [--window [--record-pad FILE]]\n"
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
           "  --dump-frames DIR  write every displayed frame to DIR as frameNNNNNN.png\n"
           "  --dump-every N     with --dump-frames: only every Nth displayed frame\n"
           "  --window      show the display in a window; keyboard or controller is pad 0\n"
           "  --record-pad FILE  with --window: write what was played as a pad script\n"
           "  --help        print this text\n";
}

bool AppParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error) {
    bool dump_every_given = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        auto count = [&](long& out, long least) {
            std::string text;
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            text = argv[++i];
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(text.c_str(), &end, 10);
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
            for (int j = i + 1; j < argc; j++) options.console_args.emplace_back(argv[j]);
            break;
        } else if (std::strcmp(arg, "--help") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--pal") == 0) {
            options.pal = true;
        } else if (std::strcmp(arg, "--language") == 0) {
            if (!count(options.language, 0)) return false;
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
            if (!count(options.frames, 0)) return false;
        } else if (std::strcmp(arg, "--dump-frames") == 0) {
            if (!value(options.dump_dir)) return false;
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
    if (dump_every_given && options.dump_dir.empty()) {
        error = "--dump-every needs --dump-frames";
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
