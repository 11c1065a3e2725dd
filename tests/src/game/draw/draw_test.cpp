// The frame draw: character classes and depth order, each class's GS state,
// the empty scene, the automatic fade, the draw switches, freezing and the
// captured picture.
#include <cstring>
#include <string>
#include <vector>

#include "src/game/g_draw.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_model_draw.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// Shared log of one or more frames, in call order: class functions add their priority in hex,
// characters add "c" and their z. It is not emptied by Frame1, so a test that draws again must
// clear it first.
std::vector<std::string> calls;

// The registered function is not relied on to learn its class, so the priority is built in as a
// template argument. 0xA000 is logged as "A000", without a prefix.
template <int P>
void rec_class() {
    char b[16];
    std::snprintf(b, sizeof b, "%X", P);
    calls.emplace_back(b);
}

// The z is cut to an integer, so characters need different whole-number depths to be told apart in
// the log.
void rec_chara(SubCharacter* sc) { calls.push_back("c" + std::to_string(static_cast<int>(sc->pos.z))); }

int bg_runs;
bool bg_stripes;
// Counts its runs; with bg_stripes set it draws 40-pixel vertical bands over
// the whole height: red, green, then the clear colour left showing.
int bg_task(void*) {
    bg_runs++;
    if (!bg_stripes) return 0;
    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 2048, 6);   // flat sprites
    // Each 120-pixel period holds red at x to x+39, green at x+40 to x+79 and nothing at x+80 to
    // x+119. The last period starts at 600, so only its red band fits on the 640-pixel screen.
    for (int x = 0; x < 640; x += 120) {
        for (int k = 0; k < 2; k++) {
            const int x0 = x + 40 * k;
            sceVif1PkAddGsAD(&pk, GS_RGBAQ, k ? 0x80008000ul : 0x800000C0ul);
            // Each sprite is two corner vertices, in sixteenths of a pixel and relative to the
            // draw origin.
            sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ((gGraphicDrawX0() + x0) * 16, gGraphicDrawY0() * 16));
            sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ((gGraphicDrawX0() + x0 + 40) * 16, (gGraphicDrawY0() + 448) * 16));
        }
    }
    gDrawPacketSend(&pk);
    return 0;
}

