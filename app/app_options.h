// Command line of the host entry point.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "platform/cdvd/cd_clock.h"

struct AppOptions {
    std::string disc_dir;
    std::string host_dir;
    std::string card_dir[2];
    std::string pad_script;   // controller input script; empty: no controller plugged in
    long frames = -1;   // -1: run until stopped
    std::string dump_dir;     // displayed frames written here as PNG files
    long dump_every = 1;      // every Nth displayed frame
    std::string text_log;     // every printed line, with its frame and place
    std::string state_log;    // the chapter and the party, when they change
    bool window = false;      // show the frames in a window and play with keyboard or controller
    std::string record_pad;   // what was played in the window, written as a pad script
    bool pal = false;
    long language = 1;        // the console's language (0 Japanese, 1 English, ... 7)
    long gs_threads = 0;      // host threads drawing the GS's pixels; 0: one per host core
    bool no_drawing = false;  // the GS draws no pixels (its transfers still land): runs that check none
    bool clock_given = false; // --clock: the console's clock starts at `clock`
    sceCdCLOCK clock{};
    bool help = false;
    std::vector<std::string> console_args;
};

// Parses argv; returns false and sets `error` on a bad command line.
bool AppParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& error);
const char* AppUsage();
// The console's clock at the start of the run: --clock's date; for a pad
// script or a recording, which replay to the same frames only on the same
// clock, 2001-01-01 12:00:00; otherwise the host's local time `host_now`.
sceCdCLOCK AppStartClock(const AppOptions& options, std::time_t host_now);
