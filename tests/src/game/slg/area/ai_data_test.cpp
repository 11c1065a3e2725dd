// AI data: the weight file read into weight sets (counts, record size,
// short and long counts, duplicates, refused files), unit records, groups
// and the suspend image.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"
#include "tests/src/game/slg/area/ai_fixture.h"

namespace {

using AIData = AIField;

// Copies the four bytes in the host's byte order; memcpy works at offsets that are not aligned for
// an int. The caller keeps at + 4 within the file.
void PutInt(std::vector<uint8_t>& f, size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); }

// A set whose every pair is {n, n + 1}, n counting from `base` in file order.
mk::AIWeightSet Counting(int32_t number, const mk::AIWeightCounts& counts, int base) {
    mk::AIWeightSet s;
    s.number = number;
    // The modulo keeps every value at 0-99, inside int8_t: from base 1, pair 76 would be {153,
    // 154} and becomes {53, 54}.
    for (int i = 0; i < mk::AIWeightPairCount(counts); i++)
        s.pairs.push_back({static_cast<int8_t>((base + 2 * i) % 100), static_cast<int8_t>((base + 2 * i + 1) % 100)});
    return s;
}

// The two sets are shifted by one against each other (set 7 opens with 0, set 9 with 1), so a read
// from the wrong record or from a neighbouring pair gives a wrong number.
TEST_F(AIData, FullFileRecordsAre160BytesAndFillEveryArrayInOrder) {
    const mk::AIWeightCounts counts = mk::FullAIWeightCounts();
    EXPECT_EQ(mk::AIWeightPairCount(counts), 77);
    const std::vector<uint8_t> file = mk::AIWeightFile(counts, {Counting(7, counts, 0), Counting(9, counts, 1)});
    // Agent count, two counts for each of five agents, record count, then the records. The 77
    // pairs take 154 of a record's 160 bytes.
    EXPECT_EQ(file.size(), 4u + 40u + 4u + 2u * 160u);
    LoadAI(file);
    const int u = AddAIUnit(1, P(2, 2), 9);
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(u), 9);
    // Pair i of set 9 is {1 + 2i, 2 + 2i}: agents 0-4, then attack 5-15, its
    // instruction criteria 16-18, magic 19-38 and so on.
    EXPECT_EQ(SlgAIData_GetAgentWeight(u, 0), 1);
    EXPECT_EQ(SlgAIData_GetAgentRandWeight(u, 4), 10);
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 0, SLG_AI_EVAL_KIND_ATTACK, 0), 11);
    // The last argument picks the table, 0 for the basic and 1 for the instruction criteria.
    // Attack's instruction criterion 2 is pair 5 + 11 + 2 = 18, so its random weight is 38.
    EXPECT_EQ(SlgAIData_GetEvalRandWeight(u, 2, SLG_AI_EVAL_KIND_ATTACK, 1), 2 + 2 * 18);
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 0, SLG_AI_EVAL_KIND_MAGIC, 0), 1 + 2 * 19);
    // The last pair, grid change's fourth instruction criterion: pair 76.
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 3, SLG_AI_EVAL_KIND_GRIDCHANGE, 1), (1 + 2 * 76) % 100);
    // Out of the arrays: 0.
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 11, SLG_AI_EVAL_KIND_ATTACK, 0), 0);
    // Kinds run 0-4 and tables 0-1, so 5 and 2 are the first values past the end.
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 0, 5, 0), 0);
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 0, 0, 2), 0);
}

// The counts in the file, not the sizes of the arrays, decide where each table lies in a record.
TEST_F(AIData, ShortCountsKeepTheTailLongOnesAreSkippedAndTheFirstDuplicateWins) {
    const mk::AIWeightCounts full = mk::FullAIWeightCounts();
    mk::AIWeightCounts odd = full;
    odd[0] = {5, 3};    // attack: six criteria fewer
    odd[1] = {22, 3};   // magic: two more than the array holds
    mk::AIWeightSet a = mk::UniformAIWeightSet(2, odd, 30, 40, 50, 0);
    // This is pair 35. A reader that took the 20 magic criteria it can hold but did not step over
    // the other two would land on pair 33 and find 40.
    a.pairs[5 + 5 + 3 + 22] = {77, 7};   // magic's first instruction criterion, after the two skipped
    const mk::AIWeightSet dup = mk::UniformAIWeightSet(2, odd, 99, 99, 99, 0);
    LoadAI(mk::AIWeightFile(odd, {a, dup}));
    const int u = AddAIUnit(1, P(2, 2), 1);   // set 1 is absent: zeros
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(u), 0);
    EXPECT_EQ(SlgAIData_GetAgentWeight(u, 0), 0);
    // Planted before set 2 is loaded: its record brings attack criteria 0-4 only, so entry 8 must
    // still be 66 afterwards.
    SlgAIData_SetEvalWeight(u, 8, SLG_AI_EVAL_KIND_ATTACK, 0, 66);
    // The answer 1 does not prove that a set was found, since the missing number 3 below gives 1
    // too; the number in force tells.
    ASSERT_EQ(SlgAIData_SetWeightData(u, 2), 1);
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(u), 2);
    EXPECT_EQ(SlgAIData_GetAgentWeight(u, 3), 30);   // the first record of number 2
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 4, SLG_AI_EVAL_KIND_ATTACK, 0), 40);
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 8, SLG_AI_EVAL_KIND_ATTACK, 0), 66);   // tail kept
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 19, SLG_AI_EVAL_KIND_MAGIC, 0), 40);
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 0, SLG_AI_EVAL_KIND_MAGIC, 1), 77);
    EXPECT_EQ(SlgAIData_GetEvalRandWeight(u, 0, SLG_AI_EVAL_KIND_MAGIC, 1), 7);
    EXPECT_EQ(SlgAIData_GetEvalWeight(u, 3, SLG_AI_EVAL_KIND_GRIDCHANGE, 1), 50);
    // A missing number leaves the set and its number as they were.
    EXPECT_EQ(SlgAIData_SetWeightData(u, 3), 1);
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(u), 2);
    EXPECT_EQ(SlgAIData_GetAgentWeight(u, 3), 30);
}

