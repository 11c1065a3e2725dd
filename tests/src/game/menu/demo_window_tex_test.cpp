// The demo disc's menu system file: every frame piece and cursor the menu
// tables name is in it, a whole frame draws from it, and the grid atlas
// outlines the sides its tile index names.
#include <gtest/gtest.h>

#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_chara.h"
#include "src/sys/s_tex.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/menu_harness.h"
#include "tools/lib/demo_battle_screens.h"
#include "tools/lib/menu_screen_tex.h"
#include "tools/lib/window_tex_builder.h"

#include <set>

namespace {

class DemoWindowTex : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::vector<CdDarEntry> entries;
        std::string error;
        ASSERT_TRUE(mk::WindowTexEntries(mk::WindowTexRows(), entries, error)) << error;
        archive = DarFixtureAdd(entries);
    }
    void TearDown() override {
        DarFixtureRelease(archive);
        MenuTest::TearDown();
    }
    void* archive = nullptr;
};

TEST_F(DemoWindowTex, FramePiecesAndCursorsOfTheTablesAreRegistered) {
    for (int type = 1; type <= 7; type++) {
        const int* pieces = MenuWindowGetFrameTbl(type);
        ASSERT_NE(pieces, nullptr) << type;
        for (int i = 0; i < 9; i++) {
            if (pieces[i] == 0) continue;
            const TexHeader* hp = TexAddress(static_cast<u_int>(pieces[i]));
            ASSERT_NE(hp, nullptr) << "frame " << type << " piece " << i;
            EXPECT_EQ(TexTPSM(hp), TEX_PSMT4);
            EXPECT_GT(TexW(hp), 0);
        }
    }
    for (int type = 1; type <= 7; type++) EXPECT_NE(TexAddress(static_cast<u_int>(MenuWindowCursorGetTexID(type))), nullptr) << type;
    for (const mk::WindowTexRow& row : mk::WindowTexRows()) {
        const TexHeader* hp = TexAddress(row.no);
        ASSERT_NE(hp, nullptr) << row.no;
        EXPECT_EQ(TexW(hp), row.w) << row.no;
        EXPECT_EQ(TexH(hp), row.h) << row.no;
    }
}

TEST_F(DemoWindowTex, TheWindowFrameDrawsAllNinePieces) {
    const zuCVec c = {128, 128, 128, 128};
    GsRecordClear();
    MenuWindowDispFrame(1, 1, 10, 20, 0, 100, 40, &c);
    EXPECT_EQ(Writes(GS_XYZ2).size(), 9u * 4) << "centre, four corners and four edges";
}

