// Battle models: the model table's look-ups, counted loads, the scene
// characters built from a model's entries, the map objects' animation
// updates, the post-draw callbacks and the unit model cache.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/sys/look_fakes.h"
#include "zu/sys/zu_memory.h"

namespace {

using mk::ModelRow;

// Kinds run from 0 to 111; TableLookUps checks that 112 has no entry.
constexpr int DATA_NUM = 112;

// Builds a row of full width in which 0 means no entry, so a test names just the kinds it needs.
// The type is kept apart from the entries.
ModelRow Row(uint16_t type, std::vector<std::pair<int, uint16_t>> kinds) {
    ModelRow r;
    r.entries.assign(DATA_NUM, 0);
    for (auto [k, no] : kinds) r.entries[static_cast<size_t>(k)] = no;
    r.type = type;
    return r;
}

// Models 1..20 are characters with a model entry 1000 + id; model 12 also
// has cloth (2000) and eyes (2001). Map objects: 30 with kinds 4, 5 and 7,
// 31 with kind 4 only, 32 with kind 5 only; 40 is a plain model (type 3).
std::vector<std::pair<int, ModelRow>> Rows() {
    std::vector<std::pair<int, ModelRow>> rows;
    for (int m = 1; m <= 20; m++) {
        auto kinds = std::vector<std::pair<int, uint16_t>>{{0, static_cast<uint16_t>(1000 + m)}};
        // Model 12 is the one character with extra kinds, so the cloth and eye steps can be seen
        // on it while the cache tests use plain rows.
        if (m == 12) kinds.insert(kinds.end(), {{1, 2000}, {2, 2001}});
        rows.emplace_back(m, Row(0, kinds));
    }
    rows.emplace_back(30, Row(1, {{0, 1030}, {4, 3004}, {5, 3005}, {7, 3007}}));
    rows.emplace_back(31, Row(1, {{0, 1031}, {4, 3104}}));
    rows.emplace_back(32, Row(1, {{0, 1032}, {5, 3205}}));
    rows.emplace_back(40, Row(3, {{0, 1040}}));
    return rows;
}

// Has to list the entry numbers that Rows refers to, or a lookup would name an entry the archive
// does not hold. Extend both together.
std::vector<uint16_t> Entries() {
    std::vector<uint16_t> e = {2000, 2001, 3004, 3005, 3007, 3104, 3205, 1030, 1031, 1032, 1040};
    for (int m = 1; m <= 20; m++) e.push_back(static_cast<uint16_t>(1000 + m));
    return e;
}

class Model : public LookTest {
protected:
    void TearDown() override {
        // The unit cache quits before the base class quits the model layer and checks the heap
        // count. This also runs in tests that never started the cache or have already quit it, so
        // the quit must stand being called then.
        SlgUnit_ModelQuit();
        LookTest::TearDown();
    }
};

TEST_F(Model, LoadsAreCountedPerModel) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    ASSERT_TRUE(a.ok());
    // The answer 1 means a load was queued, 0 that none was. The file id for model 12 is 453 + 12
    // = 465, as the log shows below.
    EXPECT_EQ(gSlgModelLoad(12, nullptr), 1);
    EXPECT_EQ(gSlgModelLoad(12, nullptr), 0) << "a second load only counts";
    EXPECT_EQ(look.Take(), "load 465 kind 2 pri 2");
    EXPECT_EQ(gSlgModelFree(12), 0) << "one reference left";
    EXPECT_EQ(look.Take(), "");
    EXPECT_EQ(gSlgModelFree(12), 1);
    EXPECT_EQ(look.Take(), "free 465");
    EXPECT_EQ(gSlgModelFree(12), 1) << "unreferenced: answers 1";
    EXPECT_EQ(look.Take(), "") << "and frees nothing";
    // With an address the load takes the other queue call, and the log shows the address, 262144,
    // in place of kind and priority.
    EXPECT_EQ(gSlgModelLoad(12, reinterpret_cast<void*>(0x40000)), 1);
    EXPECT_EQ(look.Take(), "load 465 at 262144");
    // Ids 0 and 316 lie just outside the 315 models and leave both the counts and the queue alone.
    EXPECT_EQ(gSlgModelLoad(0, nullptr), 0);
    EXPECT_EQ(gSlgModelFree(316), 0);
    EXPECT_EQ(look.Take(), "");
}

