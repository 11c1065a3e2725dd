#include "app/app_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* AppUsage() {
    return "usage: game [--disc DIR] [--host DIR] [--card0 DIR] [--card1 DIR] [--pad FILE] [--frames N] [--pal]\n"
           "            [-- console arguments...]\n"
           "  --disc DIR    directory holding the disc's files (filedata.bin)\n"
           "  --host DIR    directory that stands in for the development host\n"
           "  --card0 DIR   memory card in slot 0 (likewise --card1)\n"
           "  --pad FILE    controller input script (docs/pad-script.md)\n"
           "  --frames N    stop after N displayed frames\n"
           "  --pal         run the display clock at 50 Hz\n"
           "  --help        print this text\n";
}

bool AppParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error) {
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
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
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(text.c_str(), &end, 10);
            if (errno || end == text.c_str() || *end || n < 0) {
                error = "--frames needs a whole number of frames, not '" + text + "'";
                return false;
            }
            options.frames = n;
        } else {
            error = std::string("unknown option '") + arg + "'";
            return false;
        }
    }
    return true;
}
