// The character table (archive entry 52666) bound in place: every
// character's table reads, then the saved-record operations (experience,
// level replays, equipment, skills, spheres) on the ids whose records take
// their own paths, and the battle members.
//
// The first byte picks how the rest is read. Bit 0 clear: the rest is the
// whole entry, for the header and size refusals. Bit 0 set: the rest is laid
// over a sample table (the 16-byte header, then the records of kOverlaidIds
// in that order at the sample's stride; what the input lacks keeps the
// sample's bytes). A table that fits holds 143 records, 91 KB: as whole
// entries every input would be that long, and libFuzzer's copy and hash of
// it, with mutations spread over records no operation reads, cost more than
// the reads themselves.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_param.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// The first and last records, the two whose magic counts grow by their own
// rules (57 by magic, 85 the child), and the ids either side of the table. A
// level replay walks every level's growth, so running it for all 143
// characters would cost a hundred times more per input and reach no other
// code: the fuzzer moves what it mutates into these records.
constexpr int kLevelledIds[] = {-1, 0, 57, 85, SLG_CHARA_NUM - 1, SLG_CHARA_NUM};

// The records whose table reads the input steers: the overlaid ones and the
// ids either side of them and of the table. Every other record is read by
// the same code, so the fuzzer moves what it mutates into these.
constexpr int kReadIds[] = {-1, 0, 1, 2, 3, 4, 5, 6, 56, 57, 58, 84, 85, 86, SLG_CHARA_NUM - 2, SLG_CHARA_NUM - 1,
                            SLG_CHARA_NUM};

// The records an overlaid input holds: the levelled ones and the battle
// members.
constexpr int kOverlaidIds[] = {0, 2, 3, 4, 5, 57, 85, SLG_CHARA_NUM - 1};
constexpr size_t kStride = sizeof(SCharaDataPre);
constexpr size_t kHeader = sizeof(_SCharaDataPreHeader);

std::vector<uint8_t> sample;   // the sample table, never changed
std::vector<uint8_t> table;    // the sample with the current input laid over it

// Lays `data` over `table` (or, with `data` null, puts the sample's bytes
// back where an input of `size` bytes was laid).
void overlay(const uint8_t* data, size_t size) {
    auto put = [&](size_t to, size_t from, size_t n) {
        std::memcpy(table.data() + to, data ? data + from : sample.data() + to, n);
    };
    size_t at = size < kHeader ? size : kHeader;
    put(0, 0, at);
    for (int id : kOverlaidIds) {
        if (at >= size) break;
        const size_t n = size - at < kStride ? size - at : kStride;
        put(kHeader + static_cast<size_t>(id) * kStride, at, n);
        at += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    sample = mk::CharaTable(mk::SampleCharaRecords());
    table = sample;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool overlaid = data[0] & 1;
    data++;
    size--;
    if (overlaid) overlay(data, size);
    const bool bound = overlaid ? FuzzDarWrap(table.data(), table.size(), SLG_CHARA_DATA_ID, 0) != nullptr
                                : FuzzDarWrap(data, size, SLG_CHARA_DATA_ID, 0) != nullptr;
    if (overlaid) overlay(nullptr, size);
    if (!bound) return 0;
    // What the last input left in the saved records and the growth stream
    // would change this one's level replays.
    std::memset(SlgSavedataGetChara(), 0, sizeof *SlgSavedataGetChara());
    SlgInitRand(0, 1);
    SlgChara_Init();
    int sum = 0;
    for (int id : kReadIds) {
        sum += SlgChara_GetCharaNameID(id) + SlgChara_GetModelIDNow(id) + SlgChara_GetFaceTexID(id, 3);
        sum += SlgChara_GetWeaponName(id, 7) + SlgChara_GetAttackArea(id) + SlgChara_GetEquipSkillNums(id);
        sum += SlgChara_CheckEquipSphere(id, 0, 5) + SlgChara_GetLevel(id);
    }
    for (int id : kLevelledIds) {
        sum += SlgChara_SetPreData(id);
        sum += SlgChara_SetExp(id, 2345) + SlgChara_AddExp(id, 1500);
        sum += SlgChara_GetLevel(id);
        // Hit points above any maximum, as a save may hold them: the totals
        // the equipment makes bring them down.
        SlgChara_SetNowHpParam(id, 0xFFFF);
        sum += SlgChara_SetEquipItem(id, 3, 7) + SlgChara_SetSkill(id, 3, 1) + SlgChara_CheckEquipSphere(id, 0, 5);
    }
    // Records 0 and 57 as a save near the top holds them, with parameters
    // that reach the high rows of the magic count tables: one more level
    // saturates the experience at the top, and a level in each later growth
    // segment grows them by the segment's rule. Growing them there from the
    // start walks every level alike and cost most of an input.
    for (int id : {0, 57}) {
        if (SCharaData* r = SlgChara_GetCharaData(id)) r->exp = 48500;
        for (int p = 0; p < SLG_PARAM_NUM; p++) SlgChara_SetParamBase(id, p, 60 + 10 * p);
        sum += SlgChara_AddExp(id, 40000) + SlgChara_GetLevel(id);
        for (int level : {8, 11, 31, SLG_PARAM_LEVEL_MAX}) sum += SlgParam_SetLevelUp(id, level);
    }
    for (int id : {85, 2, 3, 4, 5}) SlgChara_SetFlag(id, SLG_CHARA_FLAG_PARTY, 1);
    sum += SlgChara_GetBattleCharaNums() + SlgChara_GetBattleChara(3);
    SlgChara_Quit();
    FuzzDarRelease();
    fuzz_sink = sum;
    return 0;
}