TEST_F(Model, TableLookUps) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    EXPECT_EQ(gSlgModelGetDataID(12, 1), 2000);
    EXPECT_EQ(gSlgModelGetModelType(30), 1);
    EXPECT_EQ(gSlgModelGetModelType(40), 3);
    EXPECT_EQ(gSlgModelGetDataID(12, 112), 0);
    EXPECT_EQ(gSlgModelGetDataID(12, -1), 0);
    EXPECT_EQ(gSlgModelGetDataID(0, 0), 0) << "id 0 is not a model";
    // Sizes are keyed by file id and not by model id: 465 belongs to model 12.
    look.data_size[465] = 400000;
    EXPECT_EQ(gSlgModelGetDataSize(12), 400000);
    EXPECT_EQ(gSlgModelGetDataSize(316), -1);
    // The last model, 315, has file 453 + 315 = 768; slot 0 of the table names no file.
    EXPECT_EQ(model_file_table[315].file_id, 768);
    EXPECT_EQ(model_file_table[0].file_id, 0);
}

TEST_F(Model, KindsPastTheDataColumnsHaveNoEntry) {
    // Three data columns: column 3 is the type, not an entry.
    ModelArchive a(mk::ModelTable({{5, Row(7, {{0, 1005}, {2, 2001}})}}, 10, 3), {1005, 2001});
    EXPECT_EQ(gSlgModelGetModelType(5), 7);
    EXPECT_EQ(gSlgModelGetDataID(5, 2), 2001);
    // The type value 7 sits in column 3, so a lookup without the column limit would return 7 as if
    // it were an entry.
    EXPECT_EQ(gSlgModelGetDataID(5, 3), 0);
}

TEST_F(Model, AnUnusableTableMakesEveryIdInvalid) {
    {
        // The inner block ends the life of this archive before the second one is added, so the two
        // tables are not in the archive layer together.
        ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM, 1), Entries());
        EXPECT_EQ(gSlgModelIsValidID(12), 0) << "version 1";
        EXPECT_EQ(gSlgModelGetDataID(12, 0), 0);
        EXPECT_EQ(gSlgModelGetDataSize(12), -1);
        EXPECT_EQ(gSlgModelLoad(12, nullptr), 0);
        EXPECT_EQ(gSlgModelCreate(12, 10, nullptr), nullptr);
        EXPECT_EQ(look.Take(), "");
    }
    std::vector<uint8_t> cut = mk::ModelTable(Rows(), 315, DATA_NUM);
    // A row is 112 entries and the type, 113 values of two bytes, so 226 bytes go. The table still
    // announces 315 rows but no longer holds them, and even model 1, whose row is intact, becomes
    // invalid.
    cut.resize(cut.size() - 2 * (DATA_NUM + 1));   // the last row
    ModelArchive a(cut, Entries());
    // Emptied here so that the count below covers this table alone; the two lookups together may
    // report once.
    EePrintfClear();
    EXPECT_EQ(gSlgModelIsValidID(1), 0) << "rows past the entry";
    EXPECT_EQ(gSlgModelGetDataID(1, 0), 0);
    ASSERT_EQ(EePrintfLog().size(), 1u) << "reported once";
    EXPECT_NE(EePrintfLog()[0].find("52237"), std::string::npos);
    EXPECT_EQ(gSlgModelIsValidID(315), 0);
}

TEST_F(Model, CharacterModelsGetClothShadowAndEyes) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    SubCharacter* scp = gSlgModelCreate(12, 35, nullptr);
    ASSERT_NE(scp, nullptr);
    // The scene id at creation is 24576 + 12 = 24588. The id is 12 by the time the shadow is
    // added, which is why the later texts say 12.
    EXPECT_EQ(look.Take(), "sc 24588 model 1012; cloth 2000; shadow 12; eye 2001; equip 5; patch");
    EXPECT_EQ(scp->id, 12u);
    EXPECT_EQ(scp->radius, 35);
    EXPECT_EQ(scp->model_type, 0u);
    EXPECT_EQ(scp->function, SCUpdate);
    gSlgModelDelete(scp);
    // Shadow, eyes and cloth are detached while the character still exists; the character itself
    // goes last.
    EXPECT_EQ(look.Take(), "shadow off 12; eye off; cloth off; sc delete 12");

    SubCharacter* plain = gSlgModelCreate(40, 0, MapObjUpdate_Random);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(look.Take(), "sc 24616 model 1040") << "a plain model: no shadow, no eyes";
    EXPECT_EQ(plain->function, MapObjUpdate_Random) << "the caller's function";
    // Model 21 lies within the table but has no row in Rows, so its kind 0 is 0 and no character
    // is made.
    EXPECT_EQ(gSlgModelCreate(21, 0, nullptr), nullptr) << "no model entry";
}

