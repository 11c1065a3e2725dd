// The display: what the two read circuits show of GS local memory, merged as
// PMODE says, built into one RGBA picture at every display switch.
//
// Each circuit reads the rectangle DISPFB names (base, width, format, DBX,
// DBY) and places it on the screen where DISPLAY puts it (DX in video clocks,
// DY in lines, MAGH + 1 clocks and MAGV + 1 lines per pixel). The picture
// covers the screen rectangle of the enabled circuit with the larger area
// (circuit 2 on a tie), one picture pixel per pixel of that circuit; the
// other circuit is sampled where it lies on the same screen positions, so a
// circuit one line lower or with another magnification lands where the
// screen would show it. docs/presenter.md has the blend and format rules.
#pragma once
#include <cstdint>
#include <vector>

// The privileged registers the display reads.
struct GsDisplayRegs {
    uint64_t pmode;
    uint64_t smode2;
    uint64_t dispfb1, display1;
    uint64_t dispfb2, display2;
    uint64_t bgcolor;
};

// Rows top to bottom, four bytes a pixel (R, G, B, A). A is the alpha PMODE's
// AMOD selects for the merged output; R, G and B are the picture.
struct GsPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    bool pal = false;        // shown at 50 Hz
    bool interlaced = false;
    std::vector<uint8_t> rgba;
};

// A picture is shown on a 4:3 screen whatever its pixel size.
constexpr double GS_DISPLAY_ASPECT = 4.0 / 3.0;

// The display registers as they stand now.
GsDisplayRegs GsPresentRegs();
// Builds the picture the registers show from local memory as it is now.
void GsPresentRead(const GsDisplayRegs& regs, GsPicture& out);

// Receives every displayed picture; `count` is the display switch's number
// (1 for the first). Runs on the emulated machine's running thread.
using GsPresentSink = void (*)(const GsPicture& picture, uint32_t count, void* data);
// Sets the one receiver (null: none; then a switch costs nothing).
void GsPresentSetSink(GsPresentSink sink, void* data);
// Called by the display switch after the registers took their new values.
void GsPresentDisplaySwitch(uint32_t count);
