// A scripted controller under the game pad layer, one frame at a time with
// the frame timing of the main loop.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_sync.h"
#include "platform/pad/libpad.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_main.h"
#include "src/sys/s_pad.h"
#include "src/sys/s_vsync.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

// Set by the tests; the wrapped event pause answers it.
extern int event_paused;

class GamePad : public ::testing::Test {
protected:
    void SetUp() override {
        PadQuit();
        PadHostReset();
        event_paused = 0;
        sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FIELD);
        VSyncCallbackInit();
        zuInitHeap();
        zuGraphicInit();
        gInitRefreshRate();
        InitRand(1);
    }
    void TearDown() override {
        PadQuit();
        PadHostReset();
        VSyncCallbackQuit();
        zuFreeAll();
    }
    // Vertical blank 0 of the script is now.
    void play(const std::string& text) {
        PadScript script;
        std::string error;
        ASSERT_TRUE(PadScriptParse(text, script, error)) << error;
        PadHostSetScript(script, EeVblankCount());
    }

public:
    static void start(int ipf = 1) {
        gSetIPF(ipf);
        gPadInit();
    }
    // One frame of the main loop's pad path, `gGetIPF()` blanks long.
    static void frame() {
        for (int i = 0; i < gGetIPF(); i++) sceGsSyncV(0);
        gSetDF();
        gPadCheck();
    }
    static int settle(int limit = 60) {
        for (int i = 1; i <= limit; i++) {
            frame();
            if (zuPadGetStable(0)) return i;
        }
        return -1;
    }
    // Frames until `done` holds, at most `limit`.
    template <class F>
    static bool run_until(F done, int limit = 400) {
        for (int i = 0; i < limit; i++) {
            if (done()) return true;
            frame();
        }
        return done();
    }
};
