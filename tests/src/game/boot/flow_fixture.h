// The whole system booted from a demo disc and run frame by frame as the
// main loop runs it, on virtual time, with a scripted controller. Calls the
// boot, title and modes make into their neighbours are recorded (and some
// answered) through the linker.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "zu/zu_types.h"

struct FlowEvent {
    std::string what;   // "add", "del", "display", "movie", "event", ...
    void* func;         // task function for add/del
    int value;
    double sec;         // virtual seconds since the run started
};

struct FlowScript {
    std::vector<FlowEvent> events;
    std::deque<int> inherit, resume, saveload, gameover, slg_exec;   // answers, 1 once empty
    int loading = -1;           // >= 0: gDataIsLoading answers this
    float dt = -1.0f;           // >= 0: gGetDT answers this
    int data_load2 = 0;
    int title_selection = -1;
    int prologue = 0, chapter = 0, epilogue = 0;
    int event_check_result = 0;
    int event_movie = 0;        // the movie of every event
    int skip_marks = 0;         // movie skip marks drawn into overlay packets
    u_int refused_file = 0;     // gDataLoad refuses this file's next `refusals` requests
    int refusals = 0;
};
extern FlowScript flow;

// Seconds of game time since the run began: blanks at the rate of the game's
// video mode (NTSC), whichever rate the clock runs at.
double FlowSeconds();
// The demo disc with a demo movie of `movie_frames` frames (none: -1).
void FlowMakeDisc(const std::string& name, int movie_frames);
void FlowStart(bool pal, const std::string& pad_script);
// Plays the process's first boot (the normal display chosen, the card check,
// the whole maker logo) unless one has been played, then stops.
void FlowBootOnce();
void FlowStop();
void FlowFrame();
// Runs frames until `pred` or `max_sec` virtual seconds have passed; true
// when pred came true.
template <class F>
bool FlowRunUntil(F pred, double max_sec) {
    double end = FlowSeconds() + max_sec;
    while (FlowSeconds() < end) {
        FlowFrame();
        if (pred()) return true;
    }
    return false;
}
// The virtual second of the first recorded event matching, -1 none.
double FlowFirst(const std::string& what, void* func = nullptr, int from = 0);
// The value of the first recorded event of that kind, -1 none. Accepted
// gDataLoad requests are recorded as "load" with the file as value.
int FlowValue(const std::string& what);
int FlowCount(const std::string& what, void* func = nullptr);