TEST_F(Model, MapObjectsPlayTheirAnimations) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    // The kinds present choose the update: kind 4 alone loops under SCUpdate, kind 5 without 4 is
    // played by MapObjUpdate_Random, and both together by MapObjUpdate_Rotate.
    SubCharacter* loop = gSlgModelCreate(31, 0, MapObjUpdate_Random);
    // Map objects are created from another base than characters: 16384 + 31 = 16415.
    EXPECT_EQ(look.Take(), "sc 16415 model 1031; anime 3104; loop 1");
    EXPECT_EQ(loop->function, SCUpdate) << "a looped animation replaces the caller's function";
    SubCharacter* random = gSlgModelCreate(32, 0, nullptr);
    EXPECT_EQ(look.Take(), "sc 16416 model 1032; anime 3205; loop 0");
    EXPECT_EQ(random->function, MapObjUpdate_Random);

    SubCharacter* rot = gSlgModelCreate(30, 0, nullptr);
    EXPECT_EQ(look.Take(), "sc 16414 model 1030; anime 3004; loop 0");
    ASSERT_EQ(rot->function, MapObjUpdate_Rotate);
    MapObjUpdate_Rotate(rot);
    EXPECT_EQ(look.Take(), "") << "still playing";
    // Stays false for the rest of the test, so each further update sees an ended animation and
    // starts the next one.
    look.anime_running = false;
    look.rand_pick = 1;
    MapObjUpdate_Rotate(rot);
    EXPECT_EQ(look.Take(), "anime 3007; loop 0") << "kind 4 ended: a random one of 5..9 (5 and 7 exist)";
    MapObjUpdate_Rotate(rot);
    EXPECT_EQ(look.Take(), "anime 3004; loop 0") << "then kind 4 again";
    // With pick 0 the choice after kind 4 falls on kind 5, where pick 1 gave kind 7.
    look.rand_pick = 0;
    MapObjUpdate_Rotate(rot);
    EXPECT_EQ(look.Take(), "anime 3005; loop 0");
}

// The post-draw interface takes plain function pointers, so the callbacks are static and share one
// static log that a test must clear itself. The work pointer is printed as a number and not
// followed, which lets a test pass 7 or 9 in place of a real address.
struct PostLog {
    static inline std::string log;
    static void Draw0(SubCharacter*, void* w) { log += "d0:" + std::to_string(reinterpret_cast<uintptr_t>(w)) + " "; }
    static void Draw1(SubCharacter*, void*) { log += "d1 "; }
    static void Dtor(SubCharacter*, void* w) { log += "x" + std::to_string(reinterpret_cast<uintptr_t>(w)) + " "; }
};

