// The controller input script: what the player does with the controllers of
// ports 0 and 1, one event per line, indexed by vertical blank (the format is
// described in docs/pad-script.md). Indexing by vertical blank rather than by
// frame makes a replay the same at any frame pacing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Controller kinds a script can plug in.
enum PadKind : uint8_t {
    PAD_KIND_DIGITAL = 0,   // buttons only; no modes, actuators or pressure
    PAD_KIND_ANALOG = 1,    // digital and analog modes, two actuators
    PAD_KIND_PRESSURE = 2,  // as analog, plus the pressure mode
};

enum PadScriptOp : uint8_t {
    PAD_OP_PLUG,      // `kind` plugged in (a fresh controller)
    PAD_OP_UNPLUG,
    PAD_OP_HOLD,      // `buttons` pressed (added to those held)
    PAD_OP_RELEASE,   // `buttons` let go
    PAD_OP_LSTICK,    // left stick at (x, y)
    PAD_OP_RSTICK,    // right stick at (x, y)
    PAD_OP_PRESSURE,  // pressure `x` of the one button in `buttons` while it is held
};

// Button bits, 1 = pressed.
enum : uint16_t {
    PAD_L2 = 0x0001,
    PAD_R2 = 0x0002,
    PAD_L1 = 0x0004,
    PAD_R1 = 0x0008,
    PAD_TRIANGLE = 0x0010,
    PAD_CIRCLE = 0x0020,
    PAD_CROSS = 0x0040,
    PAD_SQUARE = 0x0080,
    PAD_SELECT = 0x0100,
    PAD_L3 = 0x0200,
    PAD_R3 = 0x0400,
    PAD_START = 0x0800,
    PAD_UP = 0x1000,
    PAD_RIGHT = 0x2000,
    PAD_DOWN = 0x4000,
    PAD_LEFT = 0x8000,
};

struct PadScriptEvent {
    uint32_t vblank;    // counted from the script's origin
    uint8_t port;       // 0 or 1
    PadScriptOp op;
    PadKind kind;
    uint8_t x, y;       // stick bytes (0 left / up, 128 centre, 255 right / down); pressure in x
    uint16_t buttons;
};

struct PadScript {
    std::vector<PadScriptEvent> events;   // in vertical-blank order
};

// Parses script text. On a malformed line returns false with `error` set to
// "line N: reason" and leaves `script` empty.
bool PadScriptParse(const std::string& text, PadScript& script, std::string& error);
// The longest script read (a stream without end, such as /dev/zero, is
// refused at it).
constexpr size_t PAD_SCRIPT_MAX_BYTES = 64u << 20;
// Reads and parses a script from any readable stream (a file, a pipe, a
// process substitution, /dev/null); errors name the path.
bool PadScriptLoadFile(const std::string& path, PadScript& script, std::string& error);

// Index 0 ... 11 of a button in the pressure bytes of a read, or -1 when the
// button has no pressure sensor.
int PadPressureIndex(uint16_t button);
// The button of pressure byte `index` (0 outside 0 ... 11).
uint16_t PadPressureButton(int index);
