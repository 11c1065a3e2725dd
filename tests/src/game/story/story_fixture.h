// The booted system on a demo disc with the story screens' files, run frame
// by frame as the main loop runs it, with one story screen in place of the
// game's main machine. What the screens ask of their neighbours (draw tasks,
// streams, movies, pen positions) is recorded through the linker.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct StoryEvent {
    std::string what;   // "add", "del", "standby", "start", "movie", "pen"
    void* func;         // draw task of add/del
    int a, b;           // level; channel and stream; movie entry; pen x and y
    double sec;         // game seconds since the screen started
    void* data;         // data of add/del
};

struct StoryRecord {
    std::vector<StoryEvent> events;
    int (*screen)() = nullptr;   // run in place of the main machine
    int result = 0;              // the screen's latest result
    float dt = -1.0f;            // >= 0: the frame time the screens read
    std::function<void(double)> on_frame;   // called before each frame with the seconds so far
};
extern StoryRecord story;

void* StoryFn(int (*f)(void*));
// Boots the system on the story disc (PAL: a 50 Hz console), or on the whole
// demo disc as mkdemodisc writes it.
void StoryBoot(bool pal, bool demo_disc = false);
void StoryShutdown();
// Game seconds since the screen started (frame times added up).
double StorySeconds();
// Runs the screen from its first step until it returns nonzero or `max_sec`
// game seconds have passed; its result, 0 when it did not finish. Buttons are
// pressed (held for two frames) at the given game seconds.
int StoryRun(int (*screen)(), double max_sec, const std::vector<std::pair<double, const char*>>& presses = {});
// Frames with no screen (frees asked for take effect at a frame's end).
void StoryFrames(int n);
// The first / last recorded event of a kind (and task), null none.
const StoryEvent* StoryFirst(const std::string& what, void* func = nullptr);
const StoryEvent* StoryLast(const std::string& what, void* func = nullptr);
// Streams prepared on a channel, in order.
std::vector<int> StoryStreams(int ch);
// Every draw task added has been removed, the movie is gone and the engine
// heap holds what it held before the screen.
void StoryExpectReleased();