// Tile (u, v) of the atlas: u bit 0 open north, bit 1 open south; v bit 0
// open east, bit 1 open west. South lies on the tile's left column, north on
// its right, west on its top row and east on its bottom row.
TEST(DemoGridAtlas, TilesOutlineTheirOpenSides) {
    const mk::WindowTexRow* atlas = nullptr;
    for (const mk::WindowTexRow& row : mk::WindowTexRows())
        if (row.no == 15990) atlas = &row;
    ASSERT_NE(atlas, nullptr);
    const std::vector<uint8_t> t = mk::WindowTexTexels(*atlas);
    auto at = [&](int tu, int tv, int x, int y) { return t[static_cast<size_t>(tv * 64 + y) * atlas->w + tu * 64 + x]; };
    struct Case {
        const char* name;
        int tu, tv;
        bool left, right, top, bottom;
    };
    const Case cases[] = {
        {"closed", 0, 0, false, false, false, false},
        {"north", 1, 0, false, true, false, false},
        {"south", 2, 0, true, false, false, false},
        {"east", 0, 1, false, false, false, true},
        {"west", 0, 2, false, false, true, false},
        {"alone", 3, 3, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the sampled square (texels 1 to 63), at the middle of each side.
        EXPECT_EQ(at(c.tu, c.tv, 2, 32) == mk::WT_GRID_LINE, c.left);
        EXPECT_EQ(at(c.tu, c.tv, 61, 32) == mk::WT_GRID_LINE, c.right);
        EXPECT_EQ(at(c.tu, c.tv, 32, 2) == mk::WT_GRID_LINE, c.top);
        EXPECT_EQ(at(c.tu, c.tv, 32, 61) == mk::WT_GRID_LINE, c.bottom);
        EXPECT_EQ(at(c.tu, c.tv, 32, 32), mk::WT_GRID);
    }
}

// The plates laid out around what other windows draw: the unit windows'
// name band, the attack forecast's plates drawn only beside the captions,
// the title bar's ink corner under the key guide, the battle help bar's
// notch for the turn strip and the list cursors' band, light under the
// row's first letter as under the rest; the save
// list's plates are opaque paper in the card screens' rows.
TEST(DemoWindowPlates, BandsSpansAndCornersWhereTheTextsAre) {
    auto row_of = [](const std::vector<mk::WindowTexRow>& rows, uint32_t no) -> const mk::WindowTexRow* {
        for (const mk::WindowTexRow& r : rows)
            if (r.no == no) return &r;
        return nullptr;
    };
    struct Case {
        uint32_t no;
        int x, y;
        uint8_t want;
    };
    const Case cases[] = {
        {16420, 100, 10, mk::WT_PAPER},   // the unit's name
        {16420, 100, 50, mk::WT_WINDOW},  // its figures
        {18208, 30, 40, mk::WT_CLEAR},    // under the captions' plate
        {18208, 90, 40, mk::WT_WINDOW},   // the attacker's figures
        {18208, 130, 40, mk::WT_CLEAR},   // under the right unit window
        {18207, 10, 40, mk::WT_CLEAR},    // under the left unit window
        {18207, 50, 40, mk::WT_WINDOW},   // the target's figures
        {18207, 100, 40, mk::WT_CLEAR},   // under the captions' plate
        {16200, 100, 50, mk::WT_WINDOW},  // the title
        {16200, 500, 50, mk::WT_INK},     // the key guide
        {16200, 500, 20, mk::WT_WINDOW},  // the help line
        {16419, 400, 20, mk::WT_PAPER},   // the battle help bar's explanation line
        {16419, 100, 50, mk::WT_PAPER},   // its tab under the command's name
        {16419, 400, 50, mk::WT_CLEAR},   // the turn strip below the line, beside the tab
        {16437, 4, 8, mk::WT_WHITE},      // a list cursor's band under the first letter
        {16437, 150, 8, mk::WT_WHITE},    // to its right end, however wide it is drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.no << " at " << c.x << ", " << c.y);
        const mk::WindowTexRow* row = row_of(mk::WindowTexRows(), c.no);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(mk::WindowTexTexels(*row)[static_cast<size_t>(c.y) * row->w + c.x], c.want);
    }
    for (uint32_t no : {17178u, 17179u}) {
        const mk::WindowTexRow* row = row_of(mk::CardScreenTexRows(), no);
        ASSERT_NE(row, nullptr) << no;
        EXPECT_EQ(mk::WindowTexTexels(*row)[static_cast<size_t>(row->h / 2) * row->w + row->w / 2], mk::WT_PAPER) << no;
    }
}

// The status pages, the member list, the shop and their arrows and marks
// ask for these by number: all are in the menu system file, once each, at
// the sizes their windows are laid out for.
TEST_F(MenuTest, StatusShopAndArrowTexturesAreInTheMenuSystemFile) {
    std::vector<CdDarEntry> entries;
    std::string error;
    ASSERT_TRUE(mk::WindowTexEntries(mk::WindowTexRows(), entries, error) &&
                mk::DemoBattleScreenTexEntries(entries, error) && mk::MenuScreenTexEntries(entries, error))
        << error;
    std::set<uint32_t> seen;
    for (const CdDarEntry& e : entries) EXPECT_TRUE(seen.insert(e.no).second) << "twice: " << e.no;
    void* archive = DarFixtureAdd(entries);
    struct Want {
        uint32_t no;
        int w, h;
    };
    const Want wants[] = {
        {16436, 24, 24},  {16444, 240, 270}, {18197, 240, 270}, {16448, 296, 240}, {16450, 240, 88},
        {16454, 24, 16},  {16457, 24, 16},   {16455, 16, 24},   {16456, 16, 24},   {16791, 24, 16},
        {16804, 16, 16},  {16805, 16, 16},   {16575, 312, 272}, {18190, 296, 40},  {18169, 16, 16},
        {18183, 40, 16},  {18186, 40, 16},   {18199, 200, 88},  {18198, 200, 88},  {18193, 168, 48},
        {17210, 168, 48}, {18192, 168, 48},  {18205, 128, 60},  {18206, 128, 60},  {17729, 80, 80},
        {17730, 80, 80},  {17731, 80, 80},   {17732, 80, 80},   {16815, 280, 104}, {16816, 280, 72},
        {18202, 16, 16},
    };
    for (const Want& w : wants) {
        const TexHeader* hp = TexAddress(w.no);
        ASSERT_NE(hp, nullptr) << w.no;
        EXPECT_EQ(TexW(hp), w.w) << w.no;
        EXPECT_EQ(TexH(hp), w.h) << w.no;
    }
    DarFixtureRelease(archive);
}

// The save list draws a cleared game's mark as four 40 x 40 frames of one
// texture; without it the slot showed a bare square and a missing-texture line.
TEST_F(MenuTest, TheClearedGameMarkHoldsItsFourFrames) {
    std::vector<CdDarEntry> entries;
    std::string error;
    ASSERT_TRUE(mk::ClearIconEntry(entries, error)) << error;
    void* archive = DarFixtureAdd(entries);
    const TexHeader* hp = TexAddress(17932);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(TexW(hp), 160);
    EXPECT_EQ(TexH(hp), 40);
    DarFixtureRelease(archive);
}

}  // namespace

namespace {

// The talk window prints the speaker's name from (128, 298) over the top
// right of the face it draws at 8..136, 304..432: each demo face leaves that
// corner clear, so the name's first letter stands on the window's paper.
TEST_F(MenuTest, DemoFacesLeaveTheTalkNamesCornerClear) {
    std::vector<SCharaDataPre> charas(2);
    charas[1].model[0] = 1;
    std::vector<CdDarEntry> entries;
    std::string error;
    ASSERT_TRUE(mk::DemoFaceEntries(charas, entries, error)) << error;
    void* archive = DarFixtureAdd(entries);
    const TexHeader* hp = TexAddress(mk::DEMO_FACE_TEX + 1);
    ASSERT_NE(hp, nullptr);
    ASSERT_EQ(TexW(hp), 128);
    const auto* px = reinterpret_cast<const uint32_t*>(reinterpret_cast<const u_char*>(hp) + hp->tex_offset);
    const int name_x = 128 - 8, name_bottom = 298 + 16 - 304;   // the name's first glyph, in the face's texels
    for (int y = 0; y < name_bottom; y++)
        for (int x = name_x; x < 128; x++) EXPECT_EQ(px[y * 128 + x] >> 24, 0u) << x << ", " << y;
    EXPECT_NE(px[52 * 128 + 64] >> 24, 0u) << "the head";
    EXPECT_NE(px[20 * 128 + 100] >> 24, 0u) << "the ground beside the corner";
    DarFixtureRelease(archive);
}

}  // namespace
