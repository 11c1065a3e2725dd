// Menu textures: the menu file chosen and loaded by language into its slot,
// language variants of texture numbers, and the texture look-ups of the
// tables.
#include <gtest/gtest.h>

#include <map>

#include "src/game/menu/menu_window_tex.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_data.h"
#include "tests/support/menu_harness.h"
#include "tests/support/wrap_real.h"

namespace {

// Sizes the disc gives the data ids (others as the data layer answers), and
// the loads and releases asked of the data layer.
struct DataCalls {
    // Ids with no entry here fall through to the real `DataSize`, so a test overrides just the
    // files it cares about.
    std::map<int, int> sizes;
    std::vector<u_int> loads, frees;
    // Filled in step with `loads`, but a test that clears only `loads` leaves older addresses
    // here, so read `back()` for the latest load.
    std::vector<void*> load_at;
} calls;

}  // namespace

extern "C" int __real__Z8DataSizei(int);
extern "C" int __wrap__Z8DataSizei(int id) {
    auto it = calls.sizes.find(id);
    return it != calls.sizes.end() ? it->second : __real__Z8DataSizei(id);
}
extern "C" int __real__Z11gDataLoadAtiijPv(int, int, u_int, void*);
// Nothing is written to `address`: a test sees which file was asked for and where it would go. The
// two expectations run on every load, so a change of kind or priority fails whichever test
// triggers it.
extern "C" int __wrap__Z11gDataLoadAtiijPv(int kind, int pri, u_int file, void* address) {
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(pri, 3);
    calls.loads.push_back(file);
    calls.load_at.push_back(address);
    return 1;
}
extern "C" int __real__Z9gDataFreej(u_int);
extern "C" int __wrap__Z9gDataFreej(u_int file) {
    calls.frees.push_back(file);
    return 1;
}
TEST_WRAP_REAL(__real__Z8DataSizei);
TEST_WRAP_REAL(__real__Z11gDataLoadAtiijPv);
TEST_WRAP_REAL(__real__Z9gDataFreej);

namespace {

class MenuWindowTex : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // `calls` is a global that outlives a test. Clearing it after the base set-up also drops
        // whatever that set-up recorded.
        calls = {};
        // 302 is the Japanese file and 303 the English one. 302 has to stay the larger of the two,
        // or the reload test below no longer has a file that exceeds its slot.
        calls.sizes = {{302, 4096}, {303, 2048}};
    }
    void TearDown() override {
        // The language is global state, so it is put back before the next test.
        gOptionSetLanguage(LANG_ENGLISH);
        MenuTest::TearDown();
    }
};

TEST_F(MenuWindowTex, FileByLanguageIntoSlot14) {
    // Languages without a menu file of their own read the English one.
    for (int lang : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(lang);
        calls.loads.clear();
        gOptionSetLanguage(lang);
        EXPECT_EQ(menu_system_file_size(), 2048);
        MenuWindowTexInit();
        EXPECT_EQ(calls.loads, std::vector<u_int>{303});
        EXPECT_EQ(calls.load_at.back(), MemoryAddress(MEMORY_MENUSYSTEM));
        // The number follows the language that was set, even though all five of these languages
        // load file 303.
        EXPECT_EQ(MenuWindowGetNatalyNo(), lang);
        MenuWindowTexQuit();
        EXPECT_EQ(MemoryAddress(MEMORY_MENUSYSTEM), nullptr);
    }
    gOptionSetLanguage(LANG_JAPANESE);
    // The last pass of the loop left its 303 in `loads`; without this the comparison would see two
    // entries.
    calls.loads.clear();
    MenuWindowTexInit();
    EXPECT_EQ(calls.loads, std::vector<u_int>{302});
    MenuWindowTexQuit();
}

