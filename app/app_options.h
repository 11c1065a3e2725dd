// Command line of the host entry point.
#pragma once
#include <string>
#include <vector>

struct AppOptions {
    std::string disc_dir;
    std::string host_dir;
    std::string card_dir[2];
    std::string pad_script;   // controller input script; empty: no controller plugged in
    long frames = -1;   // -1: run until stopped
    bool pal = false;
    bool help = false;
    std::vector<std::string> console_args;
};

// Parses argv; returns false and sets `error` on a bad command line.
bool AppParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error);
const char* AppUsage();
