// game --window: the displayed frames in a window (SDL2), paced at the video
// rate, and the keyboard or first game controller as the controller in port 0.
//
// The system runs on a thread of its own; the window lives on the process's
// first thread, as the window system wants. Live input reaches the system the
// way a pad script does: each change becomes a script event appended to the
// controller library's script, stamped with the vertical blank after the
// display switch that noticed it. A recording of those events therefore
// replays (game --pad FILE) to the same frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gs/gs_present.h"
#include "platform/pad/pad_script.h"

// What the player holds at one moment.
struct AppPadState {
    uint16_t buttons = 0;
    uint8_t lx = 128, ly = 128, rx = 128, ry = 128;
    bool operator==(const AppPadState&) const = default;
};

// The events that take port 0 from one state to the other at `vblank`.
void AppPadDiff(const AppPadState& from, const AppPadState& to, uint32_t vblank, std::vector<PadScriptEvent>& out);
// Script text that PadScriptParse reads back to the same events.
std::string AppPadScriptText(const PadScript& script);
// The script live play starts from: an analog controller in port 0.
PadScript AppLivePadScript();

// A key of the default map and the button or stick direction it gives.
struct AppKeyBinding {
    const char* key;      // the key's name as the window system gives it
    const char* action;   // a button name of the pad script, or "lstick up" ...
};
const std::vector<AppKeyBinding>& AppDefaultKeyMap();
// The state the default key map gives for the keys `held` says are down.
// Stick keys push the stick all the way; opposite keys cancel.
AppPadState AppPadFromKeys(bool (*held)(const char* key, void* data), void* data);

struct AppWindow;

// Opens the window. Null with `error` set when this build has no window
// support or no display can be reached.
AppWindow* AppWindowOpen(const char* title, bool live_input, std::string& error);
void AppWindowClose(AppWindow* window);

// Runs `run(data)` on a thread of its own while the window shows its frames
// and reads input; returns what `run` returned. Closing the window asks the
// system to exit (status 0).
int AppWindowRun(AppWindow* window, int (*run)(void* data), void* data);
// From the system's display switch: hands the picture to the window, turns
// live input into pad events, and waits until the host clock catches up with
// the virtual clock.
void AppWindowFrame(AppWindow* window, const GsPicture& picture);
// Live events since the start, with the initial plug (for --record-pad).
const PadScript& AppWindowRecording(const AppWindow* window);

// Pieces of the loop, for tests (first thread only).
// Handles pending window events; false once the window was closed.
bool AppWindowPump(AppWindow* window);
// Draws a picture scaled into the window with its 4:3 shape kept.
void AppWindowShow(AppWindow* window, const GsPicture& picture);
AppPadState AppWindowInput(AppWindow* window);
// The window's pixel at (x, y) as last drawn, as 0xRRGGBB; -1 on failure.
long AppWindowReadPixel(AppWindow* window, int x, int y);