TEST_F(MenuWindowTex, FreeReleasesOnceAndReloadKeepsToTheSlot) {
    gOptionSetLanguage(LANG_ENGLISH);
    MenuWindowTexInit();
    MenuWindowTexFree();
    // The second call finds nothing loaded and must not reach the data layer, hence the single 303
    // in `frees`.
    MenuWindowTexFree();
    EXPECT_EQ(calls.frees, std::vector<u_int>{303});
    // No new `MenuWindowTexInit` is needed: `MenuWindowTexFree` gives up the file but keeps the
    // slot, and the reload goes into it.
    MenuWindowTexResetPre();
    EXPECT_EQ(calls.loads, (std::vector<u_int>{303, 303}));
    // The Japanese file is larger than the slot sized for the English one.
    gOptionSetLanguage(LANG_JAPANESE);
    // The slot was sized at 2048 bytes by the English `MenuWindowTexInit`, and file 302 needs
    // 4096, so the load count stays at two.
    MenuWindowTexResetPre();
    EXPECT_EQ(calls.loads.size(), 2u) << "a larger file is not loaded over the slot's end";
    MenuWindowTexFree();
    // The second 303 is the release of the reloaded English file. 302 was refused, so it must not
    // show up here.
    EXPECT_EQ(calls.frees, (std::vector<u_int>{303, 303})) << "nothing loaded, nothing released";
    MenuWindowTexQuit();
}

TEST_F(MenuWindowTex, LanguageVariants) {
    struct Case {
        int lang, tex, want;
    };
    // A texture can map to a variant (16443 to 18195), stay as it is (language 0, or a number that
    // is already the variant), or give 0 where the language has none. Language 9 gets the same
    // answer as language 1.
    for (Case c : {Case{1, 16443, 18195}, Case{0, 16443, 16443}, Case{2, 16443, 0}, Case{1, 18195, 18195},
                   Case{6, 16798, 18190}, Case{9, 16443, 18195}, Case{1, 0, 0}}) {
        gOptionSetLanguage(c.lang);
        EXPECT_EQ(MenuWindowLangTexChange(c.tex), c.want) << "language " << c.lang << " texture " << c.tex;
    }
}

TEST_F(MenuWindowTex, TablesAndTextureLookUps) {
    EXPECT_EQ(MenuWindowGetCtrl2DTbl()[0], 0u);
    EXPECT_EQ(MenuWindowGetCtrl2DTbl()[1], 61823u);
    // Checking the last entry as well as the first ones catches a table whose rows have shifted or
    // gone missing in between.
    EXPECT_EQ(MenuWindowGetCtrl2DTbl()[WINDOW_TEX_MAX - 1], 11497u);
    EXPECT_EQ(MenuWindowGetFrameTbl(1)[8], 16206);
    EXPECT_EQ(MenuWindowGetFrameTbl(3)[5], 16412);
    // An unknown frame number gives a null table, so a caller has to check before indexing.
    EXPECT_EQ(MenuWindowGetFrameTbl(8), nullptr);
    EXPECT_EQ(MenuWindowCursorGetTexID(7), 16847);
    EXPECT_EQ(MenuWindowCursorGetTexID(15), 0);
    EXPECT_EQ(MenuWindowGetTitleTex(), 12737);

    OBJECT2D_TEXINFO* t = MenuWindowGetTbl(0);
    EXPECT_EQ(t->tex_id, 0u);
    EXPECT_EQ(t->w, 0);
    Make({16201, 64, 32, 0});
    // The table entry takes its texture number from the layout's object and its size from the
    // registered texture, so both must exist before `MenuWindowGetTbl(1)` is called.
    AddLayout(1, MenuLayoutData(1, 64, 32, 16201));
    t = MenuWindowGetTbl(1);
    EXPECT_EQ(t->tex_id, 16201u) << "the first object's texture";
    EXPECT_EQ(t->w, 64);
    EXPECT_EQ(t->h, 32);
    EXPECT_EQ(MenuWindowGetTextureW(16201), 64);
    EXPECT_EQ(MenuWindowGetTextureH(99), 0) << "not registered";

    Make({16437, 16, 8, 0});
    t = MenuWindowCursorGetTbl(1);
    EXPECT_EQ(t->w, 16);
    // Texture 16686 was not made. The look-up still stores the new number but leaves the width of
    // the look-up before it, so a width is no proof that the texture is loaded.
    t = MenuWindowCursorGetTbl(2);
    EXPECT_EQ(t->tex_id, 16686u);
    EXPECT_EQ(t->w, 16) << "not loaded: the previous size stays";
    EXPECT_EQ(MenuWindowCursorGetTbl(0)->w, 0);
}

}  // namespace
