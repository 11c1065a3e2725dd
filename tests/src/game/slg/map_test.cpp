// Battle map set-up: the scene, shadows and edge filter at init, the grid
// overlay's hooks and blend, the per-map colours and the display modes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_map.h"

namespace {

// Runs the SlgMap functions against link-time replacements for the scene, shadow, edge filter, pad
// and texture calls. The replacements take their answers from the shared mf and write most of the
// calls they receive into its log as short text. A test sets mf's fields, drives the map through
// init, set-up, frames and quit, then compares the joined log with one string, which checks order
// as well as arguments. The fixture resets mf before each test and quits the map after it.
struct MapFakes {
    std::vector<std::string> log;
    // The defaults describe a map that loads; a file_id of 0 or a handle of -1 makes SlgMap_InitEx
    // fail.
    int file_id = 500, handle = 3, grid_setting = 0, pad_pressed = 0;
    SubCharacter* overlay = nullptr;
    u32 overlay_tex = 77;
    std::vector<float> blends;
    // Joins the entries with "; " and empties the log, so the next call returns just what was
    // logged since this one.
    std::string Take() {
        std::string s;
        for (const std::string& l : log) s += (s.empty() ? "" : "; ") + l;
        log.clear();
        return s;
    }
};
MapFakes mf;
void Log(const std::string& s) { mf.log.push_back(s); }

}  // namespace

extern "C" {
// The linker's wrap option sends calls of a symbol to __wrap_ plus that symbol. The mangled name
// is spelled out and C linkage stops it being mangled again. It encodes the parameter types (the
// final i is int), so a changed signature needs a new name here.
int __wrap__Z22gMapGetFileIDFromMapIDi(int) { return mf.file_id; }
int __wrap__Z24gMapSceneChangeFromMapIDi(int id) {
    Log("scene " + std::to_string(id));
    return mf.handle;
}
void __wrap__Z15gMapSceneDeletei(int h) { Log("delete " + std::to_string(h)); }
void __wrap__Z11gInitShadowv() { Log("shadow"); }
void __wrap__Z11gQuitShadowv() { Log("shadow off"); }
void __wrap__Z15gEdgeFilterInitv() { Log("edge"); }
void __wrap__Z15gEdgeFilterQuitv() { Log("edge off"); }
void __wrap__Z14gSetShadowModei(int m) { Log("mode " + std::to_string(m)); }
// Accepts values strictly between 29.99 and 30, so a plain 30.0f logs "drop ?".
void __wrap__Z26gSetShadowVolumeDropHeightf(float h) { Log(h < 30.0f && h > 29.99f ? "drop <30" : "drop ?"); }
// Does nothing and logs nothing, so the expected strings don't depend on the shadow colour.
void __wrap__Z15gSetShadowColoriii(int, int, int) {}
void __wrap__Z15gSetShadowLightiP6zuFVec(int type, zuFVec* l) {
    // to_string writes six decimals and substr cuts without rounding: -0.75 would also log as
    // -0.7.
    Log("light " + std::to_string(type) + " " + std::to_string(l->z).substr(0, 4));
}
void __wrap__Z17gSetShadowDensityf(float) {}
void __wrap__Z15gEdgeFilterModei(int m) { Log("edge mode " + std::to_string(m)); }
void __wrap__Z20gEdgeFilterSetIDStepi(int s) { Log("id step " + std::to_string(s)); }
void __wrap__Z33gMapSceneSetEventGroupFlagDefaultv() {}
void __wrap__Z21gMapLightEnableUpdatei(int) {}
void __wrap__Z26gMapSceneSetEventGroupFlagii(int g, int on) {
    Log("group " + std::to_string(g) + " " + std::to_string(on));
}
void __wrap__Z31SlgGrid_SetAttributeDisplayFlagi(int on) { Log("attr " + std::to_string(on)); }
// pad_pressed stays set once a test sets it, so every later SlgMap_Exec sees a new push.
int __wrap__Z9gPadPushFii(int pad, int func) { return pad == 0 && func == 15 ? mf.pad_pressed : 0; }
void __wrap__Z15SlgMenu_GridSeti(int g) { Log("notice " + std::to_string(g)); }
u_int __wrap__Z23gGraphicTextureBlendPrejjf(u_int a, u_int b, float blend) {
    mf.blends.push_back(blend);
    // The sum stands for the blended texture, so its number in the log shows which pair went in.
    return a + b;
}
void __wrap__Z24gGraphicTextureBlendPostj(u_int t) { Log("blend post " + std::to_string(t)); }
void __wrap__Z12SCSetTexFakeP12SubCharacterjj(SubCharacter*, u32 no, u32 fake) {
    Log("fake " + std::to_string(no) + ">" + std::to_string(fake));
}
void __wrap__Z14SCResetTexFakeP12SubCharacter(SubCharacter*) { Log("fake off"); }
SubCharacter* __wrap__Z24gMapSceneGetSubCharacteri(int i) { return i == 0 ? mf.overlay : nullptr; }
unsigned int __wrap__Z27gMapSceneGetEventGroupTexIDi(int) { return mf.overlay_tex; }
int __wrap__Z21SlgSettingGetGridTypev() { return mf.grid_setting; }
void __wrap__Z16gEdgeFilterColorP6zuFVec(zuFVec* c) {
    Log("edge colour " + std::to_string(c->x).substr(0, 4) + " " + std::to_string(c->w).substr(0, 4));
}
void __wrap__Z26SlgGrid_SetAreaFilterColorj(u32 c) { Log("area " + std::to_string(c)); }
void __wrap__Z18SCSetGroupDrawFlagP12SubCharacterii(SubCharacter*, int, int) {}
}

