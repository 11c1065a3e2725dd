// The map table: prefixes to ids, the battle maps' archives, the path rule and
// ids outside the table.
#include <gtest/gtest.h>

#include <string>

#include "src/game/g_map_table.h"

// The lookup compares the whole name with its case: a shorter, longer or upper-case form gives -1,
// as do an empty and a null prefix. "dummy" gives -1 too, although row 0 carries that prefix.
TEST(MapTable, PrefixLookups) {
    const struct {
        const char* prefix;
        int id;
    } cases[] = {
        {"tslg050", 363}, {"tslg001", 314}, {"tslg016", 329}, {"dummy", -1},
        {"TSLG050", -1},  {"tslg05", -1},   {"tslg0500", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(gMapGetMapIDFromScenePrefix(c.prefix), c.id) << c.prefix;
    EXPECT_EQ(gMapGetMapIDFromScenePrefix(nullptr), -1);
    // Every row but the placeholder is found by its own prefix.
    for (int id = 1; id < MAP_TABLE_NUM; id++) EXPECT_EQ(gMapGetMapIDFromScenePrefix(gMapGetScenePrefix(id)), id);
}

TEST(MapTable, ArchivesAndPaths) {
    for (int id = 0; id < MAP_TABLE_NUM; id++) {
        // Ids 314 to 328 map to files 408 to 422. Id 329 (k = 16) has no file, so the numbers
        // after it are one lower: 330 gives 423 and 360 gives 453.
        const int k = id - 313;
        int want = 0;
        if (k >= 1 && k <= 15) want = 407 + k;
        if (k >= 17 && k <= 47) want = 406 + k;
        EXPECT_EQ(gMapGetFileIDFromMapID(id), want) << id;
        EXPECT_EQ(gMapGetDiffFileIDFromMapID(id), 0) << id;
        const std::string prefix = gMapGetScenePrefix(id);
        EXPECT_EQ(std::string(gMapGetFilePath(id)), "works/conv/dar/" + prefix + ".dar") << id;
        if (id > 0) {
            EXPECT_GE(prefix.size(), 7u) << id;
            EXPECT_LE(prefix.size(), 12u) << id;
        }
        EXPECT_NE(std::string(gMapGetSceneComment(id)), "") << id;
    }
    EXPECT_EQ(std::string(gMapGetScenePrefix(0)), "dummy");
    EXPECT_EQ(std::string(gMapGetScenePrefix(363)), "tslg050");
    EXPECT_EQ(gMapGetFileIDFromMapID(314), 408);
    EXPECT_EQ(gMapGetFileIDFromMapID(360), 453);
    EXPECT_EQ(gMapGetFileIDFromMapID(361), 0);
}

TEST(MapTable, IdsOutsideTheTable) {
    // One below, one past the end and far outside. The text getters must return an empty string
    // and not null.
    for (int id : {-1, MAP_TABLE_NUM, 100000}) {
        EXPECT_EQ(gMapGetFileIDFromMapID(id), 0);
        EXPECT_EQ(gMapGetDiffFileIDFromMapID(id), 0);
        EXPECT_STREQ(gMapGetScenePrefix(id), "");
        EXPECT_STREQ(gMapGetFilePath(id), "");
        EXPECT_STREQ(gMapGetSceneComment(id), "");
    }
}