TEST_F(Model, PostDrawLevelsRunInOrderAndFreeTheirWork) {
    SubCharacter sc{}, other{};
    PostLog::log.clear();
    // Level 1 is set before level 0 on purpose: the drawing order below must follow the level and
    // not the order of the calls.
    gSlgModelSetPostDrawFunc(&sc, 1, PostLog::Draw1, nullptr, nullptr);
    gSlgModelSetPostDrawFunc(&sc, 0, PostLog::Draw0, PostLog::Dtor, reinterpret_cast<void*>(7));
    EXPECT_EQ(gSlgModelGetPostDrawNums(), 1) << "one record per character";
    EXPECT_EQ(sc.post_draw_function, gSlgModelPostDrawFunc);
    gSlgModelPostDrawFunc(&sc);
    EXPECT_EQ(PostLog::log, "d0:7 d1 ");
    PostLog::log.clear();
    gSlgModelResetPostDrawFunc(&sc, 1);
    gSlgModelPostDrawFunc(&sc);
    EXPECT_EQ(PostLog::log, "d0:7 d1 ") << "a level without destructor keeps its callback";
    PostLog::log.clear();
    gSlgModelResetPostDrawFunc(&sc, 0);
    EXPECT_EQ(PostLog::log, "x7 ");
    // The record is kept as long as a level still has a callback, so resetting level 0 does not
    // release it.
    EXPECT_EQ(gSlgModelGetPostDrawNums(), 1) << "level 1 still draws";

    gSlgModelSetPostDrawFunc(&other, 2, PostLog::Draw1, PostLog::Dtor, reinterpret_cast<void*>(9));
    gSlgModelPostDrawWorkDelete(&other);
    EXPECT_EQ(gSlgModelGetPostDrawNums(), 1);
    // Cleared after the deletion, so what the deletion itself wrote is not compared here, just
    // that drawing afterwards does nothing.
    PostLog::log.clear();
    gSlgModelPostDrawFunc(&other);
    EXPECT_EQ(PostLog::log, "") << "deleted: nothing drawn";

    // The record of sc is still in use, so 78 of the 79 are free. The first 78 of these characters
    // get one, and many[79] goes without and draws nothing.
    std::vector<SubCharacter> many(80);
    for (SubCharacter& s : many) gSlgModelSetPostDrawFunc(&s, 0, PostLog::Draw1, nullptr, nullptr);
    EXPECT_EQ(gSlgModelGetPostDrawNums(), SLG_MODEL_POSTDRAW_NUM) << "79 records at most";
    PostLog::log.clear();
    gSlgModelPostDrawFunc(&many[79]);
    EXPECT_EQ(PostLog::log, "");
    // Drops the remaining records, among them those of the local characters, before these go out
    // of scope.
    gSlgModelPostDrawWorkClear();
    EXPECT_EQ(gSlgModelGetPostDrawNums(), 0);
}

// The cache: characters c = 1..20 have model c (data id 453 + c).
class Cache : public Model {
protected:
    void SetUp() override {
        Model::SetUp();
        // Gives character and model the same number, so a file id in the log leads straight back
        // to the character: 467 is 453 + 14.
        for (int c = 1; c <= 20; c++) look.model_now[c] = c;
        SlgUnit_ModelInit();
        ASSERT_NE(model_work, nullptr);
    }
    // The expected text of a load into slot i. The address is read from the cache at run time
    // because the buffer's place is not known beforehand; it must match the decimal form the fake
    // writes.
    std::string Slot(int i) {
        return "at " + std::to_string(reinterpret_cast<uintptr_t>(model_work->model[i].addres));
    }
};

TEST_F(Cache, PlayerModelsFillTheSlotsAndReplaceTheFirstUnlocked) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    // Slots lie back to back, one buffer size apart.
    EXPECT_EQ(static_cast<u8*>(model_work->model[1].addres) - static_cast<u8*>(model_work->model[0].addres),
              SLGUNIT_MODEL_BUFFER_SIZE);
    // Alternates unit types 0 and 2, since both are kept in the cache, and fills its 13 slots in
    // order.
    for (int c = 1; c <= 13; c++) SlgUnit_ModelLoadFixAddress(c % 2 ? 0 : 2, c);
    for (int i = 0; i < 13; i++) {
        EXPECT_EQ(model_work->model[i].model_id, i + 1);
        EXPECT_EQ(look.log[static_cast<size_t>(i)], "load " + std::to_string(454 + i) + " " + Slot(i));
    }
    look.log.clear();
    SlgUnit_ModelLoadFixAddress(0, 5);
    EXPECT_EQ(look.Take(), "") << "already cached";
    // With no slot free, the first one not locked is reused: model 1 leaves (file 454) and model
    // 14 enters (file 467).
    SlgUnit_ModelLoadFixAddress(0, 14);
    EXPECT_EQ(look.Take(), "free 454; load 467 " + Slot(0)) << "the first slot is replaced";
    // Locks go by model and not by slot: 14 now sits in slot 0 and 2 in slot 1.
    SlgUnit_ModelLockByModelID(14);
    SlgUnit_ModelLockByModelID(2);
    SlgUnit_ModelLoadFixAddress(2, 15);
    EXPECT_EQ(look.Take(), "free 456; load 468 " + Slot(2)) << "locked slots 0 and 1 are skipped";
    SlgUnit_ModelLoadFixAddress(1, 16);
    EXPECT_EQ(look.Take(), "load 469 kind 2 pri 2") << "an enemy's model loads anywhere";
    SlgUnit_ModelLoad(17);
    EXPECT_EQ(look.Take(), "load 470 kind 2 pri 2");
    SlgUnit_ModelLockByModelID(15);
    // Model 4 is already in slot 3, so this adds a reference and queues nothing. Slots 0 to 2 are
    // locked by now, which leaves slot 4 with model 5 as the first that can be reused.
    SlgUnit_ModelLoad(4);
    SlgUnit_ModelLoadFixAddress(0, 18);
    EXPECT_EQ(look.Take(), "free 458; load 471 " + Slot(4))
        << "slot 3's model is counted again for another use: its buffer is not reused";
}