namespace {

class Map : public testing::Test {
protected:
    void SetUp() override {
        mf = MapFakes{};
        // Must follow the reset, which sets the pointer back to null.
        mf.overlay = &overlay;
    }
    // Also runs when a failed ASSERT ends a test early; after a test's own quit it is a harmless
    // second one.
    void TearDown() override { SlgMap_Quit(); }
    SubCharacter overlay{};
};

TEST_F(Map, InitLoadsTheSceneAndSetsUpShadowsAndEdges) {
    EXPECT_EQ(SlgMap_InitEx(330), 1);
    EXPECT_EQ(mf.Take(), "scene 330; shadow; mode 3; drop <30; light 1 -0.7; edge; edge mode 2; id step 2");
    EXPECT_EQ(SlgGameWork_GetMapID(), 330);
    SlgMap_Quit();
    EXPECT_EQ(mf.Take(), "shadow off; edge off; delete 3");
    SlgMap_Quit();
    EXPECT_EQ(mf.Take(), "") << "quit twice";

    mf.file_id = 0;
    EXPECT_EQ(SlgMap_InitEx(12), 0);
    EXPECT_EQ(SlgMap_GetMapHandle(), -1) << "no file: no slot named";
    SlgMap_Quit();
    EXPECT_EQ(mf.Take(), "") << "slot 0, shadows and edges left alone";
    mf.file_id = 500;
    // Here the scene is asked for but refused, so init stops before the shadows and the edge
    // filter.
    mf.handle = -1;
    EXPECT_EQ(SlgMap_InitEx(330), 0);
    EXPECT_EQ(mf.Take(), "scene 330");
    SlgMap_Quit();
    EXPECT_EQ(mf.Take(), "") << "no scene: nothing to end";
}

TEST_F(Map, SetUpHooksTheOverlayAndPicksTheMapsColours) {
    // Area colours are logged in decimal: 8550520 is 0x827878, 7892590 is 0x786E6E and 7360544 is
    // 0x705020.
    const struct {
        int map;
        const char* colours;
    } maps[] = {
        {315, "edge colour 0.30 0.90; area 8550520"},
        {332, "edge colour 0.15 0.90; area 7892590"},   // after 357 in its row
        {999, "edge colour 0.15 0.80; area 7360544"},   // the default row
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.map);
        SlgMap_InitEx(m.map);
        mf.log.clear();
        SlgMap_SetUp();
        EXPECT_EQ(mf.Take(), "group 0 0; " + std::string(m.colours));
        SlgMap_Quit();
    }
    const GRAPHIC_INFO g = SlgMap_GetGraphicInfo(317);
    // Compared as a float because the log can't show the difference: both this value and 0.15f
    // print as 0.15.
    EXPECT_EQ(g.edge_color.x, std::nextafter(0.15f, 0.0f)) << "one unit in the last place below";
}