class Frame : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        gDrawInit();
        // The draw area's scissor and offset, as a frame's drawing finds them.
        gResetDrawAreaByTask();
        PrimsNow();
        calls.clear();
        bg_runs = 0;
        bg_stripes = false;
        // The camera stands at the origin and looks along +Z, so a character's z position is also
        // its depth in view.
        CameraLookSwitch(1);
        SetCameraCenterXYZ(0, 0, 0);
        zuFVec look{0, 0, 100, 1};
        SetCameraLookCenter(&look);
        CallViewManagerVSync();
        // A model with a single root part and no groups: enough to create characters whose calls
        // can be logged, without geometry of its own.
        mk::ModelDesc d;
        d.initial.push_back(mk::Translate(0, 0, 0));
        d.parents.push_back(-1);
        d.n_groups = 0;
        std::vector<u8> file = mk::BuildModel(d);
        // One heap copy serves the characters made by Chara, so it has to outlive them.
        model_ = zuMalloc(static_cast<int>(file.size()));
        std::memcpy(model_, file.data(), file.size());
    }
    void TearDown() override {
        // The loop reads s->next after the delete call, so it relies on the node staying in place
        // until SCExecDeleteAll. The model is freed only after that, since the characters were
        // created from it.
        for (SubCharacter* s = SCGetHeadCharacter(); s; s = s->next) SCDeleteCharacter(s);
        SCExecDeleteAll();
        gDrawQuit();
        zuFree(model_);
        DrawTest::TearDown();
    }
    // Makes a logged character at the given depth; TearDown deletes it, so callers need not.
    SubCharacter* Chara(u32 priority, float z) {
        SubCharacter* s = SCCreateCharacter(priority, model_, nullptr);
        EXPECT_NE(s, nullptr);
        SCSetPosXYZ(s, 0, 0, z);
        SCUpdate(s);
        s->pre_draw_function = rec_chara;
        return s;
    }
    static void Recorders() {
        gSetPreDrawSCFunc(0x1000, rec_class<0x1000>);
        gSetPreDrawSCFunc(0x2000, rec_class<0x2000>);
        gSetPreDrawSCFunc(0x3000, rec_class<0x3000>);
        gSetPreDrawSCFunc(0x4000, rec_class<0x4000>);
        gSetPreDrawSCFunc(0x5000, rec_class<0x5000>);
        gSetPreDrawSCFunc(0x6000, rec_class<0x6000>);
        gSetPreDrawSCFunc(0x7000, rec_class<0x7000>);
        gSetPreDrawSCFunc(0x8000, rec_class<0x8000>);
        gSetPreDrawSCFunc(0x9000, rec_class<0x9000>);
        gSetPreDrawSCFunc(0xA000, rec_class<0xA000>);
    }
    // The record is emptied first, so Writes() and the primitives read afterwards belong to this
    // frame alone.
    static void Frame1() {
        GsRecordClear();
        gDrawAll();
        PrimsNow();
    }
    // A pixel of the draw page, and the value colour (r, g, b, a) has there.
    static uint32_t Pixel() {
        uint32_t p = 0;
        // The buffer width is given in units of 64 pixels: 10 * 64 = 640. The pixel read is (5,
        // 5).
        GsMemReadRect(zuGraphicBufferPsm(), zuGraphicDrawPageAddress() / 64, 10, 5, 5, 1, 1, &p);
        return p;
    }
    // In a 16-bit buffer each colour keeps its top five bits and alpha its top bit: (200, 100, 50,
    // 128) becomes 25, 12, 6 and 1, packed as 0x9999. Expected colours must go through here
    // because the buffer format may be either.
    static uint32_t Stored(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        if (zuGraphicBufferPsm() == TEX_PSMCT32) return r | g << 8 | b << 16 | a << 24;
        return r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | (a >> 7) << 15;
    }
    // Reads 16 full rows starting at y = 200, so index x below 640 is pixel x of row 200.
    static std::vector<uint32_t> Page() {
        std::vector<uint32_t> v(640 * 16);
        GsMemReadRect(zuGraphicBufferPsm(), zuGraphicDrawPageAddress() / 64, 10, 0, 200, 640, 16, v.data());
        return v;
    }
    void* model_ = nullptr;
};

TEST_F(Frame, ClassesRunOnceInOrderAndCharactersByDepthWithinAClass) {
    gDraw3DStart();
    Recorders();
    Frame1();
    EXPECT_TRUE(calls.empty()) << "no characters: no class function, no model bracket";

    // Class functions run for the empty classes too once there is a character to draw. Within a
    // class the farthest comes first, so c60 precedes c20 although it was created later and has
    // another priority value.
    Chara(0x6000, 20);
    Chara(0x3000, 30);
    Chara(0x6010, 60);   // same class as 0x6000: sorted by depth with it
    Chara(0x9000, 40);
    // Neither registration may show up in the log: the expected list holds no "1234" and no
    // "F000".
    gSetPreDrawSCFunc(0x1234, rec_class<0x1234>);   // no such record
    gSetPreDrawSCFunc(0xF000, rec_class<0xF000>);   // the end of the table
    Frame1();
    EXPECT_EQ(calls, (std::vector<std::string>{"1000", "2000", "3000", "c30", "4000", "5000", "6000", "c60", "c20",
                                               "7000", "8000", "9000", "c40", "A000"}));

    calls.clear();
    gDraw3DStop();
    Frame1();
    EXPECT_TRUE(calls.empty()) << "3D off";
}