TEST_F(Cache, AllLockedLoadsNothingAndAPartyBatchUnlocksAtTheEnd) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    for (int c = 1; c <= 13; c++) SlgUnit_ModelLoadFixAddressWithLock(0, c);
    look.log.clear();
    SlgUnit_ModelLoadFixAddress(0, 14);
    EXPECT_EQ(look.Take(), "") << "all 13 locked";
    // Model 7 sits in slot 6, the one place now open, so file 460 leaves and 14 takes it.
    SlgUnit_ModelUnLockByModelID(7);
    SlgUnit_ModelLoadFixAddressWithLock(0, 14);
    EXPECT_EQ(look.Take(), "free 460; load 467 " + Slot(6));
    SlgUnit_ModelUnLockAll();
    for (const MODEL_INFO& m : model_work->model) EXPECT_EQ(m.lock, 0);
}

TEST_F(Cache, AFileLargerThanASlotIsNeverCached) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    // Keyed by file id: 456 is model 3, one step over the slot size, and 457 is model 4, exactly
    // the slot size.
    look.data_size[453 + 3] = SLGUNIT_MODEL_BUFFER_SIZE + 2048;
    look.data_size[453 + 4] = SLGUNIT_MODEL_BUFFER_SIZE;
    SlgUnit_ModelLoadFixAddressWithLock(0, 3);
    SlgUnit_ModelLoadFixAddressWithLock(0, 4);
    // The oversized model goes through the ordinary queue and uses up no slot, so model 4 still
    // gets slot 0.
    EXPECT_EQ(look.Take(), "load 456 kind 2 pri 2; load 457 " + Slot(0)) << "exactly a slot still fits";
    EXPECT_EQ(model_work->model[1].used, 0);
}

TEST_F(Cache, LoadingStateFollowsTheSyncMarker) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    EXPECT_EQ(SlgUnit_IsModelLoading(3), 0) << "not cached";
    SlgUnit_ModelLoadFixAddress(0, 3);
    EXPECT_NE(SlgUnit_IsModelLoading(3), 0);
    // Ends the load by hand, since the fake leaves a code pending. The cache has kept the code of
    // this load in the slot.
    look.sync_pending[model_work->model[0].sync_code] = 0;
    EXPECT_EQ(SlgUnit_IsModelLoading(3), 0);
}

TEST_F(Cache, QuitFreesEveryCachedModelOnce) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    SlgUnit_ModelLoadFixAddress(0, 3);
    // Raises the count of model 3 to two without a log line, as the file is already there.
    gSlgModelLoad(3, nullptr);   // a second reference from elsewhere
    SlgUnit_ModelLoadFixAddress(2, 4);
    look.log.clear();
    SlgUnit_ModelQuit();
    // Model 3 is freed once although it had two references, and its count ends at 0. The models go
    // first and the wait for the frees comes last.
    EXPECT_EQ(look.Take(), "free 456; free 457; free sync");
    EXPECT_EQ(model_work, nullptr);
    EXPECT_EQ(gSlgModelGetLoadCount(3), 0);
}

