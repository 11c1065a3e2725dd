// Volumes: the stream correction table, the stream and effect formulas at
// their edges, the pan law, and the timed fade-out of an effect.
#include "tests/support/sound_fixture.h"

namespace {

using Volume = SoundTest;

}  // namespace

TEST_F(Volume, StreamCorrections) {
    struct Case {
        int vol;
        u_int call;
        int want;
    };
    const Case cases[] = {
        {127, 1433, 182}, {127, 2397, 157}, {127, 1434, 137}, {127, 1000, 127},
        {250, 1433, 49},   // a positive correction wraps round within a byte
        {60, 1805, 6},    {54, 1805, 0},    {40, 1805, 0},    {127, 376, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(Sd_GetEachStrVol(c.vol, c.call), c.want) << c.vol << " " << c.call;
}

TEST_F(Volume, StreamVolumes) {
    Sd_InitAudio();
    struct Case {
        int ch, master, vol, want;
    };
    const Case cases[] = {
        {1, 100, 182, 111},   // stream 1433 at full volume on the first music channel
        {0, 100, 100, 53},    // 0.68 for voices ...
        {0, 101, 100, 62},    // ... 100/127 once the master is above 100
        {1, 100, 100, 61},    // 0.78 for music ...
        {1, 101, 100, 71},    // ... 114/127 above 100
        {2, 101, 100, 71},
        {1, 127, 143, 127},   // a result of 128 is sent as 127
        {1, 127, 182, 127},
        {1, 200, 182, 127},   // a product past a byte stays loud instead of wrapping to 1
        {0, 100, 0, 0},
        {0, 100, -20, 0},
        {3, 100, 100, 0},     // no such channel
        {-1, 100, 100, 0},
    };
    for (const Case& c : cases) {
        Sd_SetStrMVol(c.ch, c.master);
        EXPECT_EQ(Sd_GetPlayVol_Str(c.ch, c.vol), c.want) << c.ch << " " << c.master << " " << c.vol;
    }
}

TEST_F(Volume, EffectVolumesByKind) {
    Sd_InitAudio();
    Sd_SetSeMVol(100);
    Sd_SetStrMVol(VOICE_CH, 90);
    // At volume 50: system effects 39 (effect master), voices 35 (voice
    // channel master), game effects 33 (effect master times 0.86).
    struct Case {
        u_int se;
        int want;
    };
    const Case cases[] = {
        {0, 33},    {1, 39},    {24, 39},   {25, 33},   {2499, 33}, {2500, 35},
        {2835, 35}, {2836, 33}, {4999, 33}, {5000, 35}, {5279, 35}, {5280, 33},
    };
    for (const Case& c : cases) EXPECT_EQ(Sd_GetPlayVol_JustVariety(c.se, 50), c.want) << c.se;
    Sd_SetSeMVol(101);
    EXPECT_EQ(Sd_GetPlayVol_SeGame(50), 36) << "115/127 above a master of 100";
    EXPECT_EQ(Sd_GetPlayVol_SeGame(1000), 255) << "kept within a byte";
}

TEST_F(Volume, PanLaw) {
    struct Case {
        int pan, l, r;
    };
    const Case cases[] = {
        {63, 100, 100}, {0, 100, 0},  {127, 0, 100}, {32, 100, 50}, {95, 50, 100},
        {62, 100, 96},  {64, 98, 100}, {200, 0, 100}, {-5, 100, 0},
    };
    for (const Case& c : cases) {
        int l = -1, r = -1;
        Sd_GetLRVolFromPanVol(c.pan, 100, &l, &r);
        EXPECT_EQ(l, c.l) << "pan " << c.pan;
        EXPECT_EQ(r, c.r) << "pan " << c.pan;
    }
}

TEST_F(Volume, EffectFadeOut) {
    struct Case {
        int time;
        float frame_time;   // frames per step of the game
        int frames;         // until the effect is stopped
        int steps;          // volume changes sent
    };
    // An effect master of 100 starts the fade at 86.
    const Case cases[] = {
        {60, 1.0f, 87, 86},    // one step a frame, then until the volume is 0
        {200, 1.0f, 200, 86},  // one step every second frame, 200 frames in all
        {5, 1.0f, 12, 86},     // eight steps a frame
        {0, 1.0f, 12, 86},
        {60, 0.5f, 174, 86},   // half-length frames: a step every second frame
        {60, 2.0f, 87, 86},    // long frames still step once each
    };
    Open();
    Sd_SetSeMVol(100);
    for (const Case& c : cases) {
        SetFrameTime(c.frame_time);
        SdDrvClearLog();
        ASSERT_EQ(Sd_FadeOutSe(30, c.time), 0);
        EXPECT_EQ(Sd_FadeOutSe(31, c.time), -1) << "one fade at a time";
        EXPECT_EQ(Sd_CheckSeFadeOutFin(31), -1);
        int frames = 0;
        while (Sd_CheckSeFadeOutFin(30) == 1 && frames < 400) {
            Frame();
            frames++;
        }
        Frame(2);
        EXPECT_EQ(frames, c.frames) << "time " << c.time << " frame " << c.frame_time;
        std::vector<Words> sent = Taken();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), (Words{0x0000001E, 0, 0, 0})) << "the fade ends by stopping the effect";
        int steps = 0;
        for (const Words& w : sent) {
            if (w[0] != 0xC800001E) continue;
            u_int v = static_cast<u_int>(85 - steps);
            EXPECT_EQ(w[1], v << 24 | v << 16 | 63) << "step " << steps;
            steps++;
        }
        EXPECT_EQ(steps, c.steps) << "time " << c.time;
    }
}

TEST_F(Volume, UnloadingTheBankEndsTheFade) {
    Open();
    ASSERT_EQ(Sd_LoadSe(-1, 38), 1);
    Frame(3);
    ASSERT_EQ(EeLabel(1), 38u);
    ASSERT_EQ(Sd_FadeOutSe(2015, 60), 0);
    Frame(5);
    Sd_CloseVagChooseBlock(1, eVAB_BLOCK_SIZE_YOMIKAE_ENEMY);
    Frame(3);
    EXPECT_EQ(Sd_CheckSeFadeOutFin(2015), -1);
    SdDrvClearLog();
    Frame(3);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(Sd_FadeOutSe(30, 60), 0) << "a new fade may start";
}