// Each class's models draw with that class's Z writes, pixel test, blending
// and constant colour: one textured quad per class, in class order.
TEST_F(Frame, EachCharacterClassDrawsWithItsOwnGsState) {
    // A quad of constant shading: its colour is the part's, or the class's
    // constant colour.
    mk::ModelDesc desc = mk::QuadModel();
    desc.vu1_parts[0].shading_type = MODEL_SHADING_CONSTANT;
    const std::vector<u8> file = mk::BuildModel(desc);
    void* quad = zuMalloc(static_cast<int>(file.size()));
    std::memcpy(quad, file.data(), file.size());
    struct Class {
        u32 priority;
        uint64_t zmsk, test, alpha;
        bool constant_colour;
    };
    const u_long alpha_default = 0x44;
    const Class classes[] = {
        {0x1000, 1, 0x33001, alpha_default, false},   // far background: Z off, colour only
        {0x2000, 0, 0x330AD, alpha_default, false},   // far background writing Z
        {0x3000, 0, 0x5340D, alpha_default, false},   // background
        {0x5000, 1, 0x5340D, alpha_default, true},    // background shadows: Z off, constant colour
        // Characters: Z on, constant colour off, the model defaults again
        // (model drawing begins anew for them).
        {0x6000, 0, MODEL_VU1_TEST_DEFAULT, alpha_default, false},
        {0x9000, 1, 0x5000D, 0x48, false},            // additive foreground
        {0xA000, 1, 0x5000D, alpha_default, false},   // front characters: blending back
    };
    gDraw3DStart();
    gSetBGShadowColor(10, 20, 30, 40);
    for (const Class& c : classes) {
        SubCharacter* s = SCCreateCharacter(c.priority, quad, nullptr);
        ASSERT_NE(s, nullptr);
        SCSetPosXYZ(s, 0, 0, 300);
        SCUpdate(s);
    }
    GsRecordClear();
    gDrawAll();
    std::vector<GsPrim> tris;
    // Primitive type 4 is a triangle strip; the filter drops the clear and other sprites. Seven
    // classes with two triangles each give 14 entries, and class i owns entries 2i and 2i + 1.
    for (const GsPrim& p : PrimsNow())
        if ((p.prim & 7) == 4) tris.push_back(p);
    ASSERT_EQ(tris.size(), 2 * std::size(classes)) << "one two-triangle strip per class";
    for (size_t i = 0; i < std::size(classes); i++) {
        const Class& c = classes[i];
        for (const GsPrim& p : {tris[2 * i], tris[2 * i + 1]}) {
            // Bit 32 of ZBUF is the Z write mask: 1 means that depth is not written.
            EXPECT_EQ(Reg(p, GS_ZBUF_1) >> 32 & 1, c.zmsk) << std::hex << c.priority;
            EXPECT_EQ(Reg(p, GS_TEST_1), c.test) << std::hex << c.priority;
            EXPECT_EQ(Reg(p, GS_ALPHA_1), c.alpha) << std::hex << c.priority;
            if (c.constant_colour) {
                EXPECT_EQ(p.v[0].r, 10) << std::hex << c.priority;
                EXPECT_EQ(p.v[0].b, 30) << std::hex << c.priority;
                EXPECT_EQ(p.v[0].a, 40) << std::hex << c.priority;
            } else {
                // Blue 30 belongs to the shadow colour set above, so finding it here would mean
                // the constant colour had leaked into another class.
                EXPECT_NE(p.v[0].b, 30) << std::hex << c.priority;
            }
        }
    }
    // These characters use the local quad, so they must be gone before it is freed; waiting for
    // TearDown would be too late.
    for (SubCharacter* s = SCGetHeadCharacter(); s; s = s->next) SCDeleteCharacter(s);
    SCExecDeleteAll();
    zuFree(quad);
}

TEST_F(Frame, EachDrawnContextDrawsTheScene) {
    gDraw3DStart();
    Chara(0x6000, 20);
    gSetOverlayMode(1);
    gSetOverlayCamera(1, 1);
    gSetOverlayCamera(2, 1);
    gSetOverlayArea(1, 0, 0, 160, 112);
    gSetOverlayArea(2, 800, 0, 160, 112);   // off screen: skipped
    gSetOverlayScreenSize(1, 640, 448);
    Frame1();
    EXPECT_EQ(calls, (std::vector<std::string>{"c20", "c20"})) << "contexts 0 and 1";
    EXPECT_EQ(gGetCurrentCameraContext(), 0);
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    // The overlay narrowed the scissor to its own area, so the last write must widen it again for
    // whatever is drawn next.
    EXPECT_EQ(Writes(GS_SCISSOR_1).back(), Scissor(0, 639, 0, 447)) << "the whole buffer again after an overlay";
    gSetOverlayMode(0);
}