TEST_F(Cache, APartyBatchAndAStageGroupLoadTheirPlayersAndAllies) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    // Zeroes the whole record first, so the fields a test doesn't name have a fixed value.
    auto unit = [](s32 chara, int type) {
        STAGE_UNIT_DATA u;
        std::memset(&u, 0, sizeof u);
        u.chara_id = chara;
        u.unit_type = static_cast<u8>(type);
        return u;
    };
    // Entries 1 and 2 are left out, so the fake answers 0 for them and the batch must step over
    // the gap.
    look.party = {{0, 1}, {3, 2}};
    look.stage_id = 7;
    // One unit of each case: an ally, an enemy, a player and an ally without a character. The
    // batch takes just character 3 from this group; the player, 5, is loaded later with the group
    // itself.
    look.stage_groups[0] = {unit(3, 2), unit(4, 1), unit(5, 0), unit(0, 2)};
    look.stage_groups[15] = {unit(6, 2)};
    // One past the last group the batch looks at, so character 8 must not show up in its log.
    look.stage_groups[16] = {unit(8, 2)};
    SlgGameWork_SetStageID(7);
    SlgUnit_ModelLoadAllPlayerUnit();
    EXPECT_EQ(look.Take(), "load 454 " + Slot(0) + "; load 455 " + Slot(1) + "; load 456 " + Slot(2) +
                               "; load 459 " + Slot(3))
        << "the party, then the allies of groups 0 to 15";
    for (const MODEL_INFO& m : model_work->model) EXPECT_EQ(m.lock, 0) << "unlocked after the batch";

    // A group brought in later: its players and allies, held locked.
    const int sync = SlgUnit_ModelLoadByStageGroup(0);
    // The answer is the sync code handed out last, with which a caller can wait for the group's
    // loads.
    EXPECT_EQ(sync, look.sync_next - 1);
    EXPECT_EQ(look.Take(), "load 458 " + Slot(4));
    EXPECT_EQ(model_work->model[2].lock, 1) << "an ally already cached is locked";
    EXPECT_EQ(model_work->model[4].lock, 1);
    EXPECT_EQ(model_work->model[0].lock, 0);
    // The fake would answer for stage 0 too, and group 16 has a unit, so the empty log means the
    // loading code itself turns stage 0 away.
    look.stage_id = 0;
    SlgGameWork_SetStageID(0);
    SlgUnit_ModelLoadByStageGroup(16);
    EXPECT_EQ(look.Take(), "") << "no stage, no group";
}

TEST_F(Cache, ResumeLoadsTheSuspendedPartyAndCachedModelsStayWhenUnitsGo) {
    ModelArchive a(mk::ModelTable(Rows(), 315, DATA_NUM), Entries());
    SlgUnitSaveData* save = SlgSavedataGetUnit();
    std::memset(save, 0, sizeof *save);
    // Writes the fields at their byte offsets in the saved record: index at 0, character at 4,
    // type at 19. The test fails if that layout moves.
    auto record = [&](int i, s16 index, s32 chara, s8 type) {
        u8* r = reinterpret_cast<u8*>(&save->unit_data[i]);
        std::memcpy(r + 0, &index, 2);
        std::memcpy(r + 4, &chara, 4);
        r[19] = static_cast<u8>(type);
    };
    // Index -1 marks a record without a unit. The cleared memory alone would leave index 0, which
    // reads as a unit.
    for (int i = 0; i < 52; i++) record(i, -1, 0, 0);
    record(0, 0, 5, 0);
    record(1, 1, 6, 1);    // an enemy: not the cache's
    record(2, 2, 7, 2);
    record(3, -1, 8, 0);   // no unit
    record(4, 4, 0, 0);    // no character
    SlgUnit_ModelLoadAllPlayerUnitForResume();
    // Characters 5 and 7 are left, files 453 + 5 = 458 and 453 + 7 = 460, and they take the first
    // two slots without gaps for the skipped records.
    EXPECT_EQ(look.Take(), "load 458 " + Slot(0) + "; load 460 " + Slot(1));
    for (const MODEL_INFO& m : model_work->model) EXPECT_EQ(m.lock, 0) << "unlocked after the batch";

    SlgUnit_Init();
    // A blank unit record to hang characters on: entry 0 is the unit's own, entry 1 its mount's.
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(0, 0);
    w->chara[0].chara_id = 5;
    w->chara[1].chara_id = 9;
    SlgUnit_ModelFree(0, 0);
    SlgUnit_ModelFree(0, 1);
    EXPECT_EQ(look.Take(), "") << "a cached model stays; a mount's is never freed here";
    // Character 9 is not in the cache and is loaded through the ordinary queue, so freeing the
    // unit's model really releases file 462.
    w->chara[0].chara_id = 9;
    gSlgModelLoad(9, nullptr);
    look.log.clear();
    SlgUnit_ModelFree(0, 0);
    EXPECT_EQ(look.Take(), "free 462");
    // Ends the unit layer before TearDown compares the heap count.
    SlgUnit_Quit();
}

}  // namespace