TEST_F(Map, TheCycleButtonStepsTheModeUnlessLocked) {
    // The modes as the log shows them: 0 is group on and attributes off, 1 both on, 2 attributes
    // alone, 3 both off. The notice carries the mode's number.
    mf.grid_setting = 3;
    SlgMap_InitEx(330);
    mf.pad_pressed = 1;
    SlgMap_Exec(nullptr);
    EXPECT_EQ(mf.Take(), "scene 330; shadow; mode 3; drop <30; light 1 -0.7; edge; edge mode 2; id step 2")
        << "nothing before the set-up";
    SlgMap_SetUp();
    mf.log.clear();
    SlgMap_Exec(nullptr);
    EXPECT_EQ(mf.Take(), "group 0 1; attr 0; notice 0") << "mode 3 cycles to 0";
    SlgMap_Exec(nullptr);
    EXPECT_EQ(mf.Take(), "group 0 1; attr 1; notice 1");
    SlgMap_Exec(nullptr);
    EXPECT_EQ(mf.Take(), "group 0 0; attr 1; notice 2");
    SlgMap_SetGridDispLockSwitch(1);
    SlgMap_Exec(nullptr);
    EXPECT_EQ(mf.Take(), "") << "locked";
    SlgMap_SetGridDispSwitch(0);
    EXPECT_EQ(mf.Take(), "group 0 0; attr 0");
    SlgMap_SetGridDispSwitch(1);
    EXPECT_EQ(mf.Take(), "group 0 0; attr 1") << "the stored mode comes back";
    // Nothing has cleared the lock explicitly, so this push also checks that the display switch
    // calls release it.
    SlgMap_Exec(nullptr);
    EXPECT_EQ(mf.Take(), "group 0 0; attr 0; notice 3") << "and the button works again";
    SlgMap_SetGridDispMode(7);
    EXPECT_EQ(mf.Take(), "") << "no such mode";
}

TEST_F(Map, TheOverlayBlendsTwentyDrawsUpAndTwentyDown) {
    int own_pre = 0;
    // A static can be used without a capture, which lets the lambda convert to a plain function
    // pointer.
    static int* counter;
    counter = &own_pre;
    // Installed before SlgMap_SetUp, so that the set-up finds a hook it has to keep calling.
    overlay.pre_draw_function = [](SubCharacter*) { (*counter)++; };
    SlgMap_InitEx(316);
    SlgMap_SetUp();
    ASSERT_NE(overlay.pre_draw_function, nullptr);
    mf.log.clear();
    // Draw 20 (index 19) reaches 1, draw 40 (index 39) is back at 0, and draw 41 shows the rise
    // starting again. Both ends are compared exactly, so a sum of steps that rounding leaves just
    // short would fail.
    for (int i = 0; i < 41; i++) {
        overlay.pre_draw_function(&overlay);
        overlay.post_draw_function(&overlay);
    }
    EXPECT_EQ(own_pre, 41) << "the overlay's own hook runs first";
    ASSERT_EQ(mf.blends.size(), 41u);
    EXPECT_LT(mf.blends[18], 1.0f);
    EXPECT_EQ(mf.blends[19], 1.0f) << "20 draws up";
    EXPECT_GT(mf.blends[38], 0.0f);
    EXPECT_EQ(mf.blends[39], 0.0f) << "20 down";
    EXPECT_GT(mf.blends[40], 0.0f);
    // The first draw's three entries: 16859 + 16860 = 33719 is faked over texture 77, then the
    // fake is removed before the blend is closed.
    EXPECT_EQ(mf.log[0], "fake 77>33719") << "the pair 16859, 16860 replaces the overlay's texture";
    EXPECT_EQ(mf.log[1], "fake off");
    EXPECT_EQ(mf.log[2], "blend post 33719");

    SlgMap_SetGridDispMode(2);
    // The mode change logs its own group and attribute calls; they are dropped so that only the
    // draw is checked.
    mf.log.clear();
    mf.blends.clear();
    overlay.pre_draw_function(&overlay);
    overlay.post_draw_function(&overlay);
    EXPECT_TRUE(mf.blends.empty()) << "attributes only: the overlay keeps its own texture";
    EXPECT_EQ(mf.Take(), "");
}

}  // namespace
