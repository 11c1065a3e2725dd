// Video modes, the display switch at the vertical blank and the copy of the
// draw buffer into the display buffer.
#include <bit>

#include "tests/zu/graph/display/display_fixture.h"

namespace {

using Display = DisplayTest;

// The two values differ only in the low two bits, which enable the read circuits. The 480p checks
// mask with 3 and so look at those enables alone, while the interlaced checks compare the whole
// register.
constexpr uint64_t PMODE_BLEND_OFF = 0x9620;   // both circuits off
constexpr uint64_t PMODE_BLEND_ON = 0x9623;    // circuit 1 blended over circuit 2

// DISPLAY fields.
uint64_t Dx(uint64_t v) { return v & 0xfff; }
uint64_t Dy(uint64_t v) { return (v >> 12) & 0x7ff; }
// MAGH, DW and DH each hold one less than the value they stand for, so the tests add 1 before
// using them. A DW of 2559 with a MAGH of 3 is 2560 clocks at 4 clocks a pixel, or 640 pixels.
uint64_t Magh(uint64_t v) { return (v >> 23) & 0xf; }
uint64_t Dw(uint64_t v) { return (v >> 32) & 0xfff; }
uint64_t Dh(uint64_t v) { return (v >> 44) & 0x7ff; }

// Start leaves the task layer running, so each round pauses it before the next mode is brought up.
// Priv reads the frame that the last display switch ended, so registers can only be checked after
// a Swap.
TEST_F(Display, EveryModeShowsNothingAtTheFirstSwapAndTheDisplayBufferFromTheSecond) {
    struct Case {
        int mode;
        bool interlace;
        int omode, disp_h, disp_psm;
    };
    // The modes come in threes: the output standard changes with mode / 3, and the last of each
    // three shows a 24-bit buffer (0x01) where the other two show a 16-bit one (0x0A).
    const Case cases[] = {{0, true, 2, 448, 0x0A},  {1, true, 2, 448, 0x0A},  {2, true, 2, 448, 0x01},
                          {3, true, 3, 512, 0x0A},  {4, true, 3, 512, 0x0A},  {5, true, 3, 512, 0x01},
                          {6, false, 0x50, 448, 0x0A}, {7, false, 0x50, 448, 0x0A}, {8, false, 0x50, 448, 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TaskPause();
        Start(c.mode);
        EXPECT_EQ(zuGraphicMode(), c.mode);
        EXPECT_EQ(zuGraphicOMode(), c.omode);
        EXPECT_EQ(sceGsGetGParam()->sceGsOutMode, c.omode);
        EXPECT_EQ(zuGraphicDrawPageAddress(), 0u);
        // Addresses count 32-bit words. 640 x 448 is 0x46000, so the display buffer starts right
        // where a 32-bit draw buffer at 0 ends.
        EXPECT_EQ(zuGraphicDispPageAddress(), 0x46000u);

        Swap();
        uint64_t pmode = Priv(GS_PMODE);
        if (c.interlace)
            EXPECT_EQ(pmode, PMODE_BLEND_OFF);
        else
            EXPECT_EQ(pmode & 3, 0u);
        Swap();
        pmode = Priv(GS_PMODE);
        if (c.interlace)
            EXPECT_EQ(pmode, PMODE_BLEND_ON);
        else
            EXPECT_EQ(pmode & 3, 2u) << "read circuit 2 only";

        uint64_t dispfb = Priv(GS_DISPFB1);
        // DISPFB counts its base in blocks of 2048 words and its width in units of 64 pixels:
        // 0x46000 / 2048 is 140, and 10 means 640 pixels.
        EXPECT_EQ(dispfb & 0x1ff, 0x46000u / 2048);
        EXPECT_EQ(Field(dispfb, 9, 6), 10u);
        EXPECT_EQ(Field(dispfb, 15, 5), static_cast<uint64_t>(c.disp_psm));
        EXPECT_EQ(Priv(GS_DISPFB2), dispfb);
        uint64_t d1 = Priv(GS_DISPLAY1), d2 = Priv(GS_DISPLAY2);
        EXPECT_EQ((Dw(d2) + 1) / (Magh(d2) + 1), 640u) << "every mode fills the line with 640 pixels";
        EXPECT_EQ(Dh(d2) + 1, static_cast<uint64_t>(c.disp_h));
        EXPECT_EQ(Dx(d1), Dx(d2));
        // DISPFB1 and DISPFB2 were just found equal, so the line between the two circuits comes
        // from DY alone and not from a different start in the buffer.
        EXPECT_EQ(Dy(d1), Dy(d2) + 1) << "the two circuits show the buffer a line apart";
        EXPECT_EQ(Priv(GS_SMODE2) & 1, c.interlace ? 1u : 0u);
        // Priv returns all ones for a register the frame never wrote, so a 0 here also proves that
        // the write took place.
        EXPECT_EQ(Priv(GS_EXTWRITE), 0u);
    }
}

TEST_F(Display, ThePalModeChangeWaitsABlankResetsTheGsAndStretchesTheCopy) {
    Start(1);
    Swap();
    Swap();
    zuGraphicSetMode(4);
    EXPECT_EQ(zuGraphicMode(), 1) << "a change waits for the next swap";
    EXPECT_EQ(zuGraphicOMode(), 2);
    u_int before = VSyncGetCount();
    // The swap and the wait are called apart here, not through Swap(), so that the blank spent
    // inside the mode set can be told from the one that ends the frame.
    zuGraphicSwapDoubleBuffer();
    EXPECT_GE(VSyncGetCount(), before + 1) << "the mode set waits for a blank";
    EXPECT_EQ(zuGraphicMode(), 4);
    EXPECT_EQ(sceGsGetGParam()->sceGsOutMode, SCE_GS_PAL);
    EXPECT_TRUE(EeClockIsPal());
    zuGraphicWaitVSync();
    EXPECT_EQ(Priv(GS_PMODE), PMODE_BLEND_ON) << "same interlace: no blanking";
    EXPECT_EQ(Dh(Priv(GS_DISPLAY2)) + 1, 512u);

    // The copy: 20 strips of 32 pixels mapping 448 drawn lines onto 512.
    std::vector<GsPrim> copies;
    // The low three bits of PRIM give the primitive type and 0x10 is texture mapping. The copy is
    // made of textured sprites, so this leaves out the untextured clear.
    for (const GsPrim& p : PrimsNow())
        if ((p.prim & 7) == GS_PRIM_SPRITE && (p.prim & 0x10)) copies.push_back(p);
    ASSERT_EQ(copies.size(), 20u);
    // Coordinates are in sixteenths of a pixel around a centre of 2048. Strip 3 starts at 3 x 32 =
    // 96, so its left edge is (2048 - 320 + 96) x 16 - 8 = 29176.
    const GsPrim& s = copies[3];
    EXPECT_EQ(s.v[0].u, 96 * 16);
    EXPECT_EQ(s.v[1].u, 128 * 16);
    EXPECT_EQ(s.v[1].v - s.v[0].v, 448 * 16);
    EXPECT_EQ(s.v[1].y - s.v[0].y, 512 * 16);
    EXPECT_EQ(s.v[0].y, (2048 - 256) * 16 - 8 + 4) << "half a pixel up, a quarter down when interlaced";
    EXPECT_EQ(s.v[0].x, (2048 - 320 + 96) * 16 - 8);
}

// Mode 1 is interlaced and mode 7 is not. The new mode already counts after the first Swap, but
// the picture comes back only with the second one.
TEST_F(Display, ChangingInterlaceBlanksOneSwap) {
    Start(1);
    Swap();
    Swap();
    zuGraphicSetMode(7);
    Swap();
    EXPECT_EQ(zuGraphicMode(), 7);
    EXPECT_EQ(Priv(GS_PMODE) & 3, 0u) << "off for the swap of the change";
    Swap();
    EXPECT_EQ(Priv(GS_PMODE) & 3, 2u);
}

// Into the movie's mode (a 24-bit display) and back: the buffer holds the
// last picture in the old format, so the swap of the change copies its frame
// before its switch, which shows it; other swaps copy after theirs.
TEST_F(Display, AChangeOfTheDisplayFormatCopiesBeforeItsSwitch) {
    const auto copies = [](const std::vector<GsPrim>& prims) {
        int n = 0;
        for (const GsPrim& p : prims) n += (p.prim & 7) == GS_PRIM_SPRITE && (p.prim & 0x10);
        return n;
    };
    Start(0);
    Swap();
    // The order matters: 0 to 2 and 2 to 0 each change the display format, while 0 to 1 keeps it
    // and serves as the counterexample.
    for (int mode : {2, 0, 1}) {
        SCOPED_TRACE(mode);
        Swap();
        zuGraphicSetMode(mode);
        Swap();
        const bool format_change = mode != 1;   // mode 1 only has another depth buffer
        // PrimsNow sees only what was drawn since the last display switch. A copy made before the
        // switch belongs to the frame already closed and counts 0; one made after it counts its 20
        // strips.
        EXPECT_EQ(copies(PrimsNow()), format_change ? 0 : 20);
        EXPECT_EQ(Priv(GS_PMODE), PMODE_BLEND_ON) << "shown, not blanked";
        EXPECT_EQ(Field(Priv(GS_DISPFB1), 15, 5), mode == 2 ? 0x01u : 0x0Au);
    }
}

TEST_F(Display, ModeNumbersOutsideTheTableAreRefused) {
    Start(1);
    zuGraphicSetMode(9);
    zuGraphicSetMode(-1);
    Swap();
    EXPECT_EQ(zuGraphicMode(), 1);
    zuGraphicSetStartMode(42);
    TaskPause();
    // The display is brought up directly because the fixture's Start would set a start mode of its
    // own and hide whether 42 was refused.
    zuGraphicInit();
    EXPECT_EQ(zuGraphicMode(), 1) << "the start mode kept its last valid value";
    EXPECT_EQ(zuGraphicModeInfoOf(9), nullptr);
}

TEST_F(Display, ScreenAdjustMovesTheDisplayPosition) {
    struct Case {
        int mode;
        int dy_base;   // added to the default DY
    };
    // In 480p the 448 lines are centred in 480, so the base offset is (480 - 448) / 2 = 16 lines.
    for (Case c : {Case{1, 0}, Case{7, (480 - 448) / 2}}) {
        SCOPED_TRACE(c.mode);
        TaskPause();
        Start(c.mode);
        Swap();
        Swap();
        uint64_t plain = Priv(GS_DISPLAY2);
        zuGraphicSetScreenAdjust(3, -2);
        EXPECT_EQ(zuGraphicScreenAdjustX(), 3);
        EXPECT_EQ(zuGraphicScreenAdjustY(), -2);
        Swap();
        uint64_t moved = Priv(GS_DISPLAY2);
        // In both modes one step of adjustment is 4 units of DX and 2 of DY, so 3 moves the
        // picture by +12 and -2 by -4.
        EXPECT_EQ(Dx(moved), Dx(plain) + 12);
        EXPECT_EQ(Dy(moved), Dy(plain) - 4);
        if (c.dy_base) {
            // The unadjusted 480p picture already sits (480 - 448) / 2 lines lower.
            sceGsDispEnv def;
            sceGsSetDefDispEnv(&def, 0x0A, 640, 448, 0, 0);
            EXPECT_EQ(Dy(plain), Dy(def.display) + static_cast<uint64_t>(c.dy_base));
        }
    }
}

TEST_F(Display, SyncModesDecideWhenALateFrameSwitches) {
    struct Case {
        int sync_mode, ipf, blanks_in_frame;
        u_int switch_after;   // blanks after the previous switch
    };
    // The switch is polled at each blank, so a late frame switches at the
    // first blank after its swap.
    const Case cases[] = {
        {2, 1, 1, 2},   // a frame over two blanks switches at the second
        {1, 1, 1, 2}, {4, 1, 1, 2},
        {2, 1, 0, 1},   // early: waits for its blank
        {4, 1, 0, 1},
        {2, 1, 2, 3},
        {2, 2, 0, 2},   // two blanks per frame
        {2, 2, 1, 2},
        {2, 2, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sync " << c.sync_mode << " ipf " << c.ipf << " blanks "
                                        << c.blanks_in_frame);
        TaskPause();
        Start(1, c.sync_mode);
        zuGraphicSetIPF(c.ipf);
        Swap();
        Swap();
        // Swap returns the blank count just after its switch, so this value is the start of the
        // measured frame. The waits that follow stand in for a frame's work.
        u_int prev = Swap();
        for (int i = 0; i < c.blanks_in_frame; i++) sceGsSyncV(0);
        EXPECT_EQ(Swap() - prev, c.switch_after);
    }
}

TEST_F(Display, NoWaitSwitchesAtTheNextBlank) {
    Start(1);
    zuGraphicSetIPF(2);
    Swap();
    Swap();
    u_int prev = Swap();
    EXPECT_EQ(Swap(), prev + 2);
    // The IPF is still 2, as the two-blank gap just above shows, so the drop to a single blank
    // comes from this call.
    SetNoWaitDisableBy(0, 0);
    EXPECT_EQ(Swap(), prev + 3) << "no-wait: the next blank, whatever the IPF";
    EXPECT_EQ(Swap(), prev + 4);
}

TEST_F(Display, FrameLoadCountIsTheHorizontalBlanksBetweenSwitches) {
    Start(1);
    Swap();
    Swap();
    Swap();
    sceGsSyncV(0);
    sceGsSyncV(0);
    // The two waits since the last switch make up the measured frame: 2 x 15734 / 59.94 is about
    // 525 lines. The count is read before the wait for the next switch.
    zuGraphicSwapDoubleBuffer();
    // Two NTSC fields of 15,734 lines a second.
    EXPECT_NEAR(zuGraphicFrameLoadCount(), 2 * 15734 / 59.94, 1.0);
    zuGraphicWaitVSync();
}

TEST_F(Display, TheCopyDithersSixteenBitDisplaysAndBlendsByTheBlurRate) {
    Start(0);
    Swap();
    PrimsNow();
    const GsFrame& f = GsRecordCurrent();
    uint64_t dimx[2] = {0, 0};
    // n carries on from the first frame's loop into the second's, so dimx takes the first two
    // matrices in the order they were written. The second is the first with its 16-bit rows
    // swapped in pairs: 6071 2435 becomes 2435 6071.
    int n = 0;
    for (const GsWrite& w : f.writes)
        if (!w.priv && w.reg == GS_DIMX && n < 2) dimx[n++] = w.value;
    Swap();
    PrimsNow();
    for (const GsWrite& w : GsRecordCurrent().writes)
        if (!w.priv && w.reg == GS_DIMX && n < 2) dimx[n++] = w.value;
    EXPECT_EQ(dimx[0], 0x6071243571603524ull);
    EXPECT_EQ(dimx[1], 0x2435607135247160ull) << "the matrix alternates every frame";

    TaskPause();
    Start(2);
    zuGraphicSetFakeBlur(0.25f);
    zuGraphicSetClearColor(10, 20, 30, 40);
    Swap();
    std::vector<GsPrim> prims = PrimsNow();
    const GsFrame& g = GsRecordCurrent();
    bool saw_copy = false, saw_clear = false;
    for (const GsPrim& p : prims) {
        if (p.prim & 0x10) {
            saw_copy = true;
            EXPECT_EQ(p.v[1].a, 96) << "(1 - 0.25) x 128";
            // 0x44 blends by source alpha, (new - old) x alpha / 128 + old. An alpha of 96
            // therefore takes 0.75 of the new picture and keeps 0.25 of the old, which is the blur
            // rate.
            EXPECT_EQ(GsPrimReg(g, p, GS_ALPHA_1), 0x44u);
        } else {
            saw_clear = true;
            EXPECT_EQ(p.v[1].r, 10);
            EXPECT_EQ(p.v[1].b, 30);
            // The fourth value given to the clear colour was 40, yet the vertex carries 0.
            EXPECT_EQ(p.v[1].a, 0);
        }
    }
    EXPECT_TRUE(saw_copy);
    EXPECT_TRUE(saw_clear);
    for (const GsWrite& w : g.writes) EXPECT_NE(w.reg == GS_DTHE && w.value == 1 && !w.priv, true) << "24-bit: no dither";
    zuGraphicSetClearFlag(0);
    Swap();
    for (const GsPrim& p : PrimsNow()) EXPECT_TRUE(p.prim & 0x10) << "no clear when the flag is off";
    // The flag was cleared for one swap only and is not set again here, so a clear in this frame
    // shows that it came back by itself.
    Swap();
    bool cleared = false;
    // Kept in a variable: GCC 12 at -O3 warns falsely (free-nonheap-object)
    // about the temporary of a range-for here.
    const std::vector<GsPrim> after = PrimsNow();
    for (const GsPrim& p : after) cleared |= !(p.prim & 0x10);
    EXPECT_TRUE(cleared) << "the flag returns to 1 after each swap";
}

TEST_F(Display, QueriesAndRegisterValues) {
    Start(1);
    EXPECT_EQ(zuGraphicZmax(0x31), 0x9FFFFFu);
    EXPECT_EQ(zuGraphicZmax(0x3A), 65535u);
    EXPECT_EQ(zuGraphicBufferZmax(), 0x9FFFFFu);
    EXPECT_EQ(zuGraphicDrawX0(), 2048 - 320);
    EXPECT_EQ(zuGraphicDrawY1(), 2048 + 224);
    // TW and TH are powers of two that must cover the buffer: 2^10 = 1024 for 640 pixels and 2^9 =
    // 512 for 448 lines.
    EXPECT_EQ(zuGraphicBufferTW(), 10);
    EXPECT_EQ(zuGraphicBufferTH(), 9);
    EXPECT_EQ(zuGraphicDispPageTEX0(1, 0), 0x46000u / 64 | 10u << 14 | 0x0Aull << 20 | 10ull << 26 | 9ull << 30 |
                                               1ull << 34);
    EXPECT_EQ(zuGraphicFrameBufferMask(0xFFFFFF00u), 10u << 16 | 0xFFFFFF00ull << 32);
    // 0x6E000 is 0x46000 + 0x28000, and 0x28000 words hold 640 x 512 pixels of 16 bits. The Z
    // buffer thus leaves room for a display of PAL height.
    EXPECT_EQ(zuGraphicZBufferMask(0), 0x6E000u / 2048 | 1u << 24);
    // Compared bit by bit because the value lies a hair below 14/15, and a check with a tolerance
    // would not notice a change in the last bits.
    EXPECT_EQ(std::bit_cast<u_int>(zuGraphicAspectRatio()), 0x3F6EEEECu);
    EXPECT_EQ(zuGraphicDrawEnvResetPrimQWC(), 14);
    TaskPause();
    Start(2);
    EXPECT_EQ(zuGraphicBufferZmax(), 65535u);
    EXPECT_EQ(zuGraphicZBufferMask(0) >> 32, 1u) << "no Z test: Z writes masked";
}

}  // namespace