// Apart from the first, the cases alter or cut a good file of 208 bytes: 48 of head and one record
// of 160. Offset 0 holds the agent count, 4 the first criteria count and 44 the record count. A
// unit still gets its AI record with a refused file, but with set number 0 and zero weights.
TEST_F(AIData, DamagedFilesAreRefusedAndLeaveTheSetAlone) {
    const mk::AIWeightCounts full = mk::FullAIWeightCounts();
    const std::vector<uint8_t> good = mk::AIWeightFile(full, {mk::UniformAIWeightSet(1, full, 10, 20, 30, 0)});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    {
        // Counts and record agree with each other here, so the number of agents is the only ground
        // for refusal.
        mk::AIWeightCounts eleven(11, {1, 1});
        cases.push_back({"eleven agents", mk::AIWeightFile(eleven, {mk::UniformAIWeightSet(1, eleven, 10, 20, 30, 0)})});
    }
    {
        std::vector<uint8_t> f = good;
        PutInt(f, 0, -1);
        cases.push_back({"negative agent count", f});
    }
    {
        std::vector<uint8_t> f = good;
        // Two records would need 48 + 320 bytes.
        PutInt(f, 44, 2);
        cases.push_back({"records past the entry", f});
    }
    {
        std::vector<uint8_t> f = good;
        // Times 160 this wraps to -160 in 32 bits, which a plain comparison with the entry's size
        // would let through.
        PutInt(f, 44, 0x7FFFFFFF);
        cases.push_back({"record count overflowing", f});
    }
    {
        std::vector<uint8_t> f = good;
        // With -12 in place of 11 the pairs still add up to 54, so checking the sum is not enough;
        // each count has to be checked.
        PutInt(f, 4, -12);
        cases.push_back({"negative criteria count", f});
    }
    {
        std::vector<uint8_t> f = good;
        // At two bytes a pair this count alone comes to 0x80000000, past the largest int32_t.
        PutInt(f, 4, 0x40000000);
        cases.push_back({"huge criteria count", f});
    }
    // Ends after the agent count and four of the ten criteria counts.
    cases.push_back({"cut in the counts", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"cut in the record", std::vector<uint8_t>(good.begin(), good.end() - 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAI(c.file);
        const int u = AddAIUnit(1, P(2, 2), 1);
        EXPECT_EQ(SlgAIData_GetWeightDataNoNow(u), 0);
        EXPECT_EQ(SlgAIData_GetAgentWeight(u, 0), 0);
        int agents = 0, counts[2 * SLG_AI_DATA_AGENT_MAX] = {};
        EXPECT_EQ(SlgAIData_SearchWeightData(1, &agents, counts), nullptr);
        // LoadAI stores a new archive in `archive`, so the old one must be unregistered and freed
        // before the next case.
        UnloadAI();
    }
}

TEST_F(AIData, RecordsOnlyForPlayableUnitsOnceEach) {
    LoadAI(FlatWeights(50, 50));
    const int enemy = AddUnit(1, P(1, 1)), object = AddUnit(3, P(1, 2)), dummy = AddUnit(4, P(1, 3)),
              extra = AddUnit(5, P(1, 4));
    EXPECT_EQ(SlgAIData_UnitCreate(enemy, 1), 1);
    EXPECT_EQ(SlgAIData_UnitCreate(enemy, 1), 0);   // still in use
    // Types 3, 4 and 5 get no record, and neither do indices outside the unit range.
    for (int u : {object, dummy, extra, -1, 79}) EXPECT_EQ(SlgAIData_UnitCreate(u, 1), 0) << u;
    EXPECT_EQ(SlgAIData_GetAgentWeight(object, 0), 0);
    // Setters refuse weights outside 0-100; the file's own values are kept as read.
    SlgAIData_SetAgentWeight(enemy, 0, 101);
    SlgAIData_SetInstWeightData(enemy, 0, -1);
    // Instruction slots are 0-3, so 4 is the first index past them.
    SlgAIData_SetInstWeightData(enemy, 4, 10);
    EXPECT_EQ(SlgAIData_GetAgentWeight(enemy, 0), 50);
    EXPECT_EQ(SlgAIData_GetInstWeightData(enemy, 0), 0);
    // The 5 reads back as 1: the flag is reduced to yes or no.
    SlgAIData_SetInstExecFlg(enemy, 1, 5);
    EXPECT_EQ(SlgAIData_GetInstExecFlg(enemy, 1), 1);
    SlgAIData_SetInstID(enemy, 2, -1);
    EXPECT_EQ(SlgAIData_GetInstID(enemy, 2), -1);
    SlgAIData_SetFlag(enemy, 0xFFFF, 1);
    // Clearing touches only the bits in the mask: 0xFFFF without 0x7FD leaves 0x0002 and 0xF800.
    SlgAIData_SetFlag(enemy, 0x7FD, 0);
    EXPECT_EQ(SlgAIData_CheckFlag(enemy, 0xFFFF), 0xF802u);
    EXPECT_EQ(SlgAIData_UnitDelete(enemy), 1);
    EXPECT_EQ(SlgAIData_UnitDelete(enemy), 0);
    EXPECT_EQ(SlgAIData_CheckFlag(enemy, 0xFFFF), 0u);
    EXPECT_EQ(SlgAIData_UnitCreate(enemy, 1), 1);
}

// No weight file is loaded, as the group tables do not need one. The loop starts at 0, so group 0
// is hostile even to itself.
TEST_F(AIData, GroupsStartHostileToGroupZeroAndRefuseBadIds) {
    LoadAI({});
    for (int g = 0; g < 4; g++) {
        EXPECT_EQ(SlgAIData_IsGroupCooperate(g), 1);
        EXPECT_EQ(SlgAIData_GetGroupRelation(0, g), SLG_AI_GROUP_RELATION_ENEMY);
        EXPECT_EQ(SlgAIData_GetGroupRelation(g, 0), SLG_AI_GROUP_RELATION_ENEMY);
    }
    EXPECT_EQ(SlgAIData_GetGroupRelation(1, 2), SLG_AI_GROUP_RELATION_NONE);
    EXPECT_EQ(SlgAIData_SetGroupRelation(4, 0, 1), 0);
    EXPECT_EQ(SlgAIData_SetGroupCooperate(-1, 0), 0);
    EXPECT_EQ(SlgAIData_GetGroupRelation(0, 4), 0);
}

// A unit carries two set numbers, the one it was created with (1) and the one in force (2), and
// both have to survive the suspend.
TEST_F(AIData, ResumeRestoresRecordsAndTheSetInForceWithDefaultGroups) {
    const mk::AIWeightCounts full = mk::FullAIWeightCounts();
    LoadAI(mk::AIWeightFile(full, {mk::UniformAIWeightSet(1, full, 10, 10, 10, 0),
                                   mk::UniformAIWeightSet(2, full, 20, 20, 20, 0)}));
    const int a = AddAIUnit(1, P(1, 1), 1), b = AddAIUnit(1, P(1, 2), 1);
    SlgAIData_SetWeightData(a, 2);
    SlgAIData_SetGroupId(a, 1);
    SlgAIData_SetInstType(a, 3, 7);
    SlgAIData_SetGroupRelation(1, 2, SLG_AI_GROUP_RELATION_FRIEND);
    SlgAIData_MakeSuspendData();
    // A damaged record (group 9) is refused, the others come back.
    SlgSavedataGetAI()->ai_unit_work[b].group_id = 9;
    // With the live record gone, whatever is read for `a` below has to come from the suspend
    // image.
    SlgAIData_UnitDelete(a);
    SlgAIData_ResumeData();
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(a), 2);
    EXPECT_EQ(SlgAIData_GetAgentWeight(a, 0), 20);
    EXPECT_EQ(SlgAIData_GetWeightDataNo(a), 1);
    EXPECT_EQ(SlgAIData_GetGroupId(a), 1);
    EXPECT_EQ(SlgAIData_GetInstType(a, 3), 7);
    // The friend relation was set before the image was made and is still lost, because resuming
    // puts the groups back to their defaults.
    EXPECT_EQ(SlgAIData_GetGroupRelation(1, 2), SLG_AI_GROUP_RELATION_NONE);
    // The test never deleted b: its live record goes as well when the saved one is refused.
    EXPECT_EQ(SlgAIData_GetUnitWork(b), nullptr);
}

}  // namespace