TEST_F(Frame, AutomaticFadeOfNearCharacters) {
    SubCharacter sc{};
    sc.alpha = 0.8f;
    // Alpha is scaled by (z - 50) / (125 - 50), held within 0 and 1. At 87.5 that is 37.5 / 75 =
    // 0.5, so 0.8 becomes 0.4; at 49 it is 0 and from 125 on the full 0.8 remains. The 0x3000 and
    // 0xA000 cases keep 0.8 however near they are.
    struct Case {
        u32 priority;
        float z, alpha;
    } cases[] = {
        {0x6000, 49.0f, 0.0f}, {0x6000, 87.5f, 0.4f}, {0x6000, 130.0f, 0.8f}, {0x6000, 125.0f, 0.8f},
        {0x3000, 49.0f, 0.8f}, {0xA000, 10.0f, 0.8f},
    };
    gSetAutoAlphaBlendingMode(1);
    for (const Case& c : cases) {
        sc.priority = c.priority;
        sc.z_in_view_coordinate = c.z;
        EXPECT_FLOAT_EQ(gDrawCharaAlpha(&sc), c.alpha) << std::hex << c.priority << " " << c.z;
    }
    gSetAutoAlphaBlendingMode(0);
    sc.priority = 0x6000;
    sc.z_in_view_coordinate = 10.0f;
    EXPECT_FLOAT_EQ(gDrawCharaAlpha(&sc), 0.8f);
    sc.alpha = 0.5f / 128.0f;
    EXPECT_EQ(gDrawCharaAlpha(&sc), 0.0f) << "below 1/128 counts as none";

    // In the pass: a faded-out character is not drawn, but its functions run.
    gDraw3DStart();
    gSetAutoAlphaBlendingMode(1);
    // Depth 20 is nearer than the end distance of 50, so the pass must compute an alpha of 0.
    SubCharacter* near = Chara(0x6000, 20);
    Frame1();
    EXPECT_EQ(near->alpha_by_z, 0.0f);
}

TEST_F(Frame, SwitchesAndSettings) {
    // The pointer refers to the live work area, so the later checks see each switch without
    // fetching it again.
    const DRAW_WORK* w = gDrawGetWork();
    EXPECT_EQ(w->draw_flag, 5);
    // Starting 3D adds the bits 0xA to the initial 5, which gives 0xF; stopping it further down
    // takes the same bits away, 0xE to 0x4.
    gDraw3DStart();
    EXPECT_EQ(w->draw_flag, 0xF);
    EXPECT_EQ(gDraw3DIsEnable(), 1);
    gDraw3DPause();
    gDraw3DStart();
    EXPECT_EQ(w->draw_flag, 0xF) << "start clears the pause";
    gDraw2DPause();
    // Stopping 2D after pausing it clears only bit 0, 0xF to 0xE.
    gDraw2DStop();
    EXPECT_EQ(w->draw_flag, 0xE);
    EXPECT_EQ(gDraw2DIsEnable(), 0);
    gDraw3DStop();
    EXPECT_EQ(w->draw_flag, 0x4);
    // The fade starts at the far distance and ends at the near one, so start is the larger number.
    EXPECT_EQ(gGetAutoAlphaBlendingDistanceStart(), 125.0f);
    EXPECT_EQ(gGetAutoAlphaBlendingDistanceEnd(), 50.0f);
    EXPECT_EQ(gGetFoggingFlagForSky(), 1);
    EXPECT_EQ(gDrawEffectEnvSet(), 1);
    EXPECT_EQ(gDrawEffectEnvGet(), 1);
    EXPECT_EQ(gDrawEffect(nullptr), 1);
}

TEST_F(Frame, PausedThreeDShowsThePictureOfThePausingFrame) {
    // The fixture turns GS drawing off, but this test compares real pixels of the draw page.
    GsDrawSetEnabled(true);
    gDraw3DStart();
    gDraw2DStop();                  // the game fade would cover the picture
    zuGraphicSetFadeRate(128.0f);   // and so would the engine fade
    gTaskAdd(TID_BG, TLV_BG_0, bg_task, nullptr);
    gSetClearColor(10, 20, 30, 128);
    Frame1();
    EXPECT_EQ(bg_runs, 1);

    // The pause acts at the next frame, which still draws 3D and is then captured. Changing the
    // clear colour and adding bands beforehand makes that picture differ from the frame before it.
    gDraw3DPause();
    gSetClearColor(200, 100, 50, 128);
    bg_stripes = true;
    Frame1();
    bg_stripes = false;
    const DRAW_WORK* w = gDrawGetWork();
    EXPECT_EQ(w->captured, CAPTURE_STAT_PAUSE);
    EXPECT_EQ(w->clear_zbuf, 0) << "the picture lives in the Z buffer";
    EXPECT_EQ(w->draw_flag & (G_DRAW_3D | G_DRAW_3D_FILTER), 0);
    EXPECT_EQ(bg_runs, 2) << "the pausing frame still draws 3D";
    std::vector<uint32_t> paused = Page();
    // A picture with structure, so that a shifted capture shows.
    for (int x : {0, 39, 240, 639}) EXPECT_EQ(paused[x], Stored(0xC0, 0, 0, 128)) << x;
    for (int x : {40, 79, 280, 559}) EXPECT_EQ(paused[x], Stored(0, 0x80, 0, 128)) << x;
    for (int x : {80, 119, 320, 599}) EXPECT_EQ(paused[x], Stored(200, 100, 50, 128)) << x;

    // Blue occurs nowhere in the captured picture, so it would be seen wherever the picture failed
    // to cover the clear.
    gSetClearColor(0, 0, 255, 128);
    Frame1();
    EXPECT_EQ(bg_runs, 2);
    EXPECT_EQ(Page(), paused) << "the frozen picture covers this frame's clear";
    EXPECT_EQ(Writes(GS_TEST_1).front(), 0x31001u) << "colour cleared, Z kept";

    gDraw3DStart();
    Frame1();
    EXPECT_EQ(w->captured, CAPTURE_STAT_NONE);
    EXPECT_EQ(w->clear_zbuf, 1);
    EXPECT_EQ(bg_runs, 3) << "3D resumes in the frame that frees the picture";
    // The bands are off by now, so the background task draws nothing and this frame's blue clear
    // is visible.
    EXPECT_EQ(Pixel(), Stored(0, 0, 255, 128));
    EXPECT_EQ(TexAddress(G_CAPTURE_TEX_NO), nullptr);
}

TEST_F(Frame, PausedTwoDFreezesThreeDUntilItIsStarted) {
    gDraw3DStart();
    // Only 2D is paused here, yet the frame also sets the 3D pause bit and clears the 3D drawing
    // bits.
    gDraw2DPause();
    Frame1();
    const DRAW_WORK* w = gDrawGetWork();
    EXPECT_EQ(w->captured, CAPTURE_STAT_PAUSE2D);
    EXPECT_EQ(w->draw_flag & (G_DRAW_3D | G_DRAW_3D_FILTER | G_DRAW_3D_PAUSE), G_DRAW_3D_PAUSE);
    EXPECT_NE(TexAddress(G_CAPTURE_TEX_NO), nullptr);
    Frame1();
    EXPECT_EQ(w->captured, CAPTURE_STAT_PAUSE2D);

    // Starting 2D lifts only its own hold. The 3D pause set along with it stays until
    // gDraw3DStart, so the capture steps down one state and is not released.
    gDraw2DStart();
    Frame1();
    EXPECT_EQ(w->captured, CAPTURE_STAT_PAUSE) << "the 3D freeze still holds a picture";
    gDraw3DStart();
    Frame1();
    EXPECT_EQ(w->captured, CAPTURE_STAT_NONE);
    EXPECT_EQ(gDraw3DIsEnable(), 1);

    // 3D paused, then 2D paused: the same picture serves both.
    gDraw3DPause();
    // This frame takes the picture for the 3D pause before 2D is paused as well.
    Frame1();
    gDraw2DPause();
    Frame1();
    EXPECT_EQ(w->captured, CAPTURE_STAT_PAUSE2D);
    // With both started before the frame, one gDrawAll goes straight to no capture, without
    // passing through the 3D pause state.
    gDraw2DStart();
    gDraw3DStart();
    Frame1();
    EXPECT_EQ(w->captured, CAPTURE_STAT_NONE);
}

}  // namespace
